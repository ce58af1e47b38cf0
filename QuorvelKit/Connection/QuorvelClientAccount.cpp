/*
 * Sends the signed-in user's account requests and downloads the user's data export. The ordinary
 * calls build one input, hand it to m_api and let expectOutcome unwrap the single expected answer,
 * so other answers and failures reach the caller as normalized errors. The export works below that
 * layer: it builds a raw GET, attaches the token itself, repeats a 401 once, and then turns body
 * and headers into a named file. Its helpers take the session, transport, address and abort by
 * value and need nothing from the client object once started.
 */
#include "Connection/QuorvelClient.h"

#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"
#include "Connection/AuthMiddleware.h"
#include "Connection/PasskeyRegistrationOptions.h"
#include "Connection/PreferenceChanges.h"
#include "Connection/QuorvelClientCall.h"
#include "Operations/AccountSecurityOperations.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Support/Trimming.h"
#include "Time/AppClock.h"

#include <QDateTime>
#include <QRegularExpression>

namespace QuorvelKit {

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;
using facade::expectOutcome;

// A plain function, not a coroutine: it hands on expectOutcome's task. QCoro tasks start eagerly,
// so the work begins with the call and not with the caller's co_await.
QCoro::Task<std::vector<PasskeyResponse>> QuorvelClient::listPasskeys() const
{
    return expectOutcome(m_api.listPasskeys({}), [](const ListPasskeys::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<PasskeyRegistrationOptions> QuorvelClient::passkeyCreationOptions(std::optional<QString> password) const
{
    // Server failures are normalized inside this task. Decoding stays outside it, which is what
    // keeps a decoder error from being normalized too.
    QCoro::Task<PasskeyOptionsResponse> options =
        expectOutcome(m_api.passkeyCreationOptions({.body = {{.password = std::move(password)}}}),
                      [](const PasskeyCreationOptions::Output& out) { return out.ok().body.json(); });
    // The decoder's error is not a server call's: it goes up unchanged.
    co_return PasskeyRegistrationOptions::decode((co_await std::move(options)).optionsJson);
}

QCoro::Task<PasskeyResponse> QuorvelClient::savePasskey(QString name, QString credentialJson) const
{
    // The designators follow the field order of the body type, as C++20 demands, so credentialJson
    // comes before name although the parameters run the other way.
    return expectOutcome(
        m_api.savePasskey({.body = {{.credentialJson = std::move(credentialJson), .name = std::move(name)}}}),
        [](const SavePasskey::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::removePasskey(QString credentialId) const
{
    // The accessor is called only for its check: it throws unless the answer is the no-content
    // case, so the result can be dropped.
    return expectOutcome(m_api.removePasskey({.path = {std::move(credentialId)}}),
                         [](const RemovePasskey::Output& out) { (void)out.noContent(); });
}

QCoro::Task<MeResponse> QuorvelClient::updateProfile(QString fullName, QString timeZone) const
{
    // Only the name is trimmed; the time zone goes out as given. " Ann Lee\n" is sent as "Ann
    // Lee", and a name of pure whitespace as an empty string.
    return expectOutcome(
        m_api.updateProfile(
            {.body = {{.fullName = trimmingWhitespaceAndNewlines(fullName), .timeZone = std::move(timeZone)}}}),
        [](const UpdateProfile::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<MeResponse> QuorvelClient::updatePreferences(PreferenceChanges changes) const
{
    PreferencesRequest body = changes.request();
    // No temporaries across the co_await (GCC 12 copies their arrays wrongly).
    QCoro::Task<MeResponse> call = expectOutcome(m_api.updatePreferences({.body = {std::move(body)}}),
                                                 [](const UpdatePreferences::Output& out) { return out.ok().body.json(); });
    co_return co_await std::move(call);
}

QCoro::Task<void> QuorvelClient::changePassword(QString currentPassword, QString newPassword) const
{
    return expectOutcome(m_api.changePassword({.body = {{.currentPassword = std::move(currentPassword),
                                                         .newPassword = std::move(newPassword)}}}),
                         [](const ChangePassword::Output& out) { (void)out.noContent(); });
}

QCoro::Task<std::vector<SessionResponse>> QuorvelClient::listSessions() const
{
    return expectOutcome(m_api.listSessions({}), [](const ListSessions::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::revokeSession(QString sessionId) const
{
    return expectOutcome(m_api.revokeSession({.path = {std::move(sessionId)}}),
                         [](const RevokeSession::Output& out) { (void)out.noContent(); });
}

QCoro::Task<void> QuorvelClient::revokeOtherSessions() const
{
    return expectOutcome(m_api.revokeOtherSessions({}),
                         [](const RevokeOtherSessions::Output& out) { (void)out.noContent(); });
}

QCoro::Task<bool> QuorvelClient::registerPushDevice(bool sandbox, std::optional<QString> liveActivityToken,
                                                    std::optional<QString> liveActivityEntryId) const
{
    // The returned bool is the decoded body of the answer, so false is a normal result; a failure
    // arrives as an exception instead.
    return expectOutcome(m_api.registerPushDevice({.body = {{.sandbox = sandbox,
                                                             .liveActivityToken = std::move(liveActivityToken),
                                                             .liveActivityEntryId = std::move(liveActivityEntryId)}}}),
                         [](const RegisterPushDevice::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::deleteAccount(std::optional<QString> password) const
{
    return expectOutcome(m_api.deleteAccount({.body = {{.password = std::move(password)}}}),
                         [](const DeleteAccount::Output& out) { (void)out.noContent(); });
}

// ---- The data download ----

namespace {

// Pairs an answer with the token that earned it, so that after a 401 the retry can tell whether
// the session has moved on to another token.
struct Attempt {
    QString token; // the access token it carried
    ResponseWithBody answer;
};

// Sends the request with the session's valid access token.
QCoro::Task<Attempt> authorizedData(QPointer<AuthSession> session, std::shared_ptr<ClientTransport> transport,
                                    HTTPRequest request, QUrl server, CallAbort abort)
{
    // QPointer turns null when the session object is destroyed, so this must be tested before each
    // use that follows a suspension. After the token is fetched the session is not touched again
    // here.
    if (!session) throw APIError::sessionEnded();
    const QString token = co_await session->validAccessToken();
    // Set after the token is known and replacing any earlier value, so a repeated request never
    // goes out with the refused token's header.
    request.headerFields.set("Authorization", bearerAuthorization(token));
    // The token as the refused request carried it: "Bearer " removed wherever it stands.
    QString sent = QString::fromUtf8(request.headerFields.value("Authorization").value_or(QByteArray()))
                       .remove(QStringLiteral("Bearer "));
    // Named values only: GCC 12 mishandles coroutine arguments made from temporaries.
    std::optional<QByteArray> noBody;
    QString operationID = QStringLiteral("exportMyData");
    // The request goes straight to the transport, which is why the header above and the handling
    // of a 401 are done by hand.
    ResponseWithBody answer = co_await transport->send(std::move(request), std::move(noBody), std::move(server),
                                                       std::move(operationID), std::move(abort));
    co_return Attempt{.token = std::move(sent), .answer = std::move(answer)};
}

// A 401 is repeated once: at once when another caller renewed the token
// meanwhile, else after a renewal (or the one in flight). The repeat is final.
QCoro::Task<ResponseWithBody> authorizedDataRetrying(QPointer<AuthSession> session,
                                                     std::shared_ptr<ClientTransport> transport,
                                                     HTTPRequest request, QUrl server, CallAbort abort)
{
    // The first attempt consumes its arguments, so it gets copies; the originals stay intact for a
    // possible second one.
    HTTPRequest firstRequest = request;
    QUrl firstServer = server;
    CallAbort firstAbort = abort;
    Attempt first = co_await authorizedData(session, transport, std::move(firstRequest), std::move(firstServer),
                                            std::move(firstAbort));
    // Every status but 401 goes back as it is, errors included; download() judges it.
    if (first.answer.response.status != 401) co_return std::move(first.answer);
    // The session may have been destroyed while the first attempt was suspended.
    if (!session) throw APIError::sessionEnded();
    const std::optional<QString> current = session->currentAccessToken();
    // If token "A" was refused and the session still holds "A", or holds none, a renewal is
    // needed. If it now holds "B", renewing again would be wasted and the repeat simply picks up
    // the current token.
    if (!current || *current == first.token) co_await session->renewAccessToken();
    Attempt second = co_await authorizedData(session, std::move(transport), std::move(request), std::move(server),
                                             std::move(abort));
    co_return std::move(second.answer);
}

// Failures of the token, the transport, the status and the body all land in the one catch block
// and leave normalized, matching what expectOutcome does for the other calls.
QCoro::Task<DownloadedFile> download(QPointer<AuthSession> session, std::shared_ptr<ClientTransport> transport,
                                     QUrl server, CallAbort abort, QuorvelAPI::Instant now)
{
    std::exception_ptr failure;
    try {
        HTTPRequest request{.method = "GET", .path = "/api/me/export", .headerFields = {}};
        ResponseWithBody answer = co_await authorizedDataRetrying(session, std::move(transport), std::move(request),
                                                                  std::move(server), std::move(abort));
        // Only 200 goes on: even another success status such as 204 becomes an APIError, and its
        // body is not collected.
        if (answer.response.status != 200) throw APIError(answer.response.status);
        QByteArray bytes;
        if (answer.body) bytes = co_await answer.body->collect(QuorvelClient::exportBodyLimit);
        // A missing header or an unusable name gives nullopt, and the dated default takes its
        // place.
        const std::optional<QString> named =
            QuorvelClient::exportFileName(answer.response.headerFields.value("Content-Disposition"));
        co_return DownloadedFile{.bytes = std::move(bytes),
                                 .fileName = named.value_or(QuorvelClient::defaultExportFileName(now))};
    } catch (...) {
        failure = std::current_exception();
    }
    facade::rethrowNormalized(failure);
}

// Also true for an empty string; the caller tests for that separately.
bool onlyDots(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char('.')) return false;
    return true;
}

} // namespace

QCoro::Task<DownloadedFile> QuorvelClient::exportMyData() const
{
    // The server address as the client has it (one trailing "/" dropped):
    // the request path is appended to its own path.
    const QuorvelAPI::Instant now = m_now ? m_now() : AppClock::now();
    // The clock was read before the task starts, so the fallback name carries the day of the
    // request, even if the download ends after midnight.
    return download(m_session, m_api.client().transport, m_api.client().serverURL, m_api.client().abort, now);
}

// Reduces the header to a bare file name, so no directory part chosen by the server survives. For
// example, filename="..\tmp/data.json" gives "data.json".
std::optional<QString> QuorvelClient::exportFileName(const std::optional<QByteArray>& contentDisposition)
{
    if (!contentDisposition) return std::nullopt;
    // Compiled once per thread. The quotes are optional and the name ends at a quote or semicolon,
    // so filename=a.json; size=5 captures "a.json".
    thread_local const QRegularExpression pattern(QStringLiteral(R"re(filename="?([^";]+)"?)re"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(*contentDisposition));
    if (!match.hasMatch()) return std::nullopt;
    QString captured = match.captured(1);
    captured.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty parts are skipped, so "dir/" yields "dir" and "//" yields no piece at all, which ends
    // as nullopt below.
    const QStringList pieces = captured.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString name = trimmingWhitespace(pieces.isEmpty() ? QString() : pieces.last());
    // "." and ".." mean directories, not files, so names made of dots alone are refused.
    if (name.isEmpty() || onlyDots(name)) return std::nullopt;
    return name;
}

QString QuorvelClient::defaultExportFileName(QuorvelAPI::Instant now)
{
    // The day is taken in UTC, so the name does not depend on the machine's zone: 23:30 UTC on 5
    // March 2024 gives quorvel-data-2024-03-05.json, even where it is already the 6th.
    const QDate day = QDateTime::fromMSecsSinceEpoch(now.flooredMillis(), Qt::UTC).date();
    return QString::asprintf("quorvel-data-%04d-%02d-%02d.json", day.year(), day.month(), day.day());
}

// An empty function brings AppClock back, because exportMyData tests m_now before calling it.
void QuorvelClient::setClock(std::function<QuorvelAPI::Instant()> now) { m_now = std::move(now); }

} // namespace QuorvelKit
