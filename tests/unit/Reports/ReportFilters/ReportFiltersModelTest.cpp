// The filter strip's writes into the report settings: member and group
// ids, absent lists, billable, rounding, the description field and
// "Clear Filters".
#include "Reports/ReportFilters/ReportFiltersModel.h"

#include "Records/GroupResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"

#include "support/ReportPrinters.h"
#include "support/TimeEntries.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelAPI::GroupResponse;
using QuorvelAPI::RoundingMode;
using QuorvelAPI::WorkspaceRole;
using QuorvelKit::ReportPeriod;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;

namespace {

using Ids = std::vector<QString>;

// A test must call open() before it touches filters, state or settings(), because the three
// pointers are null until then. Calling it again in the same test starts over with a new tracker,
// state and model.
class ReportFilters : public ::testing::Test {
protected:
    // The settings go into the state before the model is built, so the model has to pick them up
    // as its starting point and not through a change signal. The user defaults are fresh and in
    // memory, so nothing carries over from one call to the next.
    void open(ReportSettings settings = {}, WorkspaceRole role = WorkspaceRole::admin)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(nullptr, nullptr, nullptr,
                                                        QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work", role},
                                                        QuorvelTest::userTime());
        state = std::make_unique<ReportsState>(QStringLiteral("w1"), std::make_shared<QuorvelKit::MemoryUserDefaults>());
        state->setSettings(std::move(settings));
        filters = std::make_unique<ReportFiltersModel>(tracker.get(), state.get());
    }
    const ReportSettings& settings() const { return state->settings(); }

    // The model is built on raw pointers to the other two. Members are destroyed in reverse order
    // of declaration, so filters must stay last to go before the tracker and the state.
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::unique_ptr<ReportsState> state;
    std::unique_ptr<ReportFiltersModel> filters;
};

} // namespace

TEST_F(ReportFilters, TheMemberMenuSplitsGroupsFromUsers)
{
    // The page is set so that the test can see it dropped: a new choice of members makes the old
    // page number meaningless.
    open(ReportSettings{.page = 3});
    // The menu hands over one mixed list of ids. An id found among these groups goes to
    // settings().groups, and the others go to settings().users.
    state->setGroups({GroupResponse{"g1", "Design", {}}});
    filters->chooseMembers({"u1", "g1", "u2"});
    EXPECT_EQ(settings().groups, Ids{"g1"});
    // The outer parentheses stop the preprocessor from reading the comma inside the braces as a
    // further macro argument.
    EXPECT_EQ(settings().users, (Ids{"u1", "u2"}));
    EXPECT_EQ(settings().page, std::nullopt);
    // Reading back puts the groups ahead of the users, so the order of the choice (u1, g1, u2) is
    // not kept.
    EXPECT_EQ(filters->memberIds(), (QStringList{"g1", "u1", "u2"}));

    // With nothing chosen both lists become absent. An empty vector would still count as a filter
    // that is set.
    filters->chooseMembers({});
    EXPECT_EQ(settings().groups, std::nullopt);
    EXPECT_EQ(settings().users, std::nullopt);
}

TEST_F(ReportFilters, AChosenGroupStaysAGroupWhileTheGroupsAreNotLoaded)
{
    // No setGroups() here, so the stored group list is the one place that tells g1 is a group.
    // Without that fallback g1 would end up among the users.
    open(ReportSettings{.users = Ids{"u1", "u2"}, .groups = Ids{"g1"}});
    filters->chooseMembers({"g1", "u1"}); // u2 unchecked
    EXPECT_EQ(settings().groups, Ids{"g1"});
    EXPECT_EQ(settings().users, Ids{"u1"});
}

TEST_F(ReportFilters, TheMemberMenuIsForAdminsOnly)
{
    // The role reaches the model through the tracker's workspace summary, so a new tracker is
    // opened for the second role.
    open({}, WorkspaceRole::member);
    EXPECT_FALSE(filters->showsMemberMenu());
    open({}, WorkspaceRole::admin);
    EXPECT_TRUE(filters->showsMemberMenu());
}

TEST_F(ReportFilters, AnEmptyChoiceIsAbsentAndClearFiltersFollowsPresence)
{
    open(ReportSettings{.projects = Ids{"p1"}});
    EXPECT_TRUE(filters->canClear());
    // Choosing no project removes the list, and as it was the one filter set, there is nothing
    // left to clear.
    filters->chooseProjects({});
    EXPECT_EQ(settings().projects, std::nullopt);
    EXPECT_FALSE(filters->canClear());

    // A list that is present but empty still counts as a filter: canClear() asks whether the field
    // is there, not whether it names a tag.
    open(ReportSettings{.tags = Ids{}});
    EXPECT_TRUE(filters->canClear());
    filters->chooseClients({"c1"});
    EXPECT_EQ(settings().clients, Ids{"c1"});
    filters->chooseTags({"t1"});
    EXPECT_EQ(settings().tags, Ids{"t1"});
}

TEST_F(ReportFilters, BillableRows)
{
    // The empty value stands for no filter and is stored as an absent field. Its label is the same
    // as that of "yes", so billableActive() is what tells the two apart.
    struct Case {
        const char* value;
        std::optional<QString> stored;
        const char* label;
        bool active;
    };
    const Case cases[] = {
        {"", std::nullopt, "Billable", false},
        {"no", QStringLiteral("no"), "Non-billable", true},
        {"yes", QStringLiteral("yes"), "Billable", true},
    };
    open(ReportSettings{.billable = QStringLiteral("yes"), .page = 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Every round starts again from "yes" on page 2. Without this the page would already be
        // gone after the first round and its check would prove nothing. In the last round the
        // value chosen equals the stored one, and the page is dropped all the same.
        state->setSettings(ReportSettings{.billable = QStringLiteral("yes"), .page = 2});
        filters->chooseBillable(QString::fromLatin1(c.value));
        EXPECT_EQ(settings().billable, c.stored);
        EXPECT_EQ(settings().page, std::nullopt);
        EXPECT_EQ(filters->billableText(), QString::fromLatin1(c.label));
        EXPECT_EQ(filters->billableActive(), c.active);
    }
}

TEST_F(ReportFilters, RoundingAndSteps)
{
    open(ReportSettings{.rounding = RoundingMode::nearest, .roundTo = 30});
    // 15 minutes is the default step and is stored as an absent roundTo. The text still names it,
    // so an absent step has to be read as 15.
    filters->chooseStep(15);
    EXPECT_EQ(settings().roundTo, std::nullopt);
    EXPECT_EQ(filters->roundingText(), QStringLiteral("Round to nearest 15 min"));
    filters->chooseStep(30);
    EXPECT_EQ(settings().roundTo, 30);
    filters->chooseRounding(QStringLiteral("up"));
    // A step of 60 is worded "hour" without a number, where other steps read like "15 min".
    filters->chooseStep(60);
    EXPECT_EQ(filters->roundingText(), QStringLiteral("Round up hour"));
    EXPECT_TRUE(filters->canPickStep());
    EXPECT_TRUE(filters->roundingActive());

    // "none" removes the mode but leaves the step of 60 in the settings, even though the step can
    // no longer be picked and the text no longer mentions it.
    filters->chooseRounding(QStringLiteral("none"));
    EXPECT_EQ(settings().rounding, std::nullopt);
    EXPECT_EQ(settings().roundTo, 60);
    EXPECT_FALSE(filters->canPickStep());
    EXPECT_FALSE(filters->roundingActive());
    EXPECT_EQ(filters->roundingText(), QStringLiteral("No rounding"));
}

TEST_F(ReportFilters, StepTitles)
{
    // stepTitle() is static, so no open() is needed. It has three forms: the singular for 1, the
    // plural in minutes, and the hour for 60.
    EXPECT_EQ(ReportFiltersModel::stepTitle(1), QStringLiteral("1 minute"));
    EXPECT_EQ(ReportFiltersModel::stepTitle(6), QStringLiteral("6 minutes"));
    EXPECT_EQ(ReportFiltersModel::stepTitle(60), QStringLiteral("1 hour"));
}

TEST_F(ReportFilters, ClearFiltersKeepsTheOtherFieldsAndEmptiesTheField)
{
    // These are the fields that clearing must leave alone. Both the comparison and the full
    // settings start from this value, so a field wrongly reset shows up as well as one wrongly
    // kept.
    const ReportSettings kept{.tab = ReportTab::detailed,
                              .period = ReportPeriod::custom,
                              .from = QStringLiteral("2026-12-01"),
                              .to = QStringLiteral("2026-12-09"),
                              .groupBy = QuorvelAPI::ReportGrouping::client,
                              .subGroupBy = QStringLiteral("none"),
                              .sort = QuorvelAPI::ReportSort::duration,
                              .asc = true,
                              .rounding = RoundingMode::down,
                              .roundTo = 5};
    ReportSettings full = kept;
    full.users = Ids{"u1"};
    full.groups = Ids{"g1"};
    full.projects = Ids{"p1"};
    full.clients = Ids{"c1"};
    full.tags = Ids{"t1"};
    full.billable = QStringLiteral("no");
    full.q = QStringLiteral("word");
    full.page = 4;
    open(full);
    // The field takes its first text from the search already stored when the model is built.
    EXPECT_EQ(filters->description(), QStringLiteral("word"));
    filters->clearFilters();
    EXPECT_EQ(settings(), kept);
    EXPECT_EQ(filters->description(), QString());
}

TEST_F(ReportFilters, TheDescriptionFieldAndTheStoredSearch)
{
    open(ReportSettings{.page = 2});
    // The stored search is trimmed, but the field keeps the spaces as typed. If it took over the
    // trimmed text, a space typed between two words would vanish at once.
    filters->setDescription(QStringLiteral("  word  "));
    EXPECT_EQ(settings().q, QStringLiteral("word"));
    EXPECT_EQ(settings().page, std::nullopt);
    EXPECT_EQ(filters->description(), QStringLiteral("  word  "));

    // Tabs and no-break spaces are trimmed too; line breaks are not.
    filters->setDescription(QStringLiteral("\tword\u00A0"));
    EXPECT_EQ(settings().q, QStringLiteral("word"));

    const QString long250 = QString(250, u'x');
    // Cutting to 200 characters, unlike trimming, also changes the field, so 250 typed characters
    // leave 200 in both places.
    filters->setDescription(long250);
    EXPECT_EQ(settings().q, QString(200, u'x'));
    EXPECT_EQ(filters->description(), QString(200, u'x'));

    // Characters, not UTF-16 units: a flag counts once.
    QString flags;
    // One flag is two code points outside the basic plane, so four UTF-16 units. 201 flags are 804
    // units, and the cut to 200 characters leaves 800. Counting units would have cut the text down
    // to 50 flags.
    for (int i = 0; i < 201; ++i) flags += QStringLiteral("\U0001F1E9\U0001F1EA");
    filters->setDescription(flags);
    EXPECT_EQ(settings().q->size(), 800);

    // An empty field removes the search; it does not store an empty string.
    filters->setDescription(QString());
    EXPECT_EQ(settings().q, std::nullopt);
}

TEST_F(ReportFilters, TheFieldFollowsASearchChangedElsewhere)
{
    open();
    filters->setDescription(QStringLiteral("draft"));
    // The new stored search replaces the text "draft" in the field, although that text was typed
    // there.
    state->setSettings(ReportSettings{.q = QStringLiteral("Monthly work")}); // a saved report opened
    EXPECT_EQ(filters->description(), QStringLiteral("Monthly work"));
    // An unchanged stored search is not written again.
    state->setSettings(ReportSettings{.q = QStringLiteral("x"), .page = 3});
    // "x " trims to the stored "x", so no write happens. Page 3 is the witness: a write would have
    // dropped it, as it does when the search really changes.
    filters->setDescription(QStringLiteral("x "));
    EXPECT_EQ(settings().page, 3);
}
