#include "SignIn/AuthFormModel.h"

#include "Services/AppModel/AppModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Assign.h"

namespace Quorvel {

AuthFormModel::AuthFormModel(QObject* parent) : QObject(parent) {}

void AuthFormModel::setView(AuthViewModel* view)
{
    if (m_view == view) return;
    if (m_view) disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view) connect(m_view, &AuthViewModel::appChanged, this, &AuthFormModel::attached);
    attached();
    emit viewChanged();
}

AppModel* AuthFormModel::app() const { return m_view ? m_view->app() : nullptr; }

void AuthFormModel::setErrors(FormErrors errors)
{
    QuorvelKit::assign(this, m_errors, std::move(errors), &AuthFormModel::errorsChanged);
}

void AuthFormModel::setPending(bool pending)
{
    QuorvelKit::assign(this, m_pending, pending, &AuthFormModel::pendingChanged);
}

} // namespace Quorvel

#include "moc_AuthFormModel.cpp"
