// Saved changes and their undo (the last take, one taken review item, the
// quick-entry notice) and the day review in the controller: the evening
// offer, Take All, Not Now, opening and closing, repositories.
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Time/UserTime.h"

namespace {

using namespace DesktopTesting;
using Quorvel::ReviewOutcome;
using QuorvelStandin::Answer;
using TakenChange = Quorvel::Desktop::TakenChange;

// Covers what happens after suggestions are saved: the notice and notification, undoing a whole
// take or one item of it, and the day review those items come from. announceSaved() and
// takeAllReviewItems() leave a last take behind, which the notice's action, the notification's
// button and undoLastTake() reverse. Outcomes of review items collect in reviewed() until they are
// undone or the review closes. Undos and the evening look for a review finish later than the call,
// so tests call countTasks() once the desktop exists and then wait for a number of ended tasks.
class DesktopUndoReviewTest : public DesktopOffersHarness {
protected:
    // The desktop's own advisor, with agent logs in use.
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        readAgentLogs();
    }
    // A tick at `when`. The review's look at the day runs on after the tick
    // (the advisor reads the logs first): with `looks`, the tick waits until
    // that look has ended, however long the machine takes.
    void tickAt(Instant when, bool looks = false)
    {
        // Read before the tick, so a look that ends very quickly still counts towards the awaited
        // number.
        const int before = tasks;
        now = when;
        desktop->tick();
        if (looks) {
            ASSERT_TRUE(waitForTask(before + 1));
        }
        settle(10);
    }
    bool onServer(const QString& id) { return !serverEntry(id).isEmpty(); }
    // A change with no earlier entry and one created id, so undoing it deletes that entry and has
    // nothing to restore.
    static SavedChange adding(const QString& id) { return SavedChange{std::nullopt, {id}}; }
    // The entry must already be loaded in the tracker, because the lookup is dereferenced
    // unchecked.
    ReviewItem splitItem(const QString& id) { return ReviewItem::split(splitOffer(*entry(id))); }
    // Builds a block on Monday, 7 January 2030, with p1 as its only project. Callers that care
    // about `minute` pass the start in minutes after midnight, such as 540 for 09:00; others use
    // it just to keep items apart.
    static ReviewItem untrackedItem(Instant from, Instant to, int minute)
    {
        return ReviewItem::untracked(Quorvel::UntrackedBlock{
            QuorvelKit::DayKey{2030, 1, 7}, {{from, to}, {QStringLiteral("p1")}, 0}, minute});
    }
};

TEST_F(DesktopUndoReviewTest, UndoWorksFor299SecondsAndThenOnlyRemovesTheNotification)
{
    seedEntry(QStringLiteral("x1"), QStringLiteral("a"), at(7, 0), at(7, 10), std::nullopt);
    seedEntry(QStringLiteral("x2"), QStringLiteral("b"), at(7, 20), at(7, 30), std::nullopt);
    startOffers();
    countTasks();

    // With the app in the background a save is announced twice, as a system notification and as
    // the notice in the window.
    activation->active = false;
    desktop->announceSaved(std::vector<SavedChange>{adding(QStringLiteral("x1"))}, QStringLiteral("Split saved"));
    const auto posted = added(QStringLiteral("splitSaved"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].title, QStringLiteral("Split saved"));
    EXPECT_EQ(posted[0].body, QStringLiteral("Undo puts the entry back as it was."));
    EXPECT_FALSE(posted[0].sound);
    EXPECT_TRUE(shown.back().undo);

    // The age of a take is measured on `wall` and not on `now`, so this is the clock to move. 300
    // seconds is already too late, 299 is still in time.
    wall = *wall.addingSeconds(300);
    desktop->handleAction(Quorvel::Notifier::Action::undo, Quorvel::Notifier::Kind::splitSaved);
    EXPECT_FALSE(center->shown.contains(QStringLiteral("splitSaved")));
    EXPECT_TRUE(desktop->lastTake()); // too late: the take stays
    // A wrongly started undo would reach the server only later, so the test gives it time before
    // checking that x1 is still there.
    settle(50);
    EXPECT_TRUE(onServer(QStringLiteral("x1")));

    activation->active = true;
    desktop->announceSaved(std::vector<SavedChange>{adding(QStringLiteral("x2"))}, QStringLiteral("Split saved"));
    EXPECT_EQ(added(QStringLiteral("splitSaved")).size(), 1); // active: the notice only
    wall = *wall.addingSeconds(299);
    model->notices()->performAction();
    // The take is given up as soon as the undo begins, before its task has ended, so a second undo
    // cannot start on the same changes.
    EXPECT_FALSE(desktop->lastTake());
    ASSERT_TRUE(waitForTask());
    EXPECT_EQ(lastNotice(), QStringLiteral("Undone"));
    EXPECT_FALSE(onServer(QStringLiteral("x2")));
    // The second save replaced the first take, so this undo concerns x2 alone.
    EXPECT_TRUE(onServer(QStringLiteral("x1")));

    const auto before = shown.size();
    desktop->undoLastTake(); // no take: silent
    settle(20);
    EXPECT_EQ(shown.size(), before);
}

// Changes are undone from the newest to the oldest, and the first failure ends the run: x3 is
// removed, x2 is refused and x1 is not tried.
TEST_F(DesktopUndoReviewTest, AFailureUndoesTheNewestChangesOnlyAndShowsTheError)
{
    for (const char* id : {"x1", "x2", "x3"})
        seedEntry(QString::fromLatin1(id), QStringLiteral("a"), at(7, 0), at(7, 10), std::nullopt);
    startOffers();
    countTasks();
    desktop->announceSaved(std::vector<SavedChange>{adding(QStringLiteral("x1")), adding(QStringLiteral("x2")),
                                                    adding(QStringLiteral("x3"))},
                           QStringLiteral("Saved 3 suggestions"));
    // Indexes count undo calls from 0 in the order they are made, so 1 is the second call and not
    // the second change saved.
    applier->failUndo = {1}; // the second undone, x2
    desktop->undoLastTake();
    ASSERT_TRUE(waitForTask());
    EXPECT_EQ(lastNotice(), QStringLiteral("The undo was refused."));
    EXPECT_TRUE(shown.back().error);
    EXPECT_FALSE(onServer(QStringLiteral("x3")));
    EXPECT_TRUE(onServer(QStringLiteral("x2")));
    EXPECT_TRUE(onServer(QStringLiteral("x1")));
    // The take is dropped even though two of its changes remain, so the undo cannot be repeated.
    EXPECT_FALSE(desktop->lastTake());
}

TEST_F(DesktopUndoReviewTest, UndoingTakenItemsShrinksTheTakeUntilItIsUndone)
{
    startOffers();
    countTasks();
    activation->active = false;
    std::vector<TakenChange> pairs;
    QMap<QString, ReviewOutcome> outcomes;
    for (int i = 1; i <= 3; ++i) {
        const QString id = QStringLiteral("i%1").arg(i);
        // The saved change is empty, so the server plays no part here; only the bookkeeping by
        // item id is under test.
        pairs.push_back({SavedChange{}, id});
        outcomes.insert(id, ReviewOutcome{untrackedItem(at(8, 0), at(9, 0), i), ReviewOutcome::NotNow{}});
    }
    // The outcomes have to be in place first, so that undoing an item can be seen to remove its
    // own outcome.
    desktop->setReviewed(outcomes);
    desktop->announceSaved(pairs, QStringLiteral("Saved 3 suggestions"));

    // The middle item goes first, which shows that items are found by id and not by position.
    QuorvelTest::waitFor(desktop->undoTakenItem(QStringLiteral("i2"), SavedChange{}));
    // The notice is issued again with the new count and still offers undo for the rest. It changes
    // to the singular at one item.
    EXPECT_EQ(lastNotice(), QStringLiteral("Saved 2 suggestions"));
    EXPECT_TRUE(shown.back().undo);
    EXPECT_FALSE(desktop->reviewed().contains(QStringLiteral("i2")));
    ASSERT_TRUE(desktop->lastTake());
    EXPECT_EQ(desktop->lastTake()->changes.size(), 2u);

    QuorvelTest::waitFor(desktop->undoTakenItem(QStringLiteral("i1"), SavedChange{}));
    EXPECT_EQ(lastNotice(), QStringLiteral("Saved 1 suggestion"));
    QuorvelTest::waitFor(desktop->undoTakenItem(QStringLiteral("i3"), SavedChange{}));
    // With the last item gone the take is empty, so the text changes, the take is cleared and the
    // notification is withdrawn.
    EXPECT_EQ(lastNotice(), QStringLiteral("Undone"));
    EXPECT_FALSE(desktop->lastTake());
    EXPECT_FALSE(center->shown.contains(QStringLiteral("splitSaved")));

    const auto before = shown.size();
    QuorvelTest::waitFor(desktop->undoTakenItem(QStringLiteral("i4"), SavedChange{})); // no take: silent
    EXPECT_EQ(shown.size(), before);
}

TEST_F(DesktopUndoReviewTest, TitlesOfTakenItemsAndTheQuickEntryNotice)
{
    startOffers();
    const QuorvelKit::Tracker& tracker = *model->tracker();
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(13, 0), at(15, 0), std::nullopt, true);
    const TimeEntryResponse split{.id = QStringLiteral("s1"), .start = at(13, 0), .stop = at(15, 0)};
    const DriftOffer joined{split, QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("p2"), at(14, 5)), {}};
    // p9 is not in the catalog, so the title has no name to use and says "the project".
    const DriftOffer joinedElsewhere{split, QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("p9"), at(14, 5)), {}};
    // No candidate project at all, so the title speaks of an entry instead of naming one.
    Quorvel::UntrackedBlock bare{QuorvelKit::DayKey{2030, 1, 7}, {{at(9, 0), at(10, 30)}, {}, 0}, 0};
    struct Case {
        const char* name;
        ReviewItem item;
        QString title;
    };
    const Case cases[] = {
        {"split", ReviewItem::split(splitOffer(split)), QStringLiteral("Split saved")},
        {"joined", ReviewItem::drift(joined), QStringLiteral("Added Beta from 14:05")},
        {"joined elsewhere", ReviewItem::drift(joinedElsewhere), QStringLiteral("Added the project from 14:05")},
        {"quiet", ReviewItem::drift(quietDrift(split, at(14, 5))), QStringLiteral("Split ended at 14:05")},
        {"untracked", untrackedItem(at(9, 0), at(10, 30), 540), QStringLiteral("Added Acme 09:00\u201310:30")},
        {"untracked without a project", ReviewItem::untracked(bare), QStringLiteral("Added an entry 09:00\u201310:30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is static and works from the item, catalog and clock format alone, so these
        // items need not have been saved.
        EXPECT_EQ(Desktop::takenItemTitle(c.item, tracker.catalog(), tracker.time()), c.title);
    }

    // Unlike a saved split, which gives only the notice while the app is active, a quick entry
    // posts its notification in that state too.
    activation->active = true;
    desktop->announceQuickEntry(QStringLiteral("Started Review PR"));
    const auto posted = added(QStringLiteral("quickEntry"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].title, QStringLiteral("Started Review PR"));
    EXPECT_EQ(posted[0].body, QStringLiteral("From quick entry. Undo here, or with Ctrl+Z in the panel."));
    EXPECT_FALSE(posted[0].sound);
}

// The look starts at 17:00 on weekdays and repeats after 600 seconds while nothing was found. Once
// a day has been offered, it is not offered again.
TEST_F(DesktopUndoReviewTest, TheReviewIsOfferedOnceOnWeekdayEveningsAndLookedForEvery600Seconds)
{
    startOffers();
    countTasks();
    const QuorvelKit::DayKey monday = model->tracker()->time().dayKey(at(12, 0));

    tickAt(at(16, 59));
    // At 16:59 the advisor must not even be asked, which is stricter than posting nothing.
    EXPECT_TRUE(review->askedDays.empty());
    tickAt(at(17, 0), true); // nothing to review
    EXPECT_EQ(review->askedDays.size(), 1u);
    EXPECT_TRUE(added(QStringLiteral("dayReview")).isEmpty());
    // 599 seconds after the look at 17:00 is one second short; 17:10 is exactly 600.
    tickAt(*at(17, 0).addingSeconds(599));
    EXPECT_EQ(review->askedDays.size(), 1u);

    review->found = {untrackedItem(at(9, 0), at(10, 0), 540), untrackedItem(at(11, 0), at(12, 0), 660),
                     untrackedItem(at(13, 0), at(14, 0), 780)};
    tickAt(at(17, 10), true);
    ASSERT_EQ(review->askedDays.size(), 2u);
    EXPECT_EQ(review->askedDays.back(), std::vector<QuorvelKit::DayKey>{monday});
    const auto posted = added(QStringLiteral("dayReview"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].title, QStringLiteral("Today: 3 to review"));
    EXPECT_EQ(posted[0].body, QStringLiteral("1 split, 2 untracked stretches."));
    EXPECT_EQ(desktop->dayReviewOffered(), monday);
    // The offered day is also written to the defaults, which is what the restart below relies on.
    EXPECT_EQ(defaults->value(QStringLiteral("dayReviewOffered")).toString(), monday.description());
    // Twenty minutes after the last look the 600 seconds are long over, so only the offer already
    // made keeps this tick silent.
    tickAt(at(17, 30));
    EXPECT_EQ(added(QStringLiteral("dayReview")).size(), 1);

    // A click opens that day's review.
    desktop->handleAction(std::nullopt, Quorvel::Notifier::Kind::dayReview);
    ASSERT_TRUE(desktop->reviewing());
    EXPECT_EQ(desktop->reviewing()->days, std::vector<QuorvelKit::DayKey>{monday});

    // A restart the same evening posts nothing again.
    desktop.reset();
    makeDesktop(true);
    // Counting starts again because it was set up on the desktop that has just been destroyed.
    countTasks();
    review->found = {untrackedItem(at(9, 0), at(10, 0), 540)};
    tickAt(at(18, 0));
    // The count begins at zero after the restart, so an empty list means the new desktop posted
    // nothing.
    EXPECT_TRUE(added(QStringLiteral("dayReview")).isEmpty());

    // Not on Tuesday at seven, nor on Saturday, nor without switch offers.
    for (const Instant when : {at(19, 0, 1), at(17, 30, 5)}) {
        tickAt(when);
        EXPECT_TRUE(added(QStringLiteral("dayReview")).isEmpty());
    }
    settings.setNotifySwitches(false);
    tickAt(at(17, 30, 1));
    EXPECT_TRUE(added(QStringLiteral("dayReview")).isEmpty());
    settings.setNotifySwitches(true);
    // The same Tuesday evening with the setting back on does post, so Monday's offer does not
    // block other days and the silence before came from the setting.
    tickAt(at(17, 40, 1), true);
    EXPECT_EQ(added(QStringLiteral("dayReview")).size(), 1);
}

TEST_F(DesktopUndoReviewTest, TakeAllSavesWhatItCanAndSaysWhatWasLeft)
{
    for (const char* id : {"e1", "e2", "e3"})
        seedEntry(QString::fromLatin1(id), QStringLiteral("a"), at(7, 0), at(7, 30), QStringLiteral("p1"));
    startOffers();
    desktop->setReviewing(Quorvel::ReviewScope{{model->tracker()->time().dayKey(now)}});
    const std::vector<ReviewItem> items{splitItem(QStringLiteral("e1")), splitItem(QStringLiteral("e2")),
                                        splitItem(QStringLiteral("e3"))};
    struct Case {
        const char* name;
        std::size_t count; // the first items
        QSet<QString> blocked;
        QSet<QString> failing;
        qint64 saved;
        QString notice; // empty: none
        bool error;
    };
    // Failed and blocked items are counted apart, with failures named first. Only a failure makes
    // the notice an error; a blocked item is merely mentioned. With two items, one failing and one
    // blocked, nothing is saved and both parts appear.
    const Case cases[] = {
        {"one needs a project", 3, {QStringLiteral("e3")}, {}, 2,
         QStringLiteral("Saved 2 suggestions \u00B7 1 needs a project or details"), false},
        {"the only savable one fails", 1, {}, {QStringLiteral("e1")}, 0,
         QStringLiteral("Saved 0 suggestions \u00B7 1 couldn't be saved"), true},
        {"one fails, one is blocked", 2, {QStringLiteral("e2")}, {QStringLiteral("e1")}, 0,
         QStringLiteral("Saved 0 suggestions \u00B7 1 couldn't be saved \u00B7 1 needs a project or details"), true},
        {"all blocked", 3, {QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3")}, {}, 0, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ReviewItem> given(items.begin(), items.begin() + c.count);
        // The desktop is shared by the cases, so blockers, failures, notices and outcomes are
        // reset for each one.
        review->blockers.clear();
        for (const ReviewItem& item : items)
            if (c.blocked.contains(std::get<SplitOffer>(item.value).entry.id))
                review->blockers[item.id()] = QStringLiteral("Needs a project");
        applier->failApply = c.failing;
        shown.clear();
        desktop->setReviewed({});
        EXPECT_EQ(QuorvelTest::waitFor(desktop->takeAllReviewItems(given)), c.saved);
        if (c.notice.isEmpty()) {
            // When every item is blocked nothing was tried, so no notice appears.
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, c.notice);
        EXPECT_EQ(shown.back().error, c.error);
        // Only saved items get an outcome; blocked and failed ones stay open in the review.
        EXPECT_EQ(qint64(desktop->reviewed().size()), c.saved);
        if (c.saved > 0) {
            EXPECT_TRUE(shown.back().undo);
            // Looked at only after a save, since without one the take may still be that of an
            // earlier case.
            EXPECT_EQ(qint64(desktop->lastTake()->changes.size()), c.saved);
        }
    }
}

TEST_F(DesktopUndoReviewTest, TakeAllKeepsEveryCutWhoseRollbackFailedAndItsUndoPutsThemAllBack)
{
    seedEntry(QStringLiteral("s1"), QStringLiteral("One"), at(13, 0), at(14, 0), std::nullopt, true);
    seedEntry(QStringLiteral("s2"), QStringLiteral("Two"), at(15, 0), at(16, 0), std::nullopt, true);
    now = at(16, 30);
    startOffers();
    countTasks();
    activation->active = true;
    // Each item cuts an entry in two: the stop moves to the cut, 13:30 or 15:30, and a second
    // entry is to be created for the rest.
    const std::vector<ReviewItem> items{ReviewItem::drift(quietDrift(*entry(QStringLiteral("s1")), at(13, 30))),
                                        ReviewItem::drift(quietDrift(*entry(QStringLiteral("s2")), at(15, 30)))};

    // Both second halves are refused, and so are both rollbacks.
    server.faults().failWith("POST", entriesPath,
                             Answer::problem(400, R"({"title":"The project is archived.","status":400})"), 2);
    // The first two undo calls are the rollbacks, one for each refused half. With both failing,
    // the server keeps the shortened entries.
    applier->failUndo = {0, 1};
    EXPECT_EQ(QuorvelTest::waitFor(desktop->takeAllReviewItems(items)), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, QStringLiteral("Saved 0 suggestions \u00B7 2 couldn't be saved"));
    EXPECT_TRUE(shown.back().error);
    // An error that still offers undo: nothing counts as saved, but the server was changed and the
    // user needs a way back.
    EXPECT_TRUE(shown.back().undo);
    ASSERT_TRUE(desktop->lastTake());
    ASSERT_EQ(desktop->lastTake()->changes.size(), 2u);
    // The changes stay tied to their items, in the order given.
    EXPECT_EQ(desktop->lastTake()->changes[0].item, std::optional(items[0].id()));
    EXPECT_EQ(desktop->lastTake()->changes[1].item, std::optional(items[1].id()));
    EXPECT_EQ(serverEntry(QStringLiteral("s1")).value(QStringLiteral("stop")).toString(), isoText(at(13, 30)));
    EXPECT_EQ(serverEntry(QStringLiteral("s2")).value(QStringLiteral("stop")).toString(), isoText(at(15, 30)));

    model->notices()->performAction();
    // The number is the total since countTasks(), so it includes the take above, and the undo is
    // the second task to end.
    ASSERT_TRUE(waitForTask(2));
    EXPECT_EQ(lastNotice(), QStringLiteral("Undone"));
    // Only undos that succeeded are listed, so the two refused rollbacks are not among them.
    EXPECT_EQ(applier->undone.size(), 2u);
    ASSERT_TRUE(runUntil([&] {
        return serverEntry(QStringLiteral("s1")).value(QStringLiteral("stop")).toString() == isoText(at(14, 0))
            && serverEntry(QStringLiteral("s2")).value(QStringLiteral("stop")).toString() == isoText(at(16, 0));
    }));
}

TEST_F(DesktopUndoReviewTest, NotNowThenUndoBringsTheItemBackAndTheReviewOpensAndCloses)
{
    startOffers();
    const ReviewItem item = untrackedItem(at(9, 0), at(10, 0), 540);
    const std::vector<QuorvelKit::DayKey> days{model->tracker()->time().dayKey(now)};
    desktop->openDayReview(days);
    // The spy is made after the first opening and therefore sees the second alone. Opening the
    // same days again must not signal a change.
    QSignalSpy reviewing(desktop.get(), &Desktop::reviewingChanged);
    desktop->openDayReview(days);
    EXPECT_EQ(reviewing.count(), 0);

    desktop->putOffReviewItem(item);
    // Putting off is recorded in two places, the advisor's list and the review's outcomes, and
    // undoing has to clear both.
    EXPECT_EQ(desktop->splits()->putOffIds(), QStringList{item.id()});
    ASSERT_TRUE(desktop->reviewed().contains(item.id()));
    desktop->undoReviewOutcome(item.id());
    EXPECT_TRUE(desktop->splits()->putOffIds().isEmpty());
    EXPECT_TRUE(desktop->reviewed().isEmpty());

    desktop->putOffReviewItem(item);
    // Closing the review forgets its outcomes, so the next opening starts without them.
    desktop->setReviewing(std::nullopt);
    EXPECT_TRUE(desktop->reviewed().isEmpty());
}

TEST_F(DesktopUndoReviewTest, IgnoringAndUnlinkingARepositoryCanBeUndone)
{
    startOffers();
    Quorvel::SplitAdvisor& splits = *desktop->splits();
    const auto repository = QuorvelKit::ActivityRepository::make(QStringLiteral("github.com/acme/site"), QStringLiteral("site"));
    const auto linked = Quorvel::SplitAdvisor::LinkChoice::project(QStringLiteral("p1"));
    splits.setLink(repository, linked);
    // The refusal is complete: no notice is shown and the link made above is left alone.
    desktop->ignoreRepository(repository); // no account yet: cannot be ignored
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(splits.currentLink(repository), linked);

    splits.setAccount(QStringLiteral("acct"));
    desktop->ignoreRepository(repository);
    EXPECT_EQ(lastNotice(), QStringLiteral("Ignored site"));
    EXPECT_TRUE(splits.ignoring().contains(*repository.identity));
    // Ignoring also takes the link away, so the undo has to restore two things, the repository's
    // place among those not ignored and its earlier link.
    EXPECT_EQ(splits.currentLink(repository), std::nullopt);
    model->notices()->performAction();
    EXPECT_FALSE(splits.ignoring().contains(*repository.identity));
    EXPECT_EQ(splits.currentLink(repository), linked);

    desktop->unlinkRepository(repository);
    EXPECT_EQ(lastNotice(), QStringLiteral("Unlinked site"));
    // Unlinking leaves an explicit choice of no project, which differs from the missing link after
    // ignoring. The undo puts back the link to p1 that was there before.
    EXPECT_EQ(splits.currentLink(repository), Quorvel::SplitAdvisor::LinkChoice::noProject());
    model->notices()->performAction();
    EXPECT_EQ(splits.currentLink(repository), linked);
}

} // namespace
