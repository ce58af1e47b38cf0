#include "App/MainView/AccountMenuModel.h"

#include "Services/AppModel/AppModel.h"
#include "Support/ShownText.h"

namespace Quorvel {

AccountMenuModel::AccountMenuModel(QObject* parent) : QObject(parent) {}

AccountMenuModel::~AccountMenuModel() = default;

void AccountMenuModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) connect(m_model, &AppModel::meChanged, this, &AccountMenuModel::changed);
    emit modelChanged();
    emit changed();
}

bool AccountMenuModel::shown() const { return m_model && m_model->me(); }
QString AccountMenuModel::fullName() const
{
    return shown() ? QuorvelKit::ShownText::name(m_model->me()->fullName) : QString();
}
QString AccountMenuModel::email() const { return shown() ? m_model->me()->email : QString(); }

bool AccountMenuModel::showsWorkspaceItems() const
{
    if (!m_model) return false;
    const auto workspace = m_model->currentWorkspace();
    return workspace && workspace->role == QuorvelAPI::WorkspaceRole::admin;
}

void AccountMenuModel::openWeb(const QString& path) const
{
    if (!m_model) return;
    if (m_opener)
        m_opener(m_model->webURL(path));
    else
        m_model->openWeb(path);
}

void AccountMenuModel::signOut() const
{
    if (m_model) m_model->requestSignOut();
}

AppModel* AccountMenuModel::model() const { return m_model; }

} // namespace Quorvel

#include "moc_AccountMenuModel.cpp"
