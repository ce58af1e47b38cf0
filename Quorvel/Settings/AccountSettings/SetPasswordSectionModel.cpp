#include "Settings/AccountSettings/SetPasswordSectionModel.h"

#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Workspace/ErrorDescription.h"

namespace Quorvel {

SetPasswordSectionModel::SetPasswordSectionModel(QObject* parent)
    : QObject(parent)
{
}

SetPasswordSectionModel::~SetPasswordSectionModel() = default;

void SetPasswordSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    emit appChanged();
}

void SetPasswordSectionModel::setSending(bool sending)
{
    if (m_sending == sending) return;
    m_sending = sending;
    emit sendingChanged();
}

void SetPasswordSectionModel::setError(const QString& error)
{
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

void SetPasswordSectionModel::sendLink()
{
    if (!m_app || !m_app->me() || m_sending) return;
    setSending(true);
    [](QPointer<SetPasswordSectionModel> self, std::shared_ptr<QuorvelKit::QuorvelClient> client,
       QPointer<Notices> notices, QString email) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            QPointer<QuorvelKit::AuthSession> session = client->session();
            if (!session) throw std::runtime_error("The session ended.");
            co_await session->forgotPassword(email);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (self) self->setError(QuorvelKit::errorDescription(failure));
        } else {
            if (self) self->setError(QString());
            if (notices) notices->show(QStringLiteral("We sent a link to ") + email, Notice::Kind::success);
        }
        if (self) {
            self->setSending(false);
            emit self->sendEnded();
        }
    }(QPointer<SetPasswordSectionModel>(this), m_app->client(), QPointer<Notices>(m_app->notices()),
      m_app->me()->email);
}

} // namespace Quorvel

#include "moc_SetPasswordSectionModel.cpp"
