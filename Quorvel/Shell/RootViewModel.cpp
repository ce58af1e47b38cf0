/*
 * Chooses which root screen shows from the app model's phase and runs the model's start, sign-out
 * and account loading as actions. `setModel` does the wiring: phase and user changes lead to
 * `updateScreen`, and an account change leads to `followOutbox`, which keeps the sign-out warning
 * in step with the unsent changes. It also gives the desktop a callback that brings up the main
 * window.
 */
#include "Shell/RootViewModel.h"

#include "AppModel/Account.h"
#include "AppModel/AppModel.h"
#include "Desktop/Desktop.h"
#include "Store/Outbox.h"

#include <QMetaEnum>
#include <QProcessEnvironment>
#include <QWindow>

#include <qcoro/qcorotask.h>

namespace Quorvel {

// The presence of either variable is enough; its value isn't read, so an empty one counts too.
bool isRunningTests(const QProcessEnvironment& environment)
{
    return environment.contains(QStringLiteral("XCTestConfigurationFilePath"))
        || environment.contains(QStringLiteral("XCTestBundlePath"));
}

RootViewModel::RootViewModel(QObject* parent)
    : ActionModel(parent)
{
}

RootViewModel::~RootViewModel() = default;

AppModel* RootViewModel::model() const { return m_model; }

void RootViewModel::setModel(AppModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // The outbox is a sender of its own, so disconnecting the model doesn't cut this connection.
    disconnect(m_outboxConnection);
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::phaseChanged, this, &RootViewModel::updateScreen);
        connect(m_model, &AppModel::meChanged, this, &RootViewModel::updateScreen);
        connect(m_model, &AppModel::accountChanged, this, &RootViewModel::followOutbox);
    }
    // The signals tell only of later changes, so the state the new model is already in, or the
    // lack of one, is read here once.
    followOutbox();
    updateScreen();
    emit modelChanged();
}

Desktop* RootViewModel::desktop() const { return m_desktop; }

void RootViewModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    emit desktopChanged();
}

void RootViewModel::attachWindow(QObject* window)
{
    if (!m_desktop) return;
    // The callback may outlive the window, so it holds it weakly and does nothing once it is gone.
    // An object that isn't a QWindow gives null and has the same effect. Without a desktop set
    // beforehand, nothing is registered.
    m_desktop->setOpenMainWindow([window = QPointer<QWindow>(qobject_cast<QWindow*>(window))] {
        if (!window) return;
        window->show();
        window->raise();
        window->requestActivate();
    });
}

void RootViewModel::updateScreen()
{
    // Without a model the screen stays on progress.
    Screen screen = Screen::progress;
    if (m_model) {
        switch (m_model->phaseKind()) {
        case AppModel::PhaseKind::starting: screen = Screen::progress; break;
        case AppModel::PhaseKind::signedOut: screen = Screen::signIn; break;
        case AppModel::PhaseKind::unavailable: screen = Screen::unavailable; break;
        case AppModel::PhaseKind::signedIn:
            // Being signed in isn't enough for the main screen; without a current workspace the
            // user gets a screen of their own. `meChanged` brings this choice up again while the
            // phase stays the same.
            screen = m_model->currentWorkspace() ? Screen::main : Screen::noWorkspace;
            break;
        }
    }
    if (screen == m_screen)
        return;
    m_screen = screen;
    emit screenChanged();
}

void RootViewModel::followOutbox()
{
    // The account may have changed, so the previous account's outbox must stop triggering the
    // message.
    disconnect(m_outboxConnection);
    if (m_model && m_model->account())
        m_outboxConnection = connect(&m_model->account()->outbox(), &QuorvelKit::Outbox::pendingChanged, this,
                                     &RootViewModel::signOutMessageChanged);
    // Sent even without an account, since the count behind the message has then fallen to 0.
    emit signOutMessageChanged();
}

QString RootViewModel::screenName() const
{
    // The text is the enumerator's own name, so renaming one changes what readers of this string
    // get.
    return QString::fromLatin1(QMetaEnum::fromType<Screen>().valueToKey(int(m_screen)));
}

QString RootViewModel::signOutMessage() const
{
    const Account* account = m_model ? m_model->account() : nullptr;
    return signOutMessage(account ? account->outbox().pendingCount() : 0);
}

QString RootViewModel::signOutMessage(int unsent)
{
    // Only 1 takes the singular; 0 and 3 both use the plural text with the number filled in.
    if (unsent == 1)
        return tr("1 change hasn't reached the server yet. If you sign out now, it is lost.");
    return tr("%1 changes haven't reached the server yet. If you sign out now, they are lost.").arg(unsent);
}

void RootViewModel::start()
{
    // Under a test run the model isn't started from here.
    if (!m_model || isRunningTests(QProcessEnvironment::systemEnvironment()))
        return;
    runAction([model = m_model]() -> QCoro::Task<void> {
        if (model)
            co_await model->start();
    });
}

void RootViewModel::signOutAnyway()
{
    if (!m_model)
        return;
    runAction([model = m_model]() -> QCoro::Task<void> {
        if (model)
            co_await model->signOut();
    });
}

void RootViewModel::retry()
{
    // A retry while an action is running is dropped, so repeated presses don't start further
    // loads.
    if (!m_model || busy())
        return;
    runAction([model = m_model]() -> QCoro::Task<void> {
        if (model)
            co_await model->loadAccount();
    });
}

} // namespace Quorvel

#include "moc_RootViewModel.cpp"
