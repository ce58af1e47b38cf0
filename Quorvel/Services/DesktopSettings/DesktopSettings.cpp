/*
 * Keeps the desktop preferences in memory on top of a key-value store. The constructor reads them,
 * filling gaps with defaults, and the setters update the field, signal a real change and write the
 * value back. Changes to the agent logs or activity sources also raise a revision number and may
 * clear the activity cache. Construction itself writes too: the resolved activity sources each
 * time, and the quick-entry shortcut offer once. The login item stands apart, as its state is
 * asked for on demand and not kept in the store.
 */
#include "DesktopSettings.h"

#include "Support/UserDefaults.h"
#include "XdgLoginItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace Quorvel {

using QuorvelKit::AgentSource;
using QuorvelKit::ReminderSchedule;

namespace {

// These strings are the keys of saved data; after a rename the values already saved would read as
// absent.
const QString kBetaFeatures = QStringLiteral("betaFeatures");
const QString kUseAgentLogs = QStringLiteral("useAgentLogs");
const QString kNotifySwitches = QStringLiteral("notifySwitches");
const QString kNotifyDayReview = QStringLiteral("notifyDayReview");
const QString kShowAgentActivity = QStringLiteral("showAgentActivity");
const QString kShowMenuBarTimer = QStringLiteral("showMenuBarTimer");
const QString kDetectIdle = QStringLiteral("detectIdle");
const QString kIdleMinutes = QStringLiteral("idleMinutes");
const QString kRemindToTrack = QStringLiteral("remindToTrack");
const QString kReminders = QStringLiteral("reminders");
const QString kShortcuts = QStringLiteral("shortcuts");
const QString kQuickEntryOffered = QStringLiteral("quickEntryShortcutOffered");
// These two are only read, as a fallback for a source without its own "activity." key.
const QString kActivityClaude = QStringLiteral("activityClaude");
const QString kActivityCodex = QStringLiteral("activityCodex");

constexpr qint64 kDefaultIdleMinutes = 5;
// 24 hours of 60 minutes.
constexpr qint64 kMaxIdleMinutes = 1440;

QString sourceKey(AgentSource source) { return QStringLiteral("activity.") + QuorvelKit::AgentSources::name(source); }

// Used when the constructor is given no login item. The application object must exist by then, as
// the file path comes from it; a missing desktop file name or application name gets a fixed one.
std::shared_ptr<QuorvelPlatform::LoginItem> systemLoginItem()
{
    QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty()) appId = QStringLiteral("quorvel");
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Quorvel")
                                                                        : QCoreApplication::applicationName();
    return std::make_shared<QuorvelPlatform::XdgLoginItem>(appId, name, QCoreApplication::applicationFilePath());
}

// Assigns and tells whether the value changed.
template<class T>
bool assign(T& field, const T& value)
{
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

namespace ShortcutActions {

QString name(ShortcutAction action)
{
    // Without a default branch the compiler can warn when a new action has no name. The names are
    // stored in the shortcuts JSON, so changing one makes saved shortcuts unreadable.
    switch (action) {
    case ShortcutAction::quickEntry: return QStringLiteral("quickEntry");
    case ShortcutAction::toggleTimer: return QStringLiteral("toggleTimer");
    case ShortcutAction::newEntry: return QStringLiteral("newEntry");
    }
    return {};
}

std::optional<ShortcutAction> fromName(QStringView text)
{
    // Searches by name(), so the two directions cannot drift apart. The match is exact and
    // case-sensitive, and an action has to be in allCases to be found.
    for (ShortcutAction action : allCases)
        if (name(action) == text) return action;
    return std::nullopt;
}

QString label(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::quickEntry: return QStringLiteral("Quick entry");
    case ShortcutAction::toggleTimer: return QStringLiteral("Start or stop the timer");
    case ShortcutAction::newEntry: return QStringLiteral("New entry");
    }
    return {};
}

} // namespace ShortcutActions

// The defaults must not be null, while a null login item is replaced by the system's. No signals
// are sent from here.
DesktopSettings::DesktopSettings(std::shared_ptr<QuorvelKit::UserDefaults> defaults,
                                 std::function<void()> clearActivityCache,
                                 std::shared_ptr<QuorvelPlatform::LoginItem> loginItem, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_clearActivityCache(std::move(clearActivityCache)),
      m_loginItem(loginItem ? std::move(loginItem) : systemLoginItem())
{
    QuorvelKit::UserDefaults& store = *m_defaults;
    m_betaFeatures = store.lenientBool(kBetaFeatures);
    m_showAgentActivity = store.lenientBool(kShowAgentActivity);
    // Stands in while no choice about agent logs is stored: with beta features and agent activity
    // both on, the logs read as on and as decided; with either off, they read as off and
    // undecided.
    const bool fallback = store.lenientBool(kBetaFeatures) && store.lenientBool(kShowAgentActivity);
    m_useAgentLogs = store.boolValue(kUseAgentLogs).value_or(fallback);
    m_agentLogsDecided = store.contains(kUseAgentLogs) || fallback;
    m_notifySwitches = store.boolValue(kNotifySwitches).value_or(true);
    m_notifyDayReview = store.boolValue(kNotifyDayReview).value_or(true);

    // Has to follow m_useAgentLogs, which storedSourceChoice reads for copilot's default.
    for (AgentSource source : QuorvelKit::AgentSources::allCases)
        if (storedSourceChoice(source)) m_activitySources.insert(source);
    // Stores the resolved choices at once. Otherwise copilot's default would flip at a later
    // start, after the agent logs setting had changed.
    writeActivitySources();

    m_showMenuBarTimer = store.boolValue(kShowMenuBarTimer).value_or(true);
    m_detectIdle = store.boolValue(kDetectIdle).value_or(true);
    // Minutes outside a day read as absent: 0 or less would ask about time
    // away at once, and huge values overflow when taken as seconds.
    const std::optional<qint64> idle = store.integerValue(kIdleMinutes);
    // 1 and 1440 are kept; 0, 1441 and a missing value become 5.
    m_idleMinutes = idle && *idle >= 1 && *idle <= kMaxIdleMinutes ? *idle : kDefaultIdleMinutes;
    m_remindToTrack = store.lenientBool(kRemindToTrack);
    m_reminders = ReminderSchedule::fromStored(store.dataValue(kReminders));

    const std::optional<QByteArray> storedShortcuts = store.dataValue(kShortcuts);
    std::optional<Shortcuts> read = storedShortcuts ? shortcutsFromJson(*storedShortcuts) : std::nullopt;
    // Missing or unreadable data gives the whole default table. A stored empty list is valid and
    // stays empty, so removed shortcuts do not come back.
    m_shortcuts = read ? *read : defaultShortcuts();

    if (store.lenientBool(kQuickEntryOffered)) return;
    // Set before the checks below, so the offer is made once, whatever its outcome, and a shortcut
    // the user removes later is not added again.
    writeBool(kQuickEntryOffered, true);
    const KeyCombo quickEntry = defaultShortcuts().at(ShortcutAction::quickEntry);
    // A combination the user already has for quick entry stays.
    if (m_shortcuts.contains(ShortcutAction::quickEntry)) return;
    for (const auto& [action, combo] : m_shortcuts)
        if (combo == quickEntry) return;
    m_shortcuts[ShortcutAction::quickEntry] = quickEntry;
    saveShortcuts();
}

DesktopSettings::~DesktopSettings() = default;

const DesktopSettings::Shortcuts& DesktopSettings::defaultShortcuts()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // The combinations differ in their first number, so no two actions share one.
    static const Shortcuts table{
        {ShortcutAction::quickEntry, KeyCombo{40, 0x1C0000}},
        {ShortcutAction::toggleTimer, KeyCombo{1, 0x1C0000}},
        {ShortcutAction::newEntry, KeyCombo{45, 0x1C0000}},
    };
    return table;
}

QByteArray DesktopSettings::shortcutsJson(const Shortcuts& shortcuts)
{
    // A flat list in which names and combinations alternate: two shortcuts give four elements. An
    // action without a shortcut is left out.
    QJsonArray array;
    for (const auto& [action, combo] : shortcuts) {
        array.append(ShortcutActions::name(action));
        array.append(combo.toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// All or nothing: one unknown name or unreadable combination rejects the whole list, and the
// constructor then uses the defaults.
std::optional<DesktopSettings::Shortcuts> DesktopSettings::shortcutsFromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    const QJsonArray array = document.array();
    // Each name needs its combination; after this check i + 1 is always inside the array.
    if (array.size() % 2 != 0) return std::nullopt;
    Shortcuts shortcuts;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        if (!array.at(i).isString()) return std::nullopt;
        const std::optional<ShortcutAction> action = ShortcutActions::fromName(array.at(i).toString());
        const std::optional<KeyCombo> combo = KeyCombo::fromJson(array.at(i + 1));
        if (!action || !combo) return std::nullopt;
        // If a name occurs twice, the later combination wins.
        shortcuts[*action] = *combo;
    }
    return shortcuts;
}

bool DesktopSettings::storedSourceChoice(AgentSource source) const
{
    // The source's own key wins over the fallbacks below, also when it holds false.
    if (const auto stored = m_defaults->boolValue(sourceKey(source))) return *stored;
    switch (source) {
    case AgentSource::claude: return m_defaults->boolValue(kActivityClaude).value_or(true);
    case AgentSource::codex: return m_defaults->boolValue(kActivityCodex).value_or(true);
    // With nothing stored, copilot is on while agent logs are off, and off while they are on.
    case AgentSource::copilot: return !m_useAgentLogs;
    }
    return false;
}

QStringList DesktopSettings::activitySourceNames() const
{
    QStringList names;
    // The set is sorted, so the names come in the enum's order, not in the order the sources were
    // switched on.
    for (AgentSource source : m_activitySources) names.append(QuorvelKit::AgentSources::name(source));
    return names;
}

void DesktopSettings::writeBool(const QString& key, bool value) { m_defaults->setValue(key, value); }

void DesktopSettings::writeActivitySources()
{
    // Writes the sources that are off as well; a missing key would read as its default, which can
    // be on.
    for (AgentSource source : QuorvelKit::AgentSources::allCases)
        writeBool(sourceKey(source), m_activitySources.contains(source));
}

void DesktopSettings::clearActivityCacheIfUnused()
{
    // Call it after the fields have changed, as the check looks at the current state. The callback
    // may be empty.
    if (!agentActivityInUse() && m_clearActivityCache) m_clearActivityCache();
}

void DesktopSettings::setBetaFeatures(bool value)
{
    // The signal goes out before the store is written, so a handler should read the property and
    // not the store.
    if (assign(m_betaFeatures, value)) emit betaFeaturesChanged();
    // Written even when nothing changed, which turns a value held only by default into a stored
    // one.
    writeBool(kBetaFeatures, value);
}

void DesktopSettings::setUseAgentLogs(bool value)
{
    if (assign(m_useAgentLogs, value)) {
        emit useAgentLogsChanged();
        // Raised before its signal, so handlers already read the new number.
        ++m_activityRevision;
        emit activityRevisionChanged();
    }
    writeBool(kUseAgentLogs, value);
    // Any call counts as a decision: choosing off while the logs are already off changes no value,
    // but still marks the question as decided.
    if (assign(m_agentLogsDecided, true)) emit agentLogsDecidedChanged();
    clearActivityCacheIfUnused();
}

void DesktopSettings::setNotifySwitches(bool value)
{
    if (assign(m_notifySwitches, value)) emit notifySwitchesChanged();
    writeBool(kNotifySwitches, value);
}

void DesktopSettings::setNotifyDayReview(bool value)
{
    if (assign(m_notifyDayReview, value)) emit notifyDayReviewChanged();
    writeBool(kNotifyDayReview, value);
}

void DesktopSettings::setShowAgentActivity(bool value)
{
    if (assign(m_showAgentActivity, value)) emit showAgentActivityChanged();
    writeBool(kShowAgentActivity, value);
}

void DesktopSettings::setActivitySources(std::set<AgentSource> sources)
{
    // An unchanged set needs no write, because the constructor has already stored every source.
    if (!assign(m_activitySources, sources)) return;
    emit activitySourcesChanged();
    ++m_activityRevision;
    emit activityRevisionChanged();
    writeActivitySources();
    clearActivityCacheIfUnused();
}

void DesktopSettings::setActivitySource(AgentSource source, bool on)
{
    // Changes a copy; edited in place, the field would equal the new set and setActivitySources
    // would return without signalling or saving.
    std::set<AgentSource> sources = m_activitySources;
    if (on)
        sources.insert(source);
    else
        sources.erase(source);
    setActivitySources(std::move(sources));
}

void DesktopSettings::setActivitySource(const QString& source, bool on)
{
    // A name that matches no source is ignored.
    if (const auto named = QuorvelKit::AgentSources::fromName(source)) setActivitySource(*named, on);
}

bool DesktopSettings::hasActivitySource(const QString& source) const
{
    const auto named = QuorvelKit::AgentSources::fromName(source);
    // An unknown name reads as off.
    return named && m_activitySources.contains(*named);
}

void DesktopSettings::setShowMenuBarTimer(bool value)
{
    if (assign(m_showMenuBarTimer, value)) emit showMenuBarTimerChanged();
    writeBool(kShowMenuBarTimer, value);
}

void DesktopSettings::setDetectIdle(bool value)
{
    if (assign(m_detectIdle, value)) emit detectIdleChanged();
    writeBool(kDetectIdle, value);
}

void DesktopSettings::setIdleMinutes(qint64 value)
{
    if (assign(m_idleMinutes, value)) emit idleMinutesChanged();
    m_defaults->setValue(kIdleMinutes, QVariant::fromValue<qlonglong>(value));
}

void DesktopSettings::setRemindToTrack(bool value)
{
    if (assign(m_remindToTrack, value)) emit remindToTrackChanged();
    writeBool(kRemindToTrack, value);
}

void DesktopSettings::setReminders(ReminderSchedule value)
{
    if (assign(m_reminders, value)) emit remindersChanged();
    saveReminders();
}

void DesktopSettings::setShortcuts(Shortcuts value)
{
    if (assign(m_shortcuts, value)) emit shortcutsChanged();
    saveShortcuts();
}

void DesktopSettings::setShortcut(ShortcutAction action, std::optional<KeyCombo> combo)
{
    // Works on a copy so that setShortcuts can see the difference. No combination removes the
    // action, and its absence from the saved list keeps it removed at the next start.
    Shortcuts shortcuts = m_shortcuts;
    if (combo)
        shortcuts[action] = *combo;
    else
        shortcuts.erase(action);
    setShortcuts(std::move(shortcuts));
}

void DesktopSettings::saveShortcuts() { m_defaults->setValue(kShortcuts, shortcutsJson(m_shortcuts)); }

void DesktopSettings::saveReminders() { m_defaults->setValue(kReminders, m_reminders.toStored()); }

void DesktopSettings::setLaunchAtLogin(bool enabled)
{
    // A returned text means the change failed.
    if (const std::optional<QString> error = m_loginItem->setEnabled(enabled)) {
        if (assign(m_loginItemError, error)) emit loginItemErrorChanged();
    }
    // Raised after a failure too, so that whatever shows the state asks again and returns to the
    // real one.
    ++m_loginItemRevision;
    emit loginItemRevisionChanged();
}

// Asked of the login item on each call; loginItemRevision tells when to ask again.
bool DesktopSettings::launchesAtLogin() const { return m_loginItem->status(); }

bool DesktopSettings::loginItemRequiresApproval() const { return m_loginItem->requiresApproval(); }

} // namespace Quorvel

#include "moc_DesktopSettings.cpp"
