/*
 * Tracks which form the signed-out card shows and derives the card's texts, footer link and server
 * names from that mode and from the app model. Mode changes go through setMode or showResetSent;
 * both emit modeChanged, which the constructor also forwards as linkRowChanged. The other path
 * runs from setApp and the app's two server signals into refresh, which keeps the registration
 * offer and the server names current. The one load of server information starts in appeared, which
 * needs an app to be set first.
 */
#include "SignIn/AuthViewModel.h"

#include "Kit/ActionModel.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"

namespace Quorvel {

using QuorvelKit::assign;

AuthViewModel::AuthViewModel(QObject* parent) : QObject(parent)
{
    // The link row depends on the mode and on the registration offer, so its signal follows both.
    // It can fire with the text unchanged: forgotPassword and server both give "backToSignIn".
    connect(this, &AuthViewModel::modeChanged, this, &AuthViewModel::linkRowChanged);
    connect(this, &AuthViewModel::offersRegistrationChanged, this, &AuthViewModel::linkRowChanged);
}

QString AuthViewModel::linkRow() const
{
    switch (m_mode) {
    case Mode::signIn: return m_offersRegistration ? QStringLiteral("createAccount") : QString();
    case Mode::register_: return QStringLiteral("signIn");
    case Mode::forgotPassword:
    case Mode::server: return QStringLiteral("backToSignIn");
    case Mode::resetSent: return QString();
    }
    return {};
}

void AuthViewModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    // Drops the connections to the previous app first, so that its later signals do not run
    // refresh for the new one.
    m_appConnections.reset();
    m_app = app;
    if (m_app) {
        m_appConnections.track(m_app, &AppModel::serverChanged, this, &AuthViewModel::refresh);
        m_appConnections.track(m_app, &AppModel::serverInfoChanged, this, &AuthViewModel::refresh);
    }
    // Runs for a null app too, which brings back the defaults: registration offered, "Quorvel
    // Cloud" as the cloud name and an empty label.
    refresh();
    // A stored server that was refused: the screen opens on the server choice.
    if (m_app && m_app->refusedServer()) setMode(Mode::server);
    // Comes last, so that listeners find the refreshed values and the final mode.
    emit appChanged();
}

void AuthViewModel::refresh()
{
    const auto& info = m_app ? m_app->serverInfo() : std::nullopt;
    // No app or no information counts as open registration.
    assign(this, m_offersRegistration, !info || info->registrationOpen,
           &AuthViewModel::offersRegistrationChanged);
    QString cloudName = m_app ? m_app->cloudName() : QStringLiteral("Quorvel Cloud");
    QString label = m_app ? serverLabel(m_app->server(), m_app->cloud(), cloudName) : QString();
    // Both names share one signal, so it fires once when either differs, after both are stored.
    if (cloudName == m_cloudName && label == m_serverLabel) return;
    m_cloudName = std::move(cloudName);
    m_serverLabel = std::move(label);
    emit serverLabelChanged();
}

QString AuthViewModel::serverLabel(const QUrl& server, const QUrl& cloud, const QString& cloudName)
{
    if (server == cloud) return cloudName;
    // Port and path are left out: a server at port 8443 of a host is labelled with the host alone.
    const QString host = server.host(QUrl::FullyDecoded);
    if (!host.isEmpty()) return host;
    return server.toString(QUrl::FullyEncoded);
}

QString AuthViewModel::modeName() const
{
    switch (m_mode) {
    case Mode::resetSent: return QStringLiteral("resetSent");
    case Mode::signIn: return QStringLiteral("signIn");
    case Mode::register_: return QStringLiteral("register");
    case Mode::forgotPassword: return QStringLiteral("forgotPassword");
    case Mode::server: return QStringLiteral("server");
    }
    return {};
}

void AuthViewModel::setEmail(const QString& email) { assign(this, m_email, email, &AuthViewModel::emailChanged); }

QString AuthViewModel::title() const
{
    switch (m_mode) {
    case Mode::resetSent: return QStringLiteral("Check your inbox");
    case Mode::signIn: return QStringLiteral("Sign in");
    case Mode::register_: return QStringLiteral("Create your account");
    case Mode::forgotPassword: return QStringLiteral("Forgot your password?");
    case Mode::server: return QStringLiteral("Choose a server");
    }
    return {};
}

QString AuthViewModel::subtitle() const
{
    switch (m_mode) {
    case Mode::resetSent:
        // The conditional wording does not tell whether the address has an account.
        return QStringLiteral("If an account uses ") + m_resetAddress
            + QStringLiteral(", we sent it a link to choose a new password.");
    case Mode::signIn: return QStringLiteral("Welcome back. Sign in to continue tracking your time.");
    case Mode::register_: return QStringLiteral("Start tracking your time in less than a minute.");
    case Mode::forgotPassword:
        return QStringLiteral("Enter the email you sign in with. We'll send you a link to choose a new password.");
    case Mode::server: return m_cloudName + QStringLiteral(", or a Quorvel server that you or your team run.");
    }
    return {};
}

void AuthViewModel::appeared()
{
    // Without an app the flag stays unset, so a later call can still start the load.
    if (m_loadStarted || !m_app) return;
    m_loadStarted = true;
    // The screen shows the choices it has; a failed load leaves the defaults.
    runInBackground("Loading the server's sign-in choices",
                    [app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
                        // The app may be gone before the task runs. The task does not capture this
                        // model, so it does not need it to live on.
                        if (app) co_await app->loadServerInfo();
                    });
}

void AuthViewModel::showResetSent(const QString& address)
{
    // The address is compared too: a link sent to a second address must update the subtitle
    // although the mode stays the same.
    if (m_mode == Mode::resetSent && m_resetAddress == address) return;
    m_resetAddress = address;
    m_mode = Mode::resetSent;
    emit modeChanged();
}

void AuthViewModel::setMode(Mode mode)
{
    if (m_mode == mode) return;
    m_mode = mode;
    // Cleared before the signal, because resetAddress notifies through modeChanged.
    if (mode != Mode::resetSent) m_resetAddress.clear();
    emit modeChanged();
}

} // namespace Quorvel

#include "moc_AuthViewModel.cpp"
