#pragma once

#include "Coding/Instant.h"
#include "Records/MeResponse.h"
#include "Records/ServerResponse.h"
#include "Records/SignInProviderResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Services/AppModel/AppSection.h"
#include "Services/AppModel/EntryEditing.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QTimer;

namespace QuorvelPlatform {
class BrowserOpener;
}

namespace QuorvelAPI {
class ClientTransport;
}

namespace QuorvelKit {
class Connectivity;
class LocalStore;
class QuorvelClient;
class ReachabilitySource;
class TokenStore;
class Tracker;
class UserDefaults;
struct EntryChange;
struct EntryDetails;
} // namespace QuorvelKit

Q_MOC_INCLUDE("Workspace/Tracker.h")
Q_MOC_INCLUDE("Kit/Notices/Notices.h")

namespace Quorvel {

class Account;
class AppAccount;
class BrowserSignIn;
class Notices;
class PasskeyAuthorization;
struct AppModelOptions;
struct AppModelSeams;

// A build without a usable hosted server address ("QuorvelServerURL"): the
// app cannot choose a server and does not start.
class MissingServerError : public std::exception {
public:
    const char* what() const noexcept override;
};

// The one app-wide model: which screen the app shows (its phase), which
// server it talks to, the facade for that server, the signed-in user, the
// open account (store, outbox, live sync) and the tracker of the current
// workspace, with the small pieces of app-wide state several screens share.
// The account side (the open account, the tracker, the poll, the refresh
// runs) is one object the model owns (AppAccount.h); these members answer
// for it.
//
// A main-thread object. Every observed field notifies only on a real change;
// the setters of `me` and `section` run their observers on every assignment.
// Background work (the menu-bar clock, the poll, the session watch, the
// resume after a gap, the account's signals) holds the model weakly and
// stops, or does nothing, once it is gone. The facade is a shared_ptr, so a
// call in flight keeps the facade (and its session) of the server it began
// on after a server switch.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes its one app model.")
    Q_PROPERTY(Quorvel::AppModel::PhaseKind phase READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(QString unavailableMessage READ unavailableMessage NOTIFY phaseChanged)
    Q_PROPERTY(QUrl server READ server NOTIFY serverChanged)
    Q_PROPERTY(QString signInNotice READ signInNoticeText NOTIFY signInNoticeChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker NOTIFY trackerChanged)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY accountChanged)
    Q_PROPERTY(bool confirmingSignOut READ confirmingSignOut WRITE setConfirmingSignOut NOTIFY confirmingSignOutChanged)
    Q_PROPERTY(qint64 dataRevision READ dataRevision NOTIFY dataRevisionChanged)
    Q_PROPERTY(qint64 agentActivityRevision READ agentActivityRevision NOTIFY agentActivityRevisionChanged)
    Q_PROPERTY(qint64 agentProposalsRevision READ agentProposalsRevision NOTIFY agentProposalsRevisionChanged)
    Q_PROPERTY(Quorvel::Notices* notices READ notices CONSTANT)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY editingChanged)
    Q_PROPERTY(Quorvel::AppSection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(bool wantsDescriptionFocus READ wantsDescriptionFocus WRITE setWantsDescriptionFocus NOTIFY
                   wantsDescriptionFocusChanged)
    Q_PROPERTY(QString menuBarClock READ menuBarClockText NOTIFY menuBarClockChanged)
    // Whether the current session waits for the keyring (an unlock prompt).
    Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY waitingForKeyringChanged)

public:
    // ---- App model state, start-up and account lifecycle ----

    enum class PhaseKind { unavailable, starting, signedOut, signedIn };
    Q_ENUM(PhaseKind)

    // Which screen the root shows; `message` only for `unavailable`.
    struct Phase {
        PhaseKind kind = PhaseKind::starting;
        QString message;

        static Phase unavailable(QString message) { return {PhaseKind::unavailable, std::move(message)}; }
        static Phase starting() { return {PhaseKind::starting, {}}; }
        static Phase signedOut() { return {PhaseKind::signedOut, {}}; }
        static Phase signedIn() { return {PhaseKind::signedIn, {}}; }

        friend bool operator==(const Phase&, const Phase&) = default;
    };

    // The app's one URL session: one network access manager for every
    // request of the app, and one transport over it, shared by the sign-in
    // session, the facade and the health check. A request fails as timed out
    // when no byte comes for `requestTimeout`, when its status and header
    // fields are not all in within `requestTimeout` of its going out, and in
    // any case once `requestDeadline` has passed since it was sent, however
    // slowly the answer trickles. Live sync takes the manager and keeps its
    // own time-outs.
    struct URLSession {
        QPointer<QNetworkAccessManager> manager;
        std::shared_ptr<QuorvelAPI::ClientTransport> transport;
    };
    static constexpr std::chrono::milliseconds requestTimeout{20'000};
    static constexpr std::chrono::milliseconds requestDeadline{120'000};

    // How an account's store is opened for a server and a user; may throw.
    using OpenStore = std::function<std::shared_ptr<QuorvelKit::LocalStore>(const QUrl& server, const QString& userId)>;
    using Clock = std::function<QuorvelAPI::Instant()>;


    // What tests replace, and what the model is made of (AppModelOptions.h).
    using Seams = AppModelSeams;
    using Options = AppModelOptions;

    explicit AppModel(Options options);
    ~AppModel() override;

    // The app-wide URL session, made on first use.
    static URLSession sharedURLSession();
    // The store at LocalStore::fileURL of the server and user.
    static std::shared_ptr<QuorvelKit::LocalStore> defaultOpenStore(const QUrl& server, const QString& userId);

    // Before the start, while the windows are made: asks the token store
    // for the server's stored sign-in, opens the store of the user
    // remembered for the server and asks it at once for what the start
    // reads first (the outbox's rows, the stored user and the snapshot of
    // that user's current workspace), so that the start finds them read and
    // the first frame can show the workspace. The store opens on a worker.
    // No store without a remembered user; the start takes what it finds and
    // drops the rest. Whether it began reading the store.
    bool readAhead();
    // The start-up decision; acts only while the phase is `starting`.
    QCoro::Task<void> start();
    // Makes the account of the user on the current server the open one.
    QCoro::Task<void> openAccount(QString userId);
    // Reads the signed-in user, opens that user's account and enters
    // `signedIn`; failures go into the phase. Never throws.
    QCoro::Task<void> loadAccount();
    // Reads the user again and stores it; throws the facade's error and then
    // changes nothing.
    QCoro::Task<void> reloadMe();
    // The workspace the app shows: `me`'s current workspace, or none.
    std::optional<QuorvelAPI::WorkspaceSummary> currentWorkspace() const;
    void startPolling();
    void watchSession();
    void scheduleResume();
    // Catches up after the network came back or live sync reconnected: only
    // signed in with an account, flushes its outbox, reconnects its live
    // sync, then refreshes.
    QCoro::Task<void> resume();

    const Phase& phase() const { return m_phase; }
    PhaseKind phaseKind() const { return m_phase.kind; }
    QString unavailableMessage() const { return m_phase.message; }
    const QUrl& server() const { return m_server; }
    const std::shared_ptr<QuorvelKit::QuorvelClient>& client() const { return m_client; }
    const std::optional<QuorvelAPI::MeResponse>& me() const { return m_me; }
    // Runs meDidChange on every assignment.
    void setMe(std::optional<QuorvelAPI::MeResponse> me);
    // Changes `me`'s fields in place (nothing without a user) and runs meDidChange.
    void mutateMe(const std::function<void(QuorvelAPI::MeResponse&)>& change);
    const std::optional<QString>& signInNotice() const { return m_signInNotice; }
    QString signInNoticeText() const { return m_signInNotice.value_or(QString()); }
    // A new account was made on the sign-in screen: the notice has served.
    void clearSignInNotice() { setSignInNotice(std::nullopt); }
    const std::optional<QuorvelAPI::ServerResponse>& serverInfo() const { return m_serverInfo; }
    QuorvelKit::Tracker* tracker() const;
    const std::shared_ptr<QuorvelKit::Tracker>& sharedTracker() const;
    const Account* account() const;
    bool hasAccount() const { return account() != nullptr; }
    QuorvelKit::Connectivity& connectivity() const { return *m_connectivity; }
    bool confirmingSignOut() const { return m_confirmingSignOut; }
    void setConfirmingSignOut(bool confirming);
    qint64 dataRevision() const { return m_dataRevision; }
    qint64 agentActivityRevision() const { return m_agentActivityRevision; }
    qint64 agentProposalsRevision() const { return m_agentProposalsRevision; }
    Notices* notices() const { return m_notices.get(); }
    const std::optional<EntryEditing>& editing() const { return m_editing; }
    bool isEditing() const { return m_editing.has_value(); }
    void setEditing(std::optional<EntryEditing> editing);
    AppSection section() const { return m_section; }
    // Writes "section" on every assignment.
    void setSection(AppSection section);
    bool wantsDescriptionFocus() const { return m_wantsDescriptionFocus; }
    void setWantsDescriptionFocus(bool wants);
    const std::optional<QString>& menuBarClock() const { return m_menuBarClock; }
    QString menuBarClockText() const { return m_menuBarClock.value_or(QString()); }
    // Screen states kept while the app runs, under keys naming the screen,
    // the user and the workspace; emptied when the account closes and on
    // sign-out.
    QHash<QString, std::shared_ptr<QObject>>& keptStates() { return m_keptStates; }

    const std::shared_ptr<QuorvelKit::TokenStore>& tokens() const { return m_tokens; }
    const URLSession& urlSession() const { return m_urlSession; }
    const std::shared_ptr<QuorvelKit::UserDefaults>& defaults() const { return m_defaults; }
    const QUrl& cloud() const { return m_cloud; }
    // What the screens call the hosted server: "Quorvel Cloud", or its host
    // when the environment put another server in place of the built one.
    QString cloudName() const;
    // The own server stored at start that was not used (plain http to a host
    // outside this computer and the local network); none once the user chose
    // a server on the sign-in screen.
    const std::optional<QUrl>& refusedServer() const { return m_refusedServer; }
    const QUrl& cloudWebApp() const { return m_cloudWebApp; }
    // The model's present moment.
    QuorvelAPI::Instant now() const;

    // The unavailable screen's text while the keyring cannot give the
    // sign-in (`reason`), or has not answered yet (`keyringWaitingText()`).
    static QString keyringUnavailableMessage(const QString& reason);
    static QString keyringWaitingText();
    // The sign-in screen's notice when the server ended the session.
    static QString sessionEndedNotice();
    // The notice of an account whose store could not be opened.
    static QString unopenedStoreNotice();

    // ---- Server choice and addresses ----

    // Switches to the address; only while signed out, and not to the server in use.
    void useServer(QUrl address);
    // Fills `serverInfo` for the server still in use. Never throws.
    QCoro::Task<void> loadServerInfo();
    // Whether GET <address>/health answers 200 with the body "Healthy".
    // Never throws.
    QCoro::Task<bool> checkServer(QUrl address) const;
    // The server's terms and privacy addresses, as the sign-in screens show
    // them: the terms' address (empty when the server names none) and the
    // privacy policy's, only beside terms.
    struct TermsAddresses {
        QString terms;
        std::optional<QString> privacy;
    };
    TermsAddresses termsAddresses() const;
    // The web app's page at `path` for the current server.
    QUrl webURL(const QString& path) const;
    // Opens that page in the user's browser; when no browser opens it, an
    // error notice gives the address, with a button that copies it.
    void openWeb(const QString& path);
    // The notice of an address no browser opened.
    static QString unopenedWebNotice(const QUrl& url);
    // Moves the state kept under former hosted addresses to the hosted one.
    static void migrateFormerServer(const QUrl& cloud, const QList<QUrl>& formerServers,
                                    QuorvelKit::TokenStore& tokens, QuorvelKit::UserDefaults& defaults);
    static void moveServerState(const QUrl& former, const QUrl& cloud, QuorvelKit::TokenStore& tokens,
                                QuorvelKit::UserDefaults& defaults);

    // ---- Sign-in and sign-out ----

    // Leaves the signed-in phase; the account stays open.
    void enterSignedOut(std::optional<QString> notice = std::nullopt);
    // Stops live sync and drops the account and the tracker; with `deleteStore`
    // the store's files go too (behind the store's queued work), and the
    // remembered account of the server.
    void closeAccount(bool deleteStore);

    // The ways in (AppModelSignIn.cpp). Each throws its failure to the
    // calling screen, and a failed sign-in changes nothing; a sign-in the
    // server accepted ends in loadAccount, which never throws. A sign-in
    // whose server was switched while it waited keeps its tokens in the old
    // server's session and loads nothing.
    QCoro::Task<void> signIn(QString email, QString password);
    // Only the hosted server over https offers passkeys.
    bool passkeysAvailable() const;
    QCoro::Task<void> signInWithPasskey();
    // The server's outside sign-in providers; none while it has not said.
    std::vector<QuorvelAPI::SignInProviderResponse> signInProviders() const;
    // Returns quietly when the user gave up in the browser.
    QCoro::Task<void> signInWithBrowser(QString provider, std::optional<QString> invitation);
    // Adds a passkey to the signed-in user; an account without a password
    // passes none.
    QCoro::Task<void> addPasskey(QString name, std::optional<QString> password);
    // Asks first (`confirmingSignOut`) while changes wait to be sent;
    // otherwise signs out from the event loop.
    Q_INVOKABLE void requestSignOut();
    bool waitingForKeyring() const { return m_waitingForKeyring; }
    // Ends the session's waits for the keyring: a sign-in waiting to keep
    // its token fails and is ended on the server.
    Q_INVOKABLE void cancelKeyringWait();
    // The user acts: a keyring whose unlock was refused is asked again (and
    // may prompt again) by the next call that needs the sign-in.
    void askKeyringAgain();
    // Signed out and the account's local data gone before the server hears
    // of it. Never throws.
    QCoro::Task<void> signOut();
    BrowserSignIn& browserSignIn() const;
    PasskeyAuthorization& passkeyAuthorization() const;

    // ---- Timer actions, change saving and refresh ----

    // A change live sync announced.
    void handleSyncChange(const QString& topic, const std::optional<QString>& userId);
    // A change the server refused for good; `waits` when its submitter
    // reports the failure itself.
    void handleRejection(const QuorvelKit::EntryChange& change, std::exception_ptr error, bool waits);
    // Reloads the user and the tracker now; failures are dropped.
    QCoro::Task<void> refreshNow();

    // The timer actions of every screen (AppModelActions.cpp). None throws:
    // a failure becomes one error notice. Each answers whether it did what
    // it was asked (a stop with nothing running did).
    QCoro::Task<bool> startTimer(QuorvelKit::EntryDetails details);
    // A stop the workspace's rules block opens the entry editor instead.
    QCoro::Task<bool> stopTimer(QuorvelAPI::Instant at);
    // Stops the running entry now, or starts one without details.
    QCoro::Task<void> toggleTimer();
    // Starts again the stopped entry that started last.
    QCoro::Task<void> continueLastEntry();
    // Asks for a refresh of the user (`account`) and of the tracker. Requests
    // within the quiet time make one run that reloads what any of them asked
    // for; a request while a run reloads makes one more run after it.
    void requestRefresh(bool account, bool tracker);
    // A refresh when the last one lies more than the stale time back; only
    // while signed in.
    QCoro::Task<void> refreshIfStale();

    // ---- Workspaces (AppModelWorkspaces.cpp) ----

    // Whether the user may create workspaces: an owner or admin of the
    // current workspace's organization.
    bool canCreateWorkspaces() const;
    static bool canCreateWorkspaces(const std::optional<QuorvelAPI::MeResponse>& me,
                                    const std::optional<QuorvelAPI::WorkspaceSummary>& current);
    // Makes the workspace the user's default on the server, then opens it;
    // nothing is sent for the current one. Throws the server's refusal and
    // then changes nothing.
    QCoro::Task<void> switchWorkspace(QString workspaceId);
    // Creates the workspace on the server and opens it at once (before the
    // user's record is read again). Throws the server's refusal.
    QCoro::Task<void> createWorkspace(QString name);

signals:
    void phaseChanged();
    void serverChanged();
    void clientChanged();
    void meChanged();
    void signInNoticeChanged();
    void waitingForKeyringChanged();
    void serverInfoChanged();
    void trackerChanged();
    void accountChanged();
    void confirmingSignOutChanged();
    void dataRevisionChanged();
    void agentActivityRevisionChanged();
    void agentProposalsRevisionChanged();
    void editingChanged();
    void sectionChanged();
    void wantsDescriptionFocusChanged();
    void menuBarClockChanged();

private:
    // Setters of observed fields: each notifies only on a real change.
    void setPhase(Phase phase);
    void setSignInNotice(std::optional<QString> notice);
    void setServerInfo(std::optional<QuorvelAPI::ServerResponse> info);
    void setDataRevision(qint64 revision);
    void setAgentActivityRevision(qint64 revision);
    void setAgentProposalsRevision(qint64 revision);

    // The facade, with its own session, for an address.
    std::shared_ptr<QuorvelKit::QuorvelClient> makeClient(const QUrl& server) const;
    void setServer(QUrl server);
    void setClient(std::shared_ptr<QuorvelKit::QuorvelClient> client);
    void meDidChange();
    void sectionDidChange();
    void sessionDidEnd();
    void tickMenuBarClock();

    Phase m_phase;
    QUrl m_server;
    std::shared_ptr<QuorvelKit::QuorvelClient> m_client;
    std::optional<QuorvelAPI::MeResponse> m_me;
    std::optional<QString> m_signInNotice;
    std::optional<QUrl> m_refusedServer;
    bool m_waitingForKeyring = false;
    QMetaObject::Connection m_keyringWatch;
    QMetaObject::Connection m_keyringAnswerWatch;
    std::optional<QuorvelAPI::ServerResponse> m_serverInfo;
    std::unique_ptr<QuorvelKit::Connectivity> m_connectivity;
    bool m_confirmingSignOut = false;
    qint64 m_dataRevision = 0;
    qint64 m_agentActivityRevision = 0;
    qint64 m_agentProposalsRevision = 0;
    std::unique_ptr<Notices> m_notices;
    std::optional<EntryEditing> m_editing;
    AppSection m_section;
    bool m_wantsDescriptionFocus = false;
    std::optional<QString> m_menuBarClock;
    QHash<QString, std::shared_ptr<QObject>> m_keptStates;

    const std::shared_ptr<QuorvelKit::TokenStore> m_tokens;
    const URLSession m_urlSession;
    const std::shared_ptr<QuorvelKit::UserDefaults> m_defaults;
    const QUrl m_cloud;
    const QUrl m_cloudWebApp;
    const OpenStore m_openStore;
    const std::unique_ptr<const Seams> m_seams;
    QString m_deviceName;

    QMetaObject::Connection m_sessionWatch;
    QTimer* m_clock = nullptr;
    bool m_startRan = false;
    // Counts the times the model left its account (a sign-out, an ended
    // session): an answer awaited from before one belongs to an account that
    // is gone, and opens nothing.
    quint64 m_departures = 0;
    // Made with the model, after the fields it reads.
    const std::unique_ptr<AppAccount> m_account;
    friend class AppAccount;

private:
    // ---- Sign-in ----
    // The server's percent-encoded host when it names the relying party.
    bool isRelyingParty(const QString& relyingParty) const;

    // ---- Timer actions ----
    // One error notice: the error's description, else `fallback`.
    void showFailure(std::exception_ptr error, const QString& fallback);
};

} // namespace Quorvel
