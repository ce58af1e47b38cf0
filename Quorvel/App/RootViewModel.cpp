#include "App/RootViewModel.h"

#include "Kit/BringForward.h"
#include "Services/AppModel/Account.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Store/Outbox.h"

#include <QMetaEnum>
#include <QProcessEnvironment>
#include <QWindow>

#include <qcoro/qcorotask.h>

namespace Quorvel {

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
    disconnect(m_outboxConnection);
    disconnect(m_outboxLoadConnection);
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::phaseChanged, this, &RootViewModel::updateScreen);
        connect(m_model, &AppModel::meChanged, this, &RootViewModel::updateScreen);
        connect(m_model, &AppModel::accountChanged, this, &RootViewModel::followOutbox);
    }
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
    m_desktop->setOpenMainWindow(
        [window = QPointer<QWindow>(qobject_cast<QWindow*>(window))] { bringForward(window.data()); });
}

void RootViewModel::updateScreen()
{
    Screen screen = Screen::progress;
    if (m_model) {
        switch (m_model->phaseKind()) {
        case AppModel::PhaseKind::starting: screen = Screen::progress; break;
        case AppModel::PhaseKind::signedOut: screen = Screen::signIn; break;
        case AppModel::PhaseKind::unavailable: screen = Screen::unavailable; break;
        case AppModel::PhaseKind::signedIn:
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
    disconnect(m_outboxConnection);
    disconnect(m_outboxLoadConnection);
    if (m_model && m_model->account()) {
        QuorvelKit::Outbox* outbox = &m_model->account()->outbox();
        m_outboxConnection =
            connect(outbox, &QuorvelKit::Outbox::pendingChanged, this, &RootViewModel::signOutMessageChanged);
        m_outboxLoadConnection =
            connect(outbox, &QuorvelKit::Outbox::loadFailedChanged, this, &RootViewModel::signOutMessageChanged);
    }
    emit signOutMessageChanged();
}

QString RootViewModel::screenName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Screen>().valueToKey(int(m_screen)));
}

QString RootViewModel::signOutMessage() const
{
    const Account* account = m_model ? m_model->account() : nullptr;
    if (!account) return signOutMessage(0);
    // An outbox that could not read its table may hold more than it shows.
    if (account->outbox().loadFailed()) return signOutMessage(std::nullopt);
    return signOutMessage(account->outbox().pendingCount());
}

QString RootViewModel::signOutMessage(std::optional<int> unsent)
{
    if (!unsent)
        return tr("Some changes may not have reached the server yet. If you sign out now, they are lost.");
    if (*unsent == 0) return tr("Every change has reached the server. Signing out now loses nothing.");
    if (*unsent == 1)
        return tr("1 change hasn't reached the server yet. If you sign out now, it is lost.");
    return tr("%1 changes haven't reached the server yet. If you sign out now, they are lost.").arg(*unsent);
}

void RootViewModel::start()
{
    if (!m_model || m_testHost)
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
    if (!m_model || busy())
        return;
    // "Try Again" asks a keyring whose unlock was refused once more.
    m_model->askKeyringAgain();
    runAction([model = m_model]() -> QCoro::Task<void> {
        if (model)
            co_await model->loadAccount();
    });
}

} // namespace Quorvel

#include "moc_RootViewModel.cpp"
