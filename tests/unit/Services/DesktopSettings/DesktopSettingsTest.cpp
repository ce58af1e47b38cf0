// The desktop settings: what construction reads from a store (and writes on a
// first start), what each assignment writes and tells, and that the stored
// values keep their kinds in the settings file.
#include "Services/DesktopSettings/DesktopSettings.h"

#include "LoginItem.h"
#include "Support/UserDefaults.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace DesktopSettingsTests {

using namespace Quorvel;
using QuorvelKit::AgentSource;
using QuorvelKit::SettingsUserDefaults;

namespace {

// A flat array in which action names and combinations alternate; 1835008 is the 0x1C0000 written
// in the expectations below. Some tests compare these exact bytes with what is written back, so
// the order of actions and members and the lack of spaces matter.
const QByteArray kTwoShortcuts =
    R"(["quickEntry",{"keyCode":40,"modifiers":1835008},"toggleTimer",{"keyCode":1,"modifiers":1835008}])";

// A settings file in a temporary folder, reopened as a new process would.
class DesktopSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Gives a new store object on the same file each time, so a test must sync() the earlier store
    // before it opens another to read what was written.
    std::shared_ptr<SettingsUserDefaults> store() { return std::make_shared<SettingsUserDefaults>(path()); }
    QString path() const { return m_dir.filePath(QStringLiteral("defaults.json")); }

    // A store holding `values`, written to the file and read back fresh.
    std::shared_ptr<SettingsUserDefaults> storeWith(const QVariantMap& values)
    {
        {
            // The writer is synced and gone before store() opens the file. Keys already in the
            // file stay, which is why the tests that loop over cases remove it first.
            SettingsUserDefaults writer(path());
            for (auto it = values.begin(); it != values.end(); ++it) writer.setValue(it.key(), it.value());
            writer.sync();
        }
        return store();
    }

    // The clear callback captures the fixture, so the settings must not outlive it.
    std::unique_ptr<DesktopSettings> settings(std::shared_ptr<SettingsUserDefaults> defaults)
    {
        return std::make_unique<DesktopSettings>(std::move(defaults), [this] { ++cleared; }, loginItem);
    }

    int cleared = 0;
    std::shared_ptr<QuorvelPlatform::MemoryLoginItem> loginItem = std::make_shared<QuorvelPlatform::MemoryLoginItem>();

private:
    QTemporaryDir m_dir;
};

TEST_F(DesktopSettingsTest, AFreshStoreGivesTheDefaultsAndWritesTheFirstStartKeys)
{
    const auto defaults = store();
    const auto s = settings(defaults);
    EXPECT_FALSE(s->betaFeatures());
    EXPECT_FALSE(s->useAgentLogs());
    EXPECT_FALSE(s->agentLogsDecided());
    EXPECT_FALSE(s->showAgentActivity());
    EXPECT_FALSE(s->remindToTrack());
    EXPECT_TRUE(s->notifySwitches());
    EXPECT_TRUE(s->notifyDayReview());
    EXPECT_TRUE(s->showMenuBarTimer());
    EXPECT_TRUE(s->detectIdle());
    EXPECT_EQ(s->idleMinutes(), 5);
    EXPECT_EQ(s->reminders(), QuorvelKit::ReminderSchedule::defaults());
    EXPECT_EQ(s->activitySources(), (std::set{AgentSource::claude, AgentSource::codex, AgentSource::copilot}));
    EXPECT_EQ(s->shortcuts(), DesktopSettings::defaultShortcuts());
    EXPECT_EQ(s->activityRevision(), 0);
    EXPECT_EQ(s->loginItemRevision(), 0);
    EXPECT_FALSE(s->loginItemError());

    defaults->sync();
    const auto reread = store();
    for (const char* key : {"activity.claude", "activity.codex", "activity.copilot", "quickEntryShortcutOffered"})
        EXPECT_EQ(reread->boolValue(QString::fromLatin1(key)), true) << key;
    EXPECT_FALSE(reread->contains(QStringLiteral("shortcuts")));
    // A stored useAgentLogs counts as a decision, so writing its default here would make
    // agentLogsDecided() true at the next start.
    EXPECT_FALSE(reread->contains(QStringLiteral("useAgentLogs")));
}

// What construction makes of stored agent-log keys.
TEST_F(DesktopSettingsTest, AgentLogChoicesFromEarlierStores)
{
    struct Case {
        const char* name;
        QVariantMap stored;
        bool useAgentLogs;
        bool decided;
        std::set<AgentSource> sources;
        // What the store holds under activity.copilot after construction; no row stores that key
        // itself.
        std::optional<bool> copilotWritten;
    };
    const std::set<AgentSource> all{AgentSource::claude, AgentSource::codex, AgentSource::copilot};
    // Without a Boolean useAgentLogs, betaFeatures and showAgentActivity together turn the logs
    // on; beta alone doesn't. Where the logs end up on, the missing copilot key is written as off,
    // otherwise as on. activity.codex beats the earlier activityCodex, which is used when the new
    // key is missing. A useAgentLogs stored as text isn't read as a value, yet its presence still
    // makes the choice decided.
    const Case cases[] = {
        {"earlier beta with agent activity", {{"betaFeatures", true}, {"showAgentActivity", true}}, true, true,
         {AgentSource::claude, AgentSource::codex}, false},
        {"only beta", {{"betaFeatures", true}}, false, false, all, true},
        {"agent logs on, no copilot key", {{"useAgentLogs", true}}, true, true,
         {AgentSource::claude, AgentSource::codex}, false},
        {"agent logs off", {{"useAgentLogs", false}}, false, true, all, true},
        {"codex off in the earlier key", {{"activityCodex", false}}, false, false,
         {AgentSource::claude, AgentSource::copilot}, true},
        {"the new key wins", {{"activityCodex", false}, {"activity.codex", true}, {"activity.claude", false}}, false,
         false, {AgentSource::codex, AgentSource::copilot}, true},
        {"agent logs as text: the fallback, but decided",
         {{"useAgentLogs", QStringLiteral("true")}, {"betaFeatures", 1}, {"showAgentActivity", QStringLiteral("yes")}},
         true, true, {AgentSource::claude, AgentSource::codex}, false},
        {"agent logs as text without the fallback", {{"useAgentLogs", QStringLiteral("true")}}, false, true, all, true},
        {"a source key of another kind", {{"activity.claude", 0}}, false, false, all, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty file: a useAgentLogs left by one row would decide the next. The
        // previous row's settings and store are already destroyed at this point.
        QFile::remove(path());
        const auto defaults = storeWith(c.stored);
        const auto s = settings(defaults);
        EXPECT_EQ(s->useAgentLogs(), c.useAgentLogs);
        EXPECT_EQ(s->agentLogsDecided(), c.decided);
        EXPECT_EQ(s->activitySources(), c.sources);
        EXPECT_EQ(defaults->boolValue(QStringLiteral("activity.copilot")), c.copilotWritten);
    }
}

// The lenient Boolean reading of "betaFeatures".
TEST_F(DesktopSettingsTest, BetaFeaturesReadLeniently)
{
    // In these rows text is true when a y, a t or a nonzero digit follows any leading spaces, sign
    // and zeros: "  -007" gets to the 7, "000" to nothing. Numbers are true unless zero, and bytes
    // are false even when they spell 1.
    const std::pair<QVariant, bool> cases[] = {
        {QStringLiteral(" +0yes"), true}, {QStringLiteral("1"), true}, {QStringLiteral("no"), false},
        {2, true},  {0, false}, {QStringLiteral("  -007"), true}, {QStringLiteral("true"), true},
        {QStringLiteral("000"), false}, {QByteArray("1"), false}, {1.5, true},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        QFile::remove(path());
        EXPECT_EQ(settings(storeWith({{"betaFeatures", value}}))->betaFeatures(), expected);
    }
}

TEST_F(DesktopSettingsTest, IdleMinutesOutsideADayReadAsAbsent)
{
    // Only integers from 1 to 1440, the minutes of a day, are taken; 0 and 1441 fall just outside
    // and give the default 5. The kind counts too: 12 is kept, but 12.0 and true give 5.
    const std::pair<QVariant, qint64> cases[] = {
        {QStringLiteral("5"), 5}, {0, 5},        {-3, 5},   {qlonglong(1'000'000'000'000'000), 5},
        {1441, 5},                {1, 1},        {1440, 1440}, {12, 12},  {12.0, 5},  {true, 5},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        QFile::remove(path());
        EXPECT_EQ(settings(storeWith({{"idleMinutes", value}}))->idleMinutes(), expected);
    }
}

TEST_F(DesktopSettingsTest, StoredValuesOfOtherKindsGiveTheDefaults)
{
    // Only showMenuBarTimer holds a real Boolean, so it alone of the switches that default to on
    // is turned off. remindToTrack is read leniently, which makes YES true, and reminders given as
    // text leave the default schedule.
    const auto s = settings(storeWith({{"notifySwitches", QStringLiteral("false")},
                                       {"notifyDayReview", 0},
                                       {"showMenuBarTimer", false},
                                       {"detectIdle", QByteArray("0")},
                                       {"remindToTrack", QStringLiteral("YES")},
                                       {"reminders", QStringLiteral(R"({"days":[1],"from":1,"to":2,"everyMinutes":3})")}}));
    EXPECT_TRUE(s->notifySwitches());
    EXPECT_TRUE(s->notifyDayReview());
    EXPECT_FALSE(s->showMenuBarTimer());
    EXPECT_TRUE(s->detectIdle());
    EXPECT_TRUE(s->remindToTrack());
    EXPECT_EQ(s->reminders(), QuorvelKit::ReminderSchedule::defaults());
}

TEST_F(DesktopSettingsTest, StoredShortcutsReadWholeOrNotAtAll)
{
    const auto combo = [](qint64 code) { return KeyCombo{code, 0x1C0000}; };
    struct Case {
        const char* name;
        QByteArray json;
        DesktopSettings::Shortcuts expected;
    };
    const DesktopSettings::Shortcuts builtIn = DesktopSettings::defaultShortcuts();
    // One bad pair discards the whole value, the good quickEntry pair included, and the built-in
    // set is used. An empty array is valid and means no shortcuts. In the second row the later
    // newEntry pair replaces key code 3 with 4, and its modifiers 2031871 (0x1F00FF) come out as
    // 0x1E0000: surplus bits are dropped rather than refused. The key code 4294967296 is 2^32, one
    // past what 32 bits hold.
    const Case cases[] = {
        {"two pairs", kTwoShortcuts, {{ShortcutAction::quickEntry, combo(40)}, {ShortcutAction::toggleTimer, combo(1)}}},
        {"any order, the later pair wins",
         R"(["newEntry",{"keyCode":3,"modifiers":262144},"quickEntry",{"keyCode":9,"modifiers":1835008},)"
         R"("newEntry",{"keyCode":4,"modifiers":2031871}])",
         {{ShortcutAction::quickEntry, combo(9)}, {ShortcutAction::newEntry, KeyCombo{4, 0x1E0000}}}},
        {"empty", "[]", {}},
        {"an unknown action", R"(["quickEntry",{"keyCode":40,"modifiers":1835008},"openPalette",{"keyCode":1,"modifiers":1835008}])", builtIn},
        {"odd length", R"(["quickEntry",{"keyCode":40,"modifiers":1835008},"toggleTimer"])", builtIn},
        {"modifiers as text", R"(["quickEntry",{"keyCode":40,"modifiers":"1835008"}])", builtIn},
        {"a missing key code", R"(["quickEntry",{"modifiers":1835008}])", builtIn},
        {"a key code beyond 32 bits", R"(["quickEntry",{"keyCode":4294967296,"modifiers":1835008}])", builtIn},
        {"a negative key code", R"(["quickEntry",{"keyCode":-1,"modifiers":1835008}])", builtIn},
        {"an object", R"({"quickEntry":{"keyCode":40,"modifiers":1835008}})", builtIn},
        {"not JSON", "quickEntry", builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        // The marker is set: what was read is what is used.
        const auto s = settings(storeWith({{"shortcuts", c.json}, {"quickEntryShortcutOffered", true}}));
        // Without the marker set above, the empty row would fail: construction would add
        // quickEntry, as its combination is free.
        EXPECT_EQ(s->shortcuts(), c.expected);
    }
    EXPECT_EQ(DesktopSettings::shortcutsJson(*DesktopSettings::shortcutsFromJson(kTwoShortcuts)), kTwoShortcuts);
}

TEST_F(DesktopSettingsTest, QuickEntryShortcutIsOfferedOnceAndOnlyWhereFree)
{
    const QByteArray held = R"(["toggleTimer",{"keyCode":40,"modifiers":1835008}])";
    {
        // Nothing is added and the stored bytes stay as they were, but the marker is still set, so
        // the offer isn't repeated if the combination becomes free later.
        SCOPED_TRACE("the built-in combination is taken by another action");
        const auto defaults = storeWith({{"shortcuts", held}});
        const auto s = settings(defaults);
        EXPECT_FALSE(s->shortcuts().contains(ShortcutAction::quickEntry));
        EXPECT_EQ(defaults->dataValue(QStringLiteral("shortcuts")), held);
        EXPECT_EQ(defaults->boolValue(QStringLiteral("quickEntryShortcutOffered")), true);
    }
    // A marker left in the file by the first block would suppress the offer the second block
    // expects.
    QFile::remove(path());
    {
        SCOPED_TRACE("free: added and written once");
        const QByteArray other = R"(["newEntry",{"keyCode":45,"modifiers":1835008}])";
        const auto defaults = storeWith({{"shortcuts", other}});
        const auto s = settings(defaults);
        EXPECT_EQ(s->shortcuts().at(ShortcutAction::quickEntry), (KeyCombo{40, 0x1C0000}));
        // The whole set is written again, in action order rather than in the order read:
        // quickEntry comes before the newEntry that was stored first.
        EXPECT_EQ(defaults->dataValue(QStringLiteral("shortcuts")),
                  QByteArray(R"(["quickEntry",{"keyCode":40,"modifiers":1835008},"newEntry",{"keyCode":45,"modifiers":1835008}])"));
        // The user removes it: it stays removed.
        s->setShortcut(ShortcutAction::quickEntry, std::nullopt);
        defaults->sync();
        // A new store and new settings stand for the next start. The combination is free again, so
        // only the stored marker keeps quickEntry from coming back.
        EXPECT_FALSE(settings(store())->shortcuts().contains(ShortcutAction::quickEntry));
    }
}

// Three effects go by different rules: the key is written and the choice marked decided even when
// the value is the same, the revision and useAgentLogsChanged follow real changes, and the clear
// callback runs when the assigned value is false. Over false, true, false the revision goes 0, 1,
// 2 and cleared 1, 1, 2.
TEST_F(DesktopSettingsTest, UseAgentLogsWritesAndClearsOnEveryAssignment)
{
    const auto defaults = store();
    const auto s = settings(defaults);
    QSignalSpy revision(s.get(), &DesktopSettings::activityRevisionChanged);
    QSignalSpy changed(s.get(), &DesktopSettings::useAgentLogsChanged);
    QSignalSpy decided(s.get(), &DesktopSettings::agentLogsDecidedChanged);

    s->setUseAgentLogs(false); // its own value
    EXPECT_EQ(s->activityRevision(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(s->agentLogsDecided());
    EXPECT_EQ(decided.count(), 1);
    EXPECT_EQ(defaults->boolValue(QStringLiteral("useAgentLogs")), false);
    EXPECT_EQ(cleared, 1); // not in use: cleared again

    s->setUseAgentLogs(true);
    EXPECT_EQ(s->activityRevision(), 1);
    EXPECT_EQ(revision.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cleared, 1);
    s->setUseAgentLogs(false);
    EXPECT_EQ(s->activityRevision(), 2);
    EXPECT_EQ(cleared, 2);
}

TEST_F(DesktopSettingsTest, ActivitySourcesChangeOnlyOnARealChange)
{
    const auto defaults = storeWith({{"useAgentLogs", true}, {"activity.copilot", true}});
    const auto s = settings(defaults);
    QSignalSpy changed(s.get(), &DesktopSettings::activitySourcesChanged);
    // Construction has written this key; taking it out behind the settings' back makes an unwanted
    // write visible, because the key would be there again.
    defaults->remove(QStringLiteral("activity.claude"));

    s->setActivitySources(s->activitySources());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(s->activityRevision(), 0);
    EXPECT_FALSE(defaults->contains(QStringLiteral("activity.claude"))); // nothing written
    EXPECT_EQ(cleared, 0);

    // Turns codex off, the first change; the next line's is the second. Nothing is cleared while
    // copilot is still on.
    s->setActivitySources({AgentSource::claude, AgentSource::copilot});
    s->setActivitySource(AgentSource::claude, false); // one of two off
    EXPECT_EQ(s->activityRevision(), 2);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(defaults->boolValue(QStringLiteral("activity.claude")), false);
    EXPECT_EQ(defaults->boolValue(QStringLiteral("activity.codex")), false);
    EXPECT_EQ(defaults->boolValue(QStringLiteral("activity.copilot")), true);

    // With no source left the agent logs aren't in use, so the callback runs although useAgentLogs
    // is still true.
    s->setActivitySource(QStringLiteral("copilot"), false); // the last one
    EXPECT_EQ(s->activityRevision(), 3);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(s->activitySources().empty());
    s->setActivitySource(QStringLiteral("cursor"), true); // no such agent
    EXPECT_EQ(s->activityRevision(), 3);
}

TEST_F(DesktopSettingsTest, LoginItemAttemptsRaiseTheRevisionAndKeepTheLastError)
{
    const auto s = settings(store());
    QSignalSpy error(s.get(), &DesktopSettings::loginItemErrorChanged);
    loginItem->failure = QStringLiteral("Couldn't write the autostart entry.");
    s->setLaunchAtLogin(true);
    // The revision counts attempts, failed ones included, so it rises here although the login item
    // stays off.
    EXPECT_EQ(s->loginItemRevision(), 1);
    EXPECT_EQ(s->loginItemError(), QStringLiteral("Couldn't write the autostart entry."));
    EXPECT_FALSE(s->launchesAtLogin());

    loginItem->failure.reset();
    s->setLaunchAtLogin(true);
    EXPECT_EQ(s->loginItemRevision(), 2);
    // A success doesn't clear the error, so the text alone doesn't tell whether the latest attempt
    // worked; launchesAtLogin() does.
    EXPECT_EQ(s->loginItemError(), QStringLiteral("Couldn't write the autostart entry."));
    EXPECT_EQ(error.count(), 1);
    EXPECT_TRUE(s->launchesAtLogin());
}

TEST_F(DesktopSettingsTest, AssignmentsWriteThroughWithTheirKinds)
{
    const auto defaults = store();
    const auto s = settings(defaults);
    QSignalSpy idle(s.get(), &DesktopSettings::idleMinutesChanged);
    s->setIdleMinutes(5);
    EXPECT_EQ(idle.count(), 0);
    s->setIdleMinutes(12);
    s->setNotifySwitches(false);
    s->setDetectIdle(false);
    s->setRemindToTrack(true);
    QuorvelKit::ReminderSchedule weekend{{0, 6}, 600, 720, 45};
    s->setReminders(weekend);
    s->setShortcuts(*DesktopSettings::shortcutsFromJson(kTwoShortcuts));
    // Written straight to the store: text that looks like a number must come back from the file as
    // text, not as the integer 5.
    defaults->setValue(QStringLiteral("someText"), QStringLiteral("5"));
    defaults->sync();

    const auto reread = store();
    EXPECT_EQ(reread->integerValue(QStringLiteral("idleMinutes")), 12);
    EXPECT_EQ(reread->boolValue(QStringLiteral("notifySwitches")), false);
    EXPECT_EQ(reread->boolValue(QStringLiteral("remindToTrack")), true);
    EXPECT_EQ(reread->value(QStringLiteral("someText")).typeId(), QMetaType::QString);
    EXPECT_EQ(reread->dataValue(QStringLiteral("shortcuts")), kTwoShortcuts);
    // The settings are built again from the reread store, which checks that construction accepts
    // the kinds the setters wrote; detectIdle and the reminders are checked only this way.
    const auto again = settings(reread);
    EXPECT_EQ(again->idleMinutes(), 12);
    EXPECT_FALSE(again->notifySwitches());
    EXPECT_FALSE(again->detectIdle());
    EXPECT_TRUE(again->remindToTrack());
    EXPECT_EQ(again->reminders(), weekend);
    EXPECT_EQ(again->shortcuts(), *DesktopSettings::shortcutsFromJson(kTwoShortcuts));
}

} // namespace

} // namespace DesktopSettingsTests
