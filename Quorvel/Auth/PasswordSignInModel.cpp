#include "Auth/PasswordSignInModel.h"

#include "AppModel/AppModel.h"

#include <qcoro/qcorotask.h>

namespace Quorvel {

PasswordSignInModel::PasswordSignInModel(QObject* parent)
    : ActionModel(parent)
{
}

AppModel* PasswordSignInModel::model() const { return m_model; }

void PasswordSignInModel::setModel(AppModel* model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

void PasswordSignInModel::signIn(const QString& email, const QString& password)
{
    if (!m_model || busy())
        return;
    runAction([model = m_model, email = email.trimmed(), password]() -> QCoro::Task<void> {
        if (model)
            co_await model->signIn(email, password);
    });
}

} // namespace Quorvel
