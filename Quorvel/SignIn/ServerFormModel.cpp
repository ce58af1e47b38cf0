/*
 * Lets the user choose between the cloud server and one at a typed address. attached fills the
 * form from the app's current choice; submit switches to the cloud at once, but to a typed address
 * only after a healthy check. Both outcomes of a check end in finishCheck, which drops answers
 * that a later cloud choice made stale.
 */
#include "SignIn/ServerFormModel.h"

#include "Services/AppModel/AppModel.h"
#include "Services/ServerAddress/ServerAddress.h"
#include "SignIn/AuthViewModel.h"
#include "Support/AbsoluteText.h"
#include "Support/Assign.h"

namespace Quorvel {

using QuorvelKit::assign;

ServerFormModel::ServerFormModel(QObject* parent) : AuthFormModel(parent) {}

void ServerFormModel::attached()
{
    // The choice in use when the form appears.
    AppModel* const model = app();
    // Fills the form once, so later changes of view or app do not overwrite what the user typed.
    // Without an app it stays unloaded and a later call can fill it.
    if (m_loaded || !model) return;
    m_loaded = true;
    if (const std::optional<QUrl>& refused = model->refusedServer()) {
        // The stored address, shown with why it is not used.
        assign(this, m_own, true, &ServerFormModel::ownChanged);
        setAddress(QuorvelKit::absoluteText(*refused));
        setError(ServerAddress::OwnServerError(ServerAddress::OwnServerError::Kind::needsHTTPS).description());
        return;
    }
    const bool own = model->server() != model->cloud();
    // Assigned directly because setOwn would also request a focus move and, for the cloud, raise
    // m_cloudChoices.
    assign(this, m_own, own, &ServerFormModel::ownChanged);
    setAddress(own ? QuorvelKit::absoluteText(model->server()) : QString());
}

void ServerFormModel::setOwn(bool own)
{
    if (!assign(this, m_own, own, &ServerFormModel::ownChanged)) return;
    // A count catches what m_own alone would miss: a check starts at count 0, the user picks the
    // cloud and then the own server again, and m_own is true as before, but the count is 1 and the
    // answer is dropped.
    if (!own) ++m_cloudChoices;
    setError(QString());
    emit focusRequested(own ? QStringLiteral("address") : QString());
}

void ServerFormModel::setAddress(const QString& address)
{
    assign(this, m_address, address, &ServerFormModel::addressChanged);
}

void ServerFormModel::setError(const QString& error) { assign(this, m_error, error, &ServerFormModel::errorChanged); }

QString ServerFormModel::noServerMessage(const QUrl& url)
{
    QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty()) host = url.toString(QUrl::FullyEncoded);
    return QStringLiteral("No Quorvel server answered at ") + host
        + QStringLiteral(". Check the address, and that the server is running.");
}

void ServerFormModel::submit()
{
    AppModel* const model = app();
    if (pending() || !model) return;
    if (!m_own) {
        // The cloud needs no check. The server is switched first, so that the sign-in form opens
        // on the chosen one.
        model->useServer(model->cloud());
        if (view()) view()->showSignIn();
        return;
    }
    QUrl url;
    try {
        url = ServerAddress::parseOwnServer(m_address);
    } catch (const ServerAddress::OwnServerError& error) {
        // A malformed address stops here, before pending is set, so there is nothing to clear.
        setError(error.description());
        return;
    }
    // Set by hand, as runAction leaves the flag to its caller; finishCheck clears it on both
    // paths.
    setPending(true);
    // A check that fails outright counts as no server there; the log keeps why.
    runAction([form = QPointer<ServerFormModel>(this), app = QPointer<AppModel>(model), url,
               cloudChoices = m_cloudChoices]() -> QCoro::Task<void> {
        bool healthy = false;
        if (app) healthy = co_await app->checkServer(url);
        if (form) form->finishCheck(url, healthy, cloudChoices);
    }, [this, url, cloudChoices = m_cloudChoices](std::exception_ptr failure) {
        logFailure("Checking a server", failure);
        finishCheck(url, false, cloudChoices);
    });
}

void ServerFormModel::finishCheck(const QUrl& url, bool healthy, quint64 cloudChoices)
{
    // Cleared before the test for a stale answer, so that a dropped check still frees the form.
    setPending(false);
    // "Quorvel Cloud" was chosen since the check began: its answer is stale.
    if (cloudChoices != m_cloudChoices || !m_own) return;
    if (!healthy) {
        setError(noServerMessage(url));
        return;
    }
    if (AppModel* const model = app()) model->useServer(url);
    if (view()) view()->showSignIn();
}

} // namespace Quorvel

#include "moc_ServerFormModel.cpp"
