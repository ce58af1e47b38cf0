#include "MenuCommands.h"

#include "Calendar/CalendarViewModel.h"
#include "Entries/EntryDetails.h"
#include "Kit/CommandKeyText.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/Updates/Updates.h"
#include "Workspace/Tracker.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace Quorvel {

namespace {

// The platform's key for a standard action, or `otherwise` where the
// platform has none (a bare X11 session has no key for settings).
QString standardShortcut(QKeySequence::StandardKey key, const QString& otherwise = {})
{
    // The platform's keys come from its theme, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return otherwise;
    const QString platform = QKeySequence::keyBindings(key).value(0).toString(QKeySequence::PortableText);
    return platform.isEmpty() ? otherwise : platform;
}

} // namespace

MenuCommands::MenuCommands(QObject* parent)
    : ActionModel(parent)
{
}

MenuCommands::~MenuCommands()
{
    m_connections.reset();
    m_trackerConnections.reset();
}

void MenuCommands::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    rewire();
}

void MenuCommands::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    rewire();
}

void MenuCommands::setUpdates(Updates* updates)
{
    if (m_updates == updates) return;
    m_updates = updates;
    rewire();
}

void MenuCommands::rewire()
{
    m_connections.reset();
    const auto changed = [this] { bump(); };
    if (m_model) {
        m_connections.track(m_model, &AppModel::phaseChanged, this, changed);
        m_connections.track(m_model, &AppModel::trackerChanged, this, [this] {
            followTracker();
            bump();
        });
    }
    if (m_desktop) {
        m_connections.track(m_desktop, &Desktop::betaFeaturesOnChanged, this, changed);
        DesktopSettings* settings = m_desktop->settings();
        m_connections.track(settings, &DesktopSettings::betaFeaturesChanged, this, changed);
        m_connections.track(settings, &DesktopSettings::showAgentActivityChanged, this, changed);
        m_connections.track(settings, &DesktopSettings::useAgentLogsChanged, this, changed);
        m_connections.track(settings, &DesktopSettings::shortcutsChanged, this, changed);
    }
    if (m_updates) m_connections.track(m_updates, &Updates::canCheckChanged, this, changed);
    followTracker();
    emit inputsChanged();
    bump();
}

void MenuCommands::followTracker()
{
    m_trackerConnections.reset();
    QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr;
    if (!tracker) return;
    const auto changed = [this] { bump(); };
    m_trackerConnections.track(tracker, &QuorvelKit::Tracker::serverRunningChanged, this, changed);
    m_trackerConnections.track(tracker, &QuorvelKit::Tracker::visibleChanged, this, changed);
}

void MenuCommands::bump()
{
    // Every change of the tracker's entries comes here; the menus hear of
    // one only when an item changed, since each item reads every one.
    std::vector<Item> items;
    for (int command = int(Command::CheckForUpdates); command < int(Command::TimerSection); ++command)
        items.push_back(item(Command(command)));
    for (int command : sectionCommands()) items.push_back(item(Command(command)));
    if (m_revision > 0 && items == m_items) return;
    m_items = std::move(items);
    ++m_revision;
    emit revisionChanged();
}

bool MenuCommands::hasTracker() const { return m_model && m_model->tracker(); }

bool MenuCommands::hasRunningEntry() const { return hasTracker() && m_model->tracker()->running().has_value(); }

QString MenuCommands::agentActivityTitle(bool betaFeaturesOn, bool showAgentActivity, bool useAgentLogs)
{
    return betaFeaturesOn && showAgentActivity && useAgentLogs ? tr("Hide Agent Activity") : tr("Show Agent Activity");
}

MenuCommands::Command MenuCommands::sectionCommand(AppSection section)
{
    return Command(int(Command::TimerSection) + section.place() - 1);
}

std::optional<AppSection> MenuCommands::sectionOf(Command command)
{
    const qsizetype index = qsizetype(command) - qsizetype(Command::TimerSection);
    const QList<AppSection>& sections = AppSection::allCases();
    if (index < 0 || index >= sections.size()) return std::nullopt;
    return sections[index];
}

QList<int> MenuCommands::sectionCommands()
{
    QList<int> commands;
    for (AppSection section : AppSection::allCases()) commands.append(int(sectionCommand(section)));
    return commands;
}

QString MenuCommands::itemName(Command command)
{
    const std::optional<AppSection> section = sectionOf(command);
    return section ? section->rawValue() + QStringLiteral("Section") : QString();
}

MenuCommands::Item MenuCommands::item(Command command) const
{
    const bool tracker = hasTracker();
    if (const std::optional<AppSection> section = sectionOf(command))
        return {true, tracker, section->title(), section->shortcut()};
    switch (command) {
    case Command::CheckForUpdates: {
        const bool available = m_updates && m_updates->isAvailable();
        return {available, available && m_updates->canCheck(), tr("Check for Updates…"), {}};
    }
    case Command::Settings: return {true, true, tr("Settings…"), standardShortcut(QKeySequence::Preferences, QStringLiteral("Ctrl+,"))};
    case Command::SignOut: {
        const auto phase = m_model ? m_model->phaseKind() : AppModel::PhaseKind::starting;
        return {phase == AppModel::PhaseKind::signedIn || phase == AppModel::PhaseKind::unavailable, true,
                tr("Sign Out"), {}};
    }
    case Command::Quit: return {true, true, tr("Quit"), standardShortcut(QKeySequence::Quit)};
    case Command::QuickEntry: {
        QString keys;
        if (const DesktopSettings* settings = m_desktop ? m_desktop->settings() : nullptr) {
            const auto found = settings->shortcuts().find(ShortcutAction::quickEntry);
            if (found != settings->shortcuts().end()) keys = found->second.display();
        }
        return {true, tracker, tr("Quick Entry…"), {}, keys};
    }
    case Command::NewEntry: return {true, tracker, tr("New Entry"), QStringLiteral("Ctrl+N")};
    case Command::ToggleTimer:
        if (hasRunningEntry()) return {true, true, tr("Stop Timer"), QStringLiteral("Ctrl+S")};
        return {true, tracker, tr("Start Timer"), QStringLiteral("Ctrl+S")};
    case Command::ContinueLastEntry: return {true, tracker, tr("Continue Last Entry"), QStringLiteral("Ctrl+Shift+O")};
    case Command::Refresh: return {true, tracker, tr("Refresh"), QStringLiteral("Ctrl+R")};
    case Command::AgentActivity: {
        const bool beta = m_desktop && m_desktop->betaFeaturesOn();
        const DesktopSettings* settings = m_desktop ? m_desktop->settings() : nullptr;
        return {beta, tracker,
                agentActivityTitle(beta, settings && settings->showAgentActivity(), settings && settings->useAgentLogs()),
                CalendarViewModel::activityShortcut};
    }
    default: return {};
    }
}

QString MenuCommands::shortcutText(Command command) const
{
    const Item it = item(command);
    if (!it.shownKeys.isEmpty()) return it.shownKeys;
    return nativeShortcutText(it.shortcut);
}

void MenuCommands::later(std::function<QCoro::Task<void>()> work, QString fallback)
{
    QTimer::singleShot(0, this, [this, work = std::move(work), fallback = std::move(fallback)] {
        runAction(work, m_model ? m_model->notices() : nullptr, fallback);
    });
}

void MenuCommands::trigger(Command command)
{
    const Item it = item(command);
    if (!it.present || !it.enabled) return;
    QPointer<AppModel> model = m_model;
    if (const std::optional<AppSection> section = sectionOf(command)) {
        if (model) model->setSection(*section);
        return;
    }
    switch (command) {
    case Command::CheckForUpdates:
        if (m_updates) m_updates->checkForUpdates();
        return;
    case Command::Settings: emit settingsRequested(); return;
    case Command::SignOut:
        if (model) model->requestSignOut();
        return;
    case Command::Quit: emit quitRequested(); return;
    case Command::QuickEntry:
        if (m_desktop) m_desktop->quickEntry().show();
        return;
    case Command::NewEntry:
        if (!model) return;
        model->setSection(AppSection::timer);
        model->setWantsDescriptionFocus(true);
        return;
    case Command::ToggleTimer:
        if (hasRunningEntry()) {
            const QuorvelAPI::Instant at = model->now();
            later(
                [model, at]() -> QCoro::Task<void> {
                    if (model) co_await model->stopTimer(at);
                },
                tr("Couldn't stop the timer."));
        } else {
            // The menu has no details to give: the entry starts without any.
            later(
                [model]() -> QCoro::Task<void> {
                    if (model) co_await model->startTimer(QuorvelKit::EntryDetails{});
                },
                tr("Couldn't start the timer."));
        }
        return;
    case Command::ContinueLastEntry:
        later(
            [model]() -> QCoro::Task<void> {
                if (model) co_await model->continueLastEntry();
            },
            tr("Couldn't start the timer."));
        return;
    case Command::Refresh:
        // What the desktop loop does on its own: a failure goes to the log.
        QTimer::singleShot(0, this, [model] {
            runInBackground("Refreshing from the menu", [model]() -> QCoro::Task<void> {
                if (model) co_await model->refreshNow();
            });
        });
        return;
    case Command::AgentActivity:
        if (m_desktop) m_desktop->toggleAgentActivity();
        return;
    default: return;
    }
}

} // namespace Quorvel

#include "moc_MenuCommands.cpp"
