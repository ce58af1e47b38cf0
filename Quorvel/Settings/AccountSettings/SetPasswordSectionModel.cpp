#include "Settings/AccountSettings/SetPasswordSectionModel.h"

#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Workspace/ErrorDescription.h"

namespace Quorvel {

SetPasswordSectionModel::SetPasswordSectionModel(QObject* parent)
    : QObject(parent)
    , m_actions(new ActionRunner(this))
{
    connect(m_actions, &ActionRunner::busyChanged, this, [this] {
        emit sendingChanged();
        if (!m_actions->busy()) emit sendEnded();
    });
}

bool SetPasswordSectionModel::sending() const { return m_actions->busy(); }

SetPasswordSectionModel::~SetPasswordSectionModel() = default;

void SetPasswordSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    emit appChanged();
}

void SetPasswordSectionModel::setError(const QString& error)
{
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

void SetPasswordSectionModel::sendLink()
{
    if (!m_app || !m_app->me() || sending()) return;
    m_actions->run(
        [self = QPointer<SetPasswordSectionModel>(this), client = m_app->client(),
         notices = QPointer<Notices>(m_app->notices()), email = m_app->me()->email]() -> QCoro::Task<void> {
            QPointer<QuorvelKit::AuthSession> session = client->session();
            if (!session) throw std::runtime_error("The session ended.");
            co_await session->forgotPassword(email);
            if (self) self->setError(QString());
            if (notices) notices->show(QStringLiteral("We sent a link to ") + email, Notice::Kind::success);
        },
        [this](std::exception_ptr failure) { setError(QuorvelKit::errorDescription(failure)); });
}

} // namespace Quorvel

#include "moc_SetPasswordSectionModel.cpp"
