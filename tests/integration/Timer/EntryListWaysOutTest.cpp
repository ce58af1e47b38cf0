// The entry list's ways out, over the app model signed in on the stateful
// stand-in and the desktop controller, handed in as the view hands them:
// the one-entry menu and Return open the app model's editor (a suggested
// split with the advisor's request), the rows carry the desktop's split
// suggestions and the day headers its review items (also as its own advisor
// finds them in real agent logs). (A proposal marking its row:
// EntryListActionsTest.)
#include "Activity/ActivityRepository.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Timer/EntryListModel.h"

#include <QAbstractItemModelTester>
#include <QUuid>

namespace {

using namespace DesktopTesting;
using Quorvel::EntryListModel;
using Quorvel::EntryMenu;
using Quorvel::EntryMenuItem;

QStringList menuTitles(const std::vector<EntryMenuItem>& items)
{
    QStringList list;
    for (const auto& item : items)
        list.push_back(item.kind == EntryMenuItem::Kind::separator ? QStringLiteral("—") : item.title);
    return list;
}

// The workspace's settings on the stand-in with days before `day` locked.
QJsonObject lockedBefore(const char* day)
{
    return QJsonObject{{"name", "Work"},           {"currency", "EUR"},          {"onlyAdminsCreateProjects", false},
                       {"onlyAdminsCreateTags", false}, {"requireDescription", false}, {"requireProject", false},
                       {"requireTask", false},     {"requireTag", false},        {"lockedBefore", day}};
}

// The desktop with the day review's findings as the test sets them (the
// desktop's own seam), and its own split advisor where a test writes agent
// logs, on Wednesday 9 January 2030 at noon.
class EntryListWaysOut : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        // A member, whom the workspace's lock holds.
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        now = at(12, 0, 2);
    }
    void TearDown() override
    {
        tester.reset();
        list.reset();
        DesktopOffersHarness::TearDown();
    }

    // The list over the started app model and desktop, as its view sets it.
    void open()
    {
        list = std::make_unique<EntryListModel>();
        tester = std::make_unique<QAbstractItemModelTester>(list.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        list->setApp(model.get());
        list->setDesktop(desktop.get());
        list->setTracker(model->tracker());
    }
    const Quorvel::EntryRowData& row(const char* id) const { return list->row(list->indexOf(QString::fromLatin1(id))); }
    // The editor the app model opened, taken so the next one opens anew.
    std::optional<Quorvel::EntryEditing> takeEditing()
    {
        std::optional<Quorvel::EntryEditing> editing = model->editing();
        model->setEditing(std::nullopt);
        return editing;
    }

    std::unique_ptr<EntryListModel> list;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(EntryListWaysOut, TheOneEntryMenuFollowsRunningLockedSplitAndTheSuggestionAndOpensTheEditor)
{
    server.workspace().setSettings(workspace, lockedBefore("2030-01-08"));
    seedEntry(QStringLiteral("plain"), QStringLiteral("Plain"), at(8, 0, 2), at(9, 0, 2), std::nullopt);
    seedEntry(QStringLiteral("split"), QStringLiteral("Split"), at(10, 0, 2), at(11, 0, 2), std::nullopt, true);
    seedEntry(QStringLiteral("suggested"), QStringLiteral("Suggested"), at(9, 0, 2), at(10, 0, 2), std::nullopt);
    seedEntry(QStringLiteral("locked"), QStringLiteral("Locked"), at(9, 0), at(10, 0), std::nullopt);
    seedEntry(QStringLiteral("run"), QStringLiteral("Run"), at(11, 0, 2), std::nullopt, std::nullopt);
    // The agents' work suggests a split of "suggested" (and of the locked
    // entry, whose day takes none); the others have no agent work or are
    // split already.
    readAgentLogs();
    agentsAlternated(at(9, 0, 2), at(10, 0, 2));
    agentsSwitched(at(9, 0), at(9, 30), at(10, 0));
    startOffers();
    linkCheckouts();
    ASSERT_TRUE(runUntil([&] { return model->tracker()->isDayLocked(QuorvelKit::DayKey{2030, 1, 7}); }));
    open();
    ASSERT_EQ(list->count(), 5);
    ASSERT_TRUE(runUntil([&] {
        return menuTitles(list->menu({QStringLiteral("suggested")}).items).contains(QStringLiteral("Split as Agents Worked…"));
    })) << "no suggestion from the logs";
    ASSERT_TRUE(logsRead({QuorvelKit::DayKey{2030, 1, 7}})) << "the locked day's work is not read";

    struct Case {
        const char* id;
        QStringList titles;
        QStringList disabled;
    };
    const Case cases[] = {
        {"plain", {"Continue", "Edit…", "Split Time…", "Duplicate", "—", "Delete…"}, {}},
        {"split", {"Continue", "Edit…", "Change Split…", "Duplicate", "—", "Delete…"}, {}},
        {"suggested", {"Continue", "Edit…", "Split as Agents Worked…", "Split Time…", "Duplicate", "—", "Delete…"}, {}},
        {"run", {"Continue", "Edit…", "Split Time…", "Duplicate", "—", "Delete…"}, {"Continue", "Duplicate"}},
        {"locked", {"Continue", "View…", "Duplicate", "—", "Delete…"}, {"Duplicate", "Delete…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const EntryMenu menu = list->menu({QString::fromLatin1(c.id)});
        ASSERT_EQ(menu.kind, EntryMenu::Kind::one);
        EXPECT_EQ(menuTitles(menu.items), c.titles);
        QStringList disabled;
        for (const auto& item : menu.items)
            if (!item.enabled) disabled.push_back(item.title);
        EXPECT_EQ(disabled, c.disabled);
    }

    // Each editing item opens the app model's editor.
    struct Opened {
        const char* id;
        const char* item;
        bool startSplit;
        bool split;
    };
    const Opened opened[] = {
        {"plain", "Split Time…", true, false},
        {"split", "Change Split…", false, false},
        {"locked", "View…", false, false},
        {"suggested", "Split as Agents Worked…", false, true},
    };
    QList<QUuid> requests;
    for (const Opened& o : opened) {
        SCOPED_TRACE(o.item);
        ASSERT_FALSE(model->editing());
        list->menu({QString::fromLatin1(o.id)}).find(QString::fromUtf8(o.item))->run();
        const std::optional<Quorvel::EntryEditing> editing = takeEditing();
        ASSERT_TRUE(editing);
        ASSERT_TRUE(editing->entry);
        EXPECT_EQ(editing->entry->id, QString::fromLatin1(o.id));
        EXPECT_EQ(editing->startSplit, o.startSplit);
        EXPECT_EQ(editing->split.has_value(), o.split) << "the advisor's request";
        requests.append(editing->id);
    }
    EXPECT_NE(requests[0], requests[1]);

    // The row's chip gets the suggestion itself; a locked day gets none.
    EXPECT_TRUE(row("suggested").hasSuggestion);
    EXPECT_TRUE(list->suggestionFor(QStringLiteral("suggested")).isValid());
    EXPECT_FALSE(row("locked").hasSuggestion);
    EXPECT_FALSE(list->suggestionFor(QStringLiteral("locked")).isValid());
    EXPECT_FALSE(list->suggestionFor(QStringLiteral("plain")).isValid());

    // Dismissing the suggestion on the desktop takes the item and the chip away.
    desktop->splits()->dismissSuggestion(QStringLiteral("suggested"), workspace);
    EXPECT_FALSE(row("suggested").hasSuggestion);
    EXPECT_EQ(list->menu({QStringLiteral("suggested")}).find(QStringLiteral("Split as Agents Worked…")), nullptr);

    EXPECT_EQ(list->menu({QStringLiteral("gone")}).kind, EntryMenu::Kind::none);
    EXPECT_EQ(list->menu({QStringLiteral("plain"), QStringLiteral("gone")}).kind, EntryMenu::Kind::one);
}

TEST_F(EntryListWaysOut, ThePrimaryActionOpensTheEditorForExactlyOneListedEntry)
{
    seedEntry(QStringLiteral("a"), QStringLiteral("A"), at(8, 0, 2), at(9, 0, 2), std::nullopt);
    seedEntry(QStringLiteral("b"), QStringLiteral("B"), at(10, 0, 2), at(11, 0, 2), std::nullopt);
    startOffers();
    open();
    ASSERT_EQ(list->count(), 2);
    list->primaryAction({QStringLiteral("a"), QStringLiteral("b")});
    list->primaryAction({QStringLiteral("gone")});
    EXPECT_FALSE(model->editing());
    list->primaryAction({QStringLiteral("b")});
    const std::optional<Quorvel::EntryEditing> editing = takeEditing();
    ASSERT_TRUE(editing);
    ASSERT_TRUE(editing->entry);
    EXPECT_EQ(editing->entry->id, QStringLiteral("b"));
    EXPECT_FALSE(editing->startSplit);
    EXPECT_FALSE(editing->newRange);
    EXPECT_FALSE(editing->split);
}

TEST_F(EntryListWaysOut, ReviewItemsCountOnTheDayTheirRangeStarts)
{
    const auto over = [](Instant from, Instant to) {
        Quorvel::UntrackedBlock block;
        block.stretch.range = {from, to};
        return Quorvel::ReviewItem::untracked(block);
    };
    seedEntry(QStringLiteral("wed"), QStringLiteral("Wed"), at(8, 0, 2), at(9, 0, 2), std::nullopt);
    seedEntry(QStringLiteral("mon"), QStringLiteral("Mon"), at(8, 0), at(9, 0), std::nullopt);
    startOffers();
    review->found = {over(at(9, 0, 2), at(10, 0, 2)), over(at(11, 0, 2), at(11, 30, 2)),
                     over(at(23, 30, 2), at(0, 30, 3))};
    open();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->dayInfo(QStringLiteral("2030-01-09")).value("toReview"), 3);
    EXPECT_EQ(list->dayInfo(QStringLiteral("2030-01-07")).value("toReview"), 0);
    ASSERT_FALSE(review->askedDays.empty());
    EXPECT_EQ(review->askedDays.back(), (std::vector<QuorvelKit::DayKey>{{2030, 1, 9}, {2030, 1, 7}}))
        << "the listed days, newest first";
}

// The list over the app's tracker on the stand-in builds only the days whose
// entries changed: after each change (older weeks loaded, an entry from
// another device, one moved across days and one deleted there, one deleted
// and a timer started here) its days, rows, review counts and week equal
// those of a list built afresh over the same app.
TEST_F(EntryListWaysOut, TheDaysAndRowsBuiltByChangeEqualThoseBuiltAfresh)
{
    // Two entries a day from two weeks before this one to Wednesday, the
    // late one over midnight.
    for (int day = -14; day <= 2; ++day) {
        seedEntry(QStringLiteral("d%1-early").arg(day + 14), QStringLiteral("<b>Early</b>"), at(8, 0, day),
                  at(9, 0, day), QStringLiteral("p1"));
        seedEntry(QStringLiteral("d%1-late").arg(day + 14), QStringLiteral("Late"), at(23, 30, day),
                  at(24, 30, day), std::nullopt);
    }
    startOffers();
    // Untracked time found on days of each week, this one's today.
    const auto over = [](Instant from, Instant to) {
        Quorvel::UntrackedBlock block;
        block.stretch.range = {from, to};
        return Quorvel::ReviewItem::untracked(block);
    };
    review->found = {over(at(10, 0, 2), at(11, 0, 2)), over(at(12, 0, -3), at(13, 0, -3)),
                     over(at(14, 0, -3), at(15, 0, -3)), over(at(10, 0, -12), at(11, 0, -12))};
    open();
    QuorvelKit::Tracker* tracker = model->tracker();
    ASSERT_EQ(list->count(), 6);

    const auto loadWeek = [&] {
        const qint64 weeks = tracker->weeksLoaded();
        list->loadMore();
        ASSERT_TRUE(runUntil([&] { return !list->loadingMore() && tracker->weeksLoaded() == weeks + 1; }));
    };
    // A refresh, as live sync asks for one, until the tracker shows the change.
    const auto refreshed = [&](const std::function<bool()>& shows) {
        QuorvelTest::waitFor(tracker->refresh());
        ASSERT_TRUE(runUntil(shows));
    };
    const struct Step {
        const char* name;
        std::function<void()> change;
        int count;
    } steps[] = {
        {"the week before loaded", loadWeek, 20},
        {"two weeks before loaded", loadWeek, 34},
        {"an entry from another device",
         [&] {
             seedEntry(QStringLiteral("other"), QStringLiteral("From the laptop"), at(11, 0, -9), at(12, 0, -9),
                       std::nullopt);
             refreshed([&] { return entry(QStringLiteral("other")).has_value(); });
         },
         35},
        {"an entry moved across days on another device",
         [&] {
             seedEntry(QStringLiteral("d3-early"), QStringLiteral("<b>Early</b>"), at(7, 0, 1), at(7, 30, 1),
                       QStringLiteral("p1"));
             refreshed([&] { return entry(QStringLiteral("d3-early"))->start == at(7, 0, 1); });
         },
         35},
        {"an entry deleted on another device",
         [&] {
             server.timeEntries().remove(workspace, QStringLiteral("d5-late"));
             refreshed([&] { return !entry(QStringLiteral("d5-late")); });
         },
         34},
        {"an entry deleted here",
         [&] {
             const std::optional<TimeEntryResponse> gone = entry(QStringLiteral("d15-early"));
             ASSERT_TRUE(gone);
             QuorvelTest::waitFor(tracker->delete_(*gone));
             ASSERT_TRUE(runUntil([&] { return !entry(QStringLiteral("d15-early")); }));
         },
         33},
        {"a timer started here",
         [&] {
             QuorvelKit::EntryDetails details;
             details.description = QStringLiteral("Running");
             ASSERT_TRUE(QuorvelTest::waitFor(model->startTimer(details)));
             ASSERT_TRUE(runUntil([&] { return tracker->running().has_value(); }));
         },
         34},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(list->count(), step.count);
        EntryListModel fresh;
        fresh.setApp(model.get());
        fresh.setDesktop(desktop.get());
        fresh.setTracker(tracker);
        EXPECT_EQ(list->days(), fresh.days());
        EXPECT_EQ(list->rows(), fresh.rows());
        EXPECT_EQ(list->weekEntries(), fresh.weekEntries());
        for (const auto& group : fresh.days()) EXPECT_EQ(list->reviewCount(group.day), fresh.reviewCount(group.day));
    }
    EXPECT_EQ(list->reviewCount(QuorvelKit::DayKey{2030, 1, 4}), 2);
    EXPECT_EQ(list->reviewCount(QuorvelKit::DayKey{2029, 12, 26}), 1);
}

// The desktop's own split advisor reading real agent logs, and its own day
// review over it.
class EntryListReviewFromAgentLogs : public EntryListWaysOut {
protected:
    void SetUp() override
    {
        EntryListWaysOut::SetUp();
        realReview = true;
        readAgentLogs();
    }
};

// The list asks the advisor for its days' activity; once that has loaded,
// the untracked agent work shows in its day's count, which follows the
// day review's put-off and the switch that turns the agent logs off.
TEST_F(EntryListReviewFromAgentLogs, TheDaysCountTheUntrackedAgentWorkTheDesktopFinds)
{
    logFolders->work(logFolders->web, at(9, 2, 2), at(9, 40, 2), QStringLiteral("<b>Fix</b> the header"));
    seedEntry(QStringLiteral("wed"), QStringLiteral("Wed"), at(8, 0, 2), at(9, 0, 2), std::nullopt);
    seedEntry(QStringLiteral("mon"), QStringLiteral("Mon"), at(8, 0), at(9, 0), std::nullopt);
    startOffers();
    linkCheckouts();
    open();
    ASSERT_EQ(list->count(), 2);
    const auto toReview = [&](const char* day) { return list->dayInfo(QString::fromLatin1(day)).value("toReview").toInt(); };
    ASSERT_TRUE(runUntil([&] { return toReview("2030-01-09") == 1; })) << "the loaded activity did not reach the count";
    EXPECT_EQ(toReview("2030-01-07"), 0);

    const std::vector<ReviewItem> items = desktop->reviewItems({QuorvelKit::DayKey{2030, 1, 9}}, *model->tracker());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items.front().untrackedBlock());
    desktop->putOffReviewItem(items.front());
    EXPECT_EQ(toReview("2030-01-09"), 0) << "put off";
    desktop->undoReviewOutcome(items.front().id());
    ASSERT_TRUE(runUntil([&] { return toReview("2030-01-09") == 1; })) << "back after the undo";

    settings.setUseAgentLogs(false);
    ASSERT_TRUE(runUntil([&] { return toReview("2030-01-09") == 0; })) << "turning the agent logs off left the count";
}

} // namespace
