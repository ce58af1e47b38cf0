// The main window's rules that need no server: which sheet and which offer
// card show, the sync status, who may create workspaces, the sidebar timer's
// elapsed text and the desktop settings' stored values.

#include "App/MainView/MainViewModel.h"
#include "App/MainView/SidebarTimerModel.h"
#include "App/MainView/SyncStatusModel.h"
#include "Records/MeResponse.h"
#include "Records/OrganizationSummary.h"
#include "Records/TimeEntryResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Support/UserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Quorvel::MainViewModel;
using Quorvel::SyncStatusModel;

TEST(MainWindowRules, SheetsFollowTheirPrecedence)
{
    using Sheet = MainViewModel::Sheet;
    // The flags stand in the order of sheetFor()'s parameters. Where several are set, the editor
    // comes first, then the proposals; a day review without either gives no sheet at all, even
    // when the onboarding is due.
    const struct {
        bool editing, proposals, dayReview, onboarding;
        Sheet sheet;
    } cases[] = {
        {false, false, false, false, Sheet::none},
        {true, true, true, true, Sheet::editor},
        {false, true, true, true, Sheet::proposals},
        {false, false, false, true, Sheet::onboarding},
        {true, false, false, true, Sheet::editor},
        // The day review is the window's content: the editor and the
        // proposals review go over it, the onboarding waits for it.
        {true, false, true, false, Sheet::editor},
        {false, true, true, false, Sheet::proposals},
        {false, false, true, true, Sheet::none},
        {false, false, true, false, Sheet::none},
    };
    // The cases have no names, so the flags printed on failure are what identifies the row.
    for (const auto& c : cases)
        EXPECT_EQ(MainViewModel::sheetFor(c.editing, c.proposals, c.dayReview, c.onboarding), c.sheet)
            << c.editing << c.proposals << c.dayReview << c.onboarding;
}

TEST(MainWindowRules, TheSplitCardBeatsTheDriftCardAndNeitherShowsWhileEditingOrWithoutATracker)
{
    using Card = MainViewModel::OfferCard;
    // The last two cases have both offers ready, so only the open editor or the missing tracker
    // can account for the empty result.
    const struct {
        bool tracker, editing, split, drift;
        Card card;
    } cases[] = {
        {true, false, true, true, Card::split},
        {true, false, false, true, Card::drift},
        {true, false, true, false, Card::split},
        {true, false, false, false, Card::none},
        {true, true, true, true, Card::none},
        {false, false, true, true, Card::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainViewModel::offerCardFor(c.tracker, c.editing, c.split, c.drift), c.card)
            << c.tracker << c.editing << c.split << c.drift;
}

// The states are tried in this order: no account is idle, then conflicts, offline, syncing, and
// idle again when nothing is left. Conflicts count only with a tracker; without one the later
// states decide, as the two cases for that show.
TEST(MainWindowRules, SyncStatusShowsTheFirstStateWhoseConditionHolds)
{
    using State = SyncStatusModel::State;
    // Help for being offline with changes waiting. With nothing waiting the next text is used
    // instead, as there are no kept changes to speak of.
    const QString kept = QStringLiteral(
        "Quorvel can't reach the server. Your changes are kept on this computer and sync when it's back.");
    const QString goOn = QStringLiteral("Quorvel can't reach the server. You can go on tracking; changes sync when it's back.");
    const QString review = QStringLiteral(
        "These entries changed on another device after you changed them here. Choose which version to keep.");
    // Inputs that a case leaves out keep their defaults. The cases rely on online being true by
    // default: "pending online" doesn't set it and still expects syncing. Either online being
    // false or outboxOffline being true is enough for the offline state.
    const struct {
        const char* name;
        SyncStatusModel::Inputs in;
        State state;
        QString text;
        QString help;
    } cases[] = {
        {"no account", {.account = false, .conflicts = 2, .tracker = true, .online = false, .pending = 3}, State::idle, {}, {}},
        {"one conflict", {.account = true, .conflicts = 1, .tracker = true, .pending = 1}, State::conflicts,
         QStringLiteral("1 change to review"), review},
        {"three conflicts, offline", {.account = true, .conflicts = 3, .tracker = true, .online = false, .pending = 3},
         State::conflicts, QStringLiteral("3 changes to review"), review},
        {"conflicts without a tracker, offline", {.account = true, .conflicts = 2, .tracker = false, .online = false, .pending = 2},
         State::offline, QStringLiteral("Offline · 2 waiting"), kept},
        {"conflicts without a tracker, online", {.account = true, .conflicts = 2, .tracker = false, .pending = 2},
         State::syncing, QStringLiteral("Syncing…"), {}},
        {"outbox offline, network up", {.account = true, .tracker = true, .online = true, .outboxOffline = true, .pending = 2},
         State::offline, QStringLiteral("Offline · 2 waiting"), kept},
        {"offline, nothing waiting", {.account = true, .tracker = true, .online = false}, State::offline,
         QStringLiteral("Offline"), goOn},
        {"pending online", {.account = true, .tracker = true, .pending = 1}, State::syncing, QStringLiteral("Syncing…"), {}},
        {"nothing pending", {.account = true, .tracker = true}, State::idle, {}, {}},
    };
    // State, text and help come from a single call, so they describe the same inputs. An idle
    // status has neither text nor help.
    for (const auto& c : cases) {
        const SyncStatusModel::Status status = SyncStatusModel::status(c.in);
        EXPECT_EQ(status.state, c.state) << c.name;
        EXPECT_EQ(status.text, c.text) << c.name;
        EXPECT_EQ(status.helpText, c.help) << c.name;
    }
}

TEST(MainWindowRules, OnlyOwnersAndAdminsOfTheCurrentWorkspacesOrganizationCreateWorkspaces)
{
    using QuorvelAPI::OrganizationRole;
    // Builds a user whose only workspace, w1, belongs to organization o1. The user also owns o2 in
    // every case, so that a role held in an unrelated organization would be noticed if it counted.
    const auto me = [](std::optional<OrganizationRole> role) {
        QuorvelAPI::MeResponse me;
        me.id = QStringLiteral("u1");
        me.workspaces = {{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), QuorvelAPI::WorkspaceRole::member}};
        me.organizations = {{QStringLiteral("o2"), QStringLiteral("Other"), OrganizationRole::owner}};
        // Added after o2 on purpose for the check: a lookup that took the first organization
        // instead of matching o1 would find an owner and let the plain member through. Without a
        // role, o1 is missing from the list altogether.
        if (role) me.organizations.push_back({QStringLiteral("o1"), QStringLiteral("Mine"), *role});
        return me;
    };
    const struct {
        const char* name;
        std::optional<OrganizationRole> role;
        bool can;
    } cases[] = {
        {"owner", OrganizationRole::owner, true},
        {"admin", OrganizationRole::admin, true},
        {"member", OrganizationRole::member, false},
        {"no matching organization", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // With w1 as the only workspace, currentWorkspace() returns it, and its organization id
        // leads to the role being tested.
        const QuorvelAPI::MeResponse user = me(c.role);
        EXPECT_EQ(Quorvel::AppModel::canCreateWorkspaces(user, user.currentWorkspace()), c.can) << c.name;
    }
    // Both arguments may be empty, and the answer is then no.
    EXPECT_FALSE(Quorvel::AppModel::canCreateWorkspaces(std::nullopt, std::nullopt));
    const QuorvelAPI::MeResponse owner = me(OrganizationRole::owner);
    // Being an owner is not enough: without a current workspace there is no organization to look
    // the role up in.
    EXPECT_FALSE(Quorvel::AppModel::canCreateWorkspaces(owner, std::nullopt));
}

TEST(MainWindowRules, TheSidebarTimerTakesTheAppClockTextOnceItHasOneElseCountsToTheModelsNow)
{
    QuorvelAPI::TimeEntryResponse running;
    // Only the start matters for the elapsed text, so the rest of the entry keeps its defaults.
    running.start = QuorvelAPI::Instant::fromMillis(1'000'000'000'000);
    // Gives a now that lies the stated number of seconds after the start, or before it when
    // negative. For example 3661 s is 3600 + 60 + 1 and reads 1:01:01; hours have no leading zero.
    const auto at = [&](qint64 seconds) { return QuorvelAPI::Instant::fromMillis(1'000'000'000'000 + seconds * 1000); };
    using Quorvel::SidebarTimerModel;
    EXPECT_EQ(SidebarTimerModel::elapsedText(std::nullopt, running, at(3661)), QStringLiteral("1:01:01"));
    EXPECT_EQ(SidebarTimerModel::elapsedText(std::nullopt, running, at(60)), QStringLiteral("0:01:00"));
    // A start after now counts as nothing.
    EXPECT_EQ(SidebarTimerModel::elapsedText(std::nullopt, running, at(-5)), QStringLiteral("0:00:00"));
    // Counting to this now would give 0:01:00, so the result can only be the app clock's text,
    // passed through unchanged.
    EXPECT_EQ(SidebarTimerModel::elapsedText(QStringLiteral("2:00:00"), running, at(60)), QStringLiteral("2:00:00"));
}
