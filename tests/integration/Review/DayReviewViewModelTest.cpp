// The day review screen's model over the desktop controller and the
// stand-in: the selection after answers and keys, paging and the Day/Week
// switch, Take All, the texts; the review card; the day button.
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Review/DayReviewViewModel.h"
#include "Review/ReviewCardModel.h"
#include "Review/ReviewDays.h"
#include "Services/Review/DayReview.h"
#include "Time/CalendarLayout.h"
#include "Time/UserTime.h"

#include <QSignalSpy>

namespace {

using namespace DesktopTesting;
using Quorvel::DayReviewViewModel;
using Quorvel::ReviewCardModel;
using Quorvel::ReviewScope;
using QuorvelKit::DayKey;

// Runs the day review model and the review card against the harness's desktop controller, with the
// items to review supplied through the shared review object. A test seeds entries, starts the
// offers, fills review->found and calls open(), which sets the desktop's scope and creates the
// view on first use. Keys and calls then go through the view, and their effect is read back from
// the view and from the desktop. Entries must be loaded before items are built from them, and
// takes finish later, so settled() has to come before checks on their result.
class DayReviewViewModelTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        realApplier = true;
        readAgentLogs();
        // Six in the evening puts the seeded entries of today, the last of which ends at 14:00, in
        // the past.
        now = at(18, 0);
    }

    void TearDown() override
    {
        // The view and the card were given plain pointers to the desktop and the tracker, so they
        // go before the base class takes those down.
        view.reset();
        card.reset();
        DesktopOffersHarness::TearDown();
    }

    // Three entries of today (09:00, 11:00, 13:00), each offered for a split.
    void startWithThree()
    {
        seedEntry(QStringLiteral("e1"), QStringLiteral("One"), at(9, 0), at(10, 0), QStringLiteral("p1"));
        seedEntry(QStringLiteral("e2"), QStringLiteral("Two"), at(11, 0), at(12, 0), QStringLiteral("p1"));
        seedEntry(QStringLiteral("e3"), QStringLiteral("Three"), at(13, 0), at(14, 0), QStringLiteral("p1"));
        startOffers();
        // The evening's look for a day to review has read the logs.
        ASSERT_TRUE(runUntil([&] { return splitAdvisor->isKept(today()); }));
        review->byDay = true;
        for (const char* id : {"e1", "e2", "e3"}) review->found.push_back(splitItem(QString::fromLatin1(id)));
        open({today()});
    }

    // Dereferences the entry without a check, so it must already be loaded when this is called.
    ReviewItem splitItem(const QString& id) { return ReviewItem::split(splitOffer(*entry(id))); }
    // Item ids carry their kind in front: entry e1 becomes "split|e1". The desktop's reviewed set
    // and the view's selection both use this form.
    static QString itemId(const char* entryId) { return QStringLiteral("split|") + QString::fromLatin1(entryId); }

    // Follows the harness clock and the tracker's time settings, not the machine's date, which
    // keeps expected days fixed.
    DayKey today() const { return model->tracker()->time().dayKey(now); }
    DayKey day(qint64 offset) const { return model->tracker()->time().addingDays(offset, today()); }
    std::vector<DayKey> week(const DayKey& of) const
    {
        return QuorvelKit::CalendarLayout::weekDays(of, model->tracker()->time());
    }

    void open(std::vector<DayKey> days)
    {
        desktop->setReviewing(ReviewScope{std::move(days)});
        // The view is made once and kept. Later calls only change the desktop's scope, so they
        // also check that an existing view follows it.
        if (!view) {
            view = std::make_unique<DayReviewViewModel>();
            view->setDesktop(desktop.get());
            view->setTracker(model->tracker());
        }
    }

    // The result tells whether the view handled the key, which is not the same as whether anything
    // happened.
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return view->handleKey(key, int(modifiers)); }
    // Waits for single takes and for Take All alike; the result must be asserted, as it is false
    // when the wait ends without both being over.
    bool settled() { return runUntil([&] { return view->busyIds().isEmpty() && !view->takingAll(); }); }

    std::unique_ptr<DayReviewViewModel> view;
    std::unique_ptr<ReviewCardModel> card;
};

} // namespace

TEST_F(DayReviewViewModelTest, TakingTheSelectedItemSelectsTheOneThatMovesIntoItsPlace)
{
    startWithThree();
    countTasks();
    ASSERT_TRUE(key(Qt::Key_Down));
    // The first Down picks e1, the second moves on to e2 at index 1.
    ASSERT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(view->selected(), itemId("e2"));
    EXPECT_EQ(view->selectedIndex(), 1);

    ASSERT_TRUE(key(Qt::Key_Return));
    EXPECT_TRUE(view->isBusy(itemId("e2")));
    // With Control held the key is not handled at all, whereas plain Return on a busy item counts
    // as handled, as the Take All test shows.
    EXPECT_FALSE(key(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(desktop->reviewed().contains(itemId("e2")));
    // Taking e2 leaves e1 and e3, and index 1 now belongs to e3.
    EXPECT_EQ(view->selected(), itemId("e3")) << "the former third";

    ASSERT_TRUE(key(Qt::Key_Return)); // the last: the new last
    ASSERT_TRUE(settled());
    // Only e1 is left, so index 1 is past the end and the selection falls back to the last item.
    EXPECT_EQ(view->selected(), itemId("e1"));

    ASSERT_TRUE(key(Qt::Key_Enter)); // the only one: none
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->selection(), std::nullopt);
    EXPECT_EQ(tasks, 3);
}

TEST_F(DayReviewViewModelTest, AClickKeepsThePositionTheArrowKeysLastKnew)
{
    startWithThree();
    ASSERT_TRUE(key(Qt::Key_Down));
    view->select(itemId("e3"));
    // Down set the position to 0, and selecting e3 directly leaves it there although e3 is third.
    EXPECT_EQ(view->selectedIndex(), 0);
    ASSERT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(settled());
    // Taking e3 leaves e1 and e2. Had the click moved the position to 2, the selection would have
    // ended on the last item, e2.
    EXPECT_EQ(view->selected(), itemId("e1")) << "the item now at position 0";
}

TEST_F(DayReviewViewModelTest, ArrowKeysAndKeysWithoutASelection)
{
    startWithThree();
    // Keys that act on an item are reported as unhandled while none is selected, and so is an
    // arrow key with Alt.
    EXPECT_FALSE(key(Qt::Key_Return));
    EXPECT_FALSE(key(Qt::Key_E));
    EXPECT_FALSE(key(Qt::Key_Backspace));
    EXPECT_FALSE(key(Qt::Key_Delete));
    EXPECT_FALSE(key(Qt::Key_Up, Qt::AltModifier));

    ASSERT_TRUE(key(Qt::Key_Up));
    EXPECT_EQ(view->selected(), itemId("e3")) << "up with nothing selected picks the last";
    // An empty id clears the selection, so that Down starts from nothing as Up did.
    view->select(QString());
    ASSERT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(view->selected(), itemId("e1")) << "down with nothing selected picks the first";
    EXPECT_TRUE(key(Qt::Key_Up)) << "up on the first is handled";
    EXPECT_EQ(view->selected(), itemId("e1"));
    EXPECT_EQ(view->selectedIndex(), 0);

    // Delete puts the selected item off; the next one takes its place.
    ASSERT_TRUE(key(Qt::Key_Delete));
    // Putting off takes effect at once, so there is no wait for settled() here, unlike after a
    // take.
    EXPECT_EQ(desktop->splits()->putOffIds(), QStringList{itemId("e1")});
    EXPECT_EQ(view->selected(), itemId("e2"));
}

TEST_F(DayReviewViewModelTest, ReturnOnABusyItemDoesNothing)
{
    startWithThree();
    countTasks();
    ASSERT_TRUE(key(Qt::Key_Down));
    ASSERT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(view->isBusy(itemId("e1")));
    // Calls take() directly, so the guard against a second start has to hold for callers other
    // than the keyboard too.
    view->take(itemId("e1"));
    ASSERT_TRUE(settled());
    // Gives a second task, if one had been started by mistake, time to be counted.
    settle(20);
    EXPECT_EQ(tasks, 1);
}

// A day's title names it once: the relative word or the weekday, then the date.
TEST_F(DayReviewViewModelTest, ADaysTitleNamesItOnce)
{
    startWithThree();
    // The harness's today is Monday, 7 January 2030. Three days back is Friday the 4th, and ten
    // days back crosses into 2029, so the year must come from the day itself.
    const struct {
        qint64 offset;
        const char* title;
    } cases[] = {
        {0, "Today \u00B7 7 January 2030"},
        {-1, "Yesterday \u00B7 6 January 2030"},
        {-3, "Friday \u00B7 4 January 2030"},
        {-10, "Friday \u00B7 28 December 2029"},
    };
    for (const auto& c : cases) {
        open({day(c.offset)});
        EXPECT_EQ(view->title(), QString::fromUtf8(c.title));
    }
}

TEST_F(DayReviewViewModelTest, PagingAndTheDayWeekSwitch)
{
    startWithThree();
    const QuorvelKit::UserTime& time = model->tracker()->time();
    // The scope ends with today, so there is nothing later to page to.
    EXPECT_TRUE(view->nextDisabled());
    view->page(-1);
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{day(-1)});
    EXPECT_FALSE(view->nextDisabled());
    EXPECT_EQ(view->previousHelp(), QStringLiteral("Previous day"));

    // From a week to the week before; a week that reaches past today holds today.
    open(week(today()));
    EXPECT_TRUE(view->nextDisabled());
    EXPECT_EQ(view->nextHelp(), QStringLiteral("Next week"));
    view->page(-1);
    EXPECT_EQ(desktop->reviewing()->days, week(day(-7)));

    // From the last seven days to the calendar week of the day seven before its first.
    const std::vector<DayKey> recent = Quorvel::DayReview::recentDays(today(), time);
    open(recent);
    EXPECT_EQ(view->title(), QStringLiteral("The last 7 days"));
    view->page(-1);
    // Paging back from this scope does not give another seven loose days but a whole calendar
    // week, found from the first shown day less seven.
    EXPECT_EQ(desktop->reviewing()->days, week(time.addingDays(-7, recent.front())));

    // Week to Day: the selected item's day, else today, else a past week's last day.
    open(week(today()));
    view->select(itemId("e2"));
    view->setWeek(false);
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{today()});
    view->setWeek(true);
    EXPECT_EQ(desktop->reviewing()->days, week(today()));
    // The selection is cleared first because a selected item's day would win over the other two
    // choices.
    view->select(QString());
    open(week(day(-14)));
    view->setWeek(false);
    // Fourteen days before 7 January is 24 December 2029. That week does not hold today, so its
    // last day is chosen.
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{week(day(-14)).back()});
}

TEST_F(DayReviewViewModelTest, TakeAllCountsTheTakeableAndLeavesWhatNeedsAProject)
{
    startWithThree();
    // Blockers are keyed by item id. With e2 blocked, two of the three items can be taken, which
    // is the number in the label.
    review->blockers[itemId("e2")] = QStringLiteral("needs a project");
    EXPECT_EQ(view->takeAllLabel(), QStringLiteral("Take All (2)"));
    EXPECT_EQ(view->takeAllHelp(), QStringLiteral("Save every suggestion here as offered; those that need a project or "
                                                  "details stay, with one Undo for all"));
    view->select(itemId("e1"));
    view->takeAll();
    EXPECT_TRUE(view->takingAll());
    EXPECT_EQ(view->takeAllLabel(), QStringLiteral("Saving\u2026"));
    EXPECT_FALSE(view->takeAllEnabled());
    // While everything is being taken, the blocked e2 counts as busy as well, so it cannot be
    // answered on its own in the meantime.
    EXPECT_EQ(view->busyIds(), (QStringList{itemId("e1"), itemId("e2"), itemId("e3")}));
    // Returns true although e1 is busy: the key is handled, it just has no effect.
    EXPECT_TRUE(key(Qt::Key_Return)); // busy: nothing more starts
    ASSERT_TRUE(settled());
    EXPECT_TRUE(view->busyIds().isEmpty());
    ASSERT_EQ(view->pending().size(), 1u);
    EXPECT_EQ(view->pending()[0].id(), itemId("e2"));
    // e2 is still pending but cannot be taken, so the label counts 0 while the list is not empty.
    EXPECT_EQ(view->takeAllLabel(), QStringLiteral("Take All (0)"));
    EXPECT_EQ(view->takeAllHelp(), QStringLiteral("Save every suggestion here as offered; those that need a project or "
                                                  "details stay, with one Undo for all"));
    // The help text depends on whether a pending item has a blocker, not on how many can be taken.
    review->blockers.clear();
    EXPECT_EQ(view->takeAllHelp(), QStringLiteral("Save every suggestion here as offered, with one Undo for all"));
}

TEST_F(DayReviewViewModelTest, TextsBeforeAndAfterLoadingAndWhenAllIsDone)
{
    startOffers();
    review->byDay = true;
    // No entries are seeded, so the list is empty both before and after loading, and only loaded()
    // separates the two texts.
    open({day(-1)});
    EXPECT_FALSE(view->loaded());
    EXPECT_TRUE(view->isEmpty());
    EXPECT_EQ(view->emptyTitle(), QStringLiteral("Reading agent logs\u2026"));
    // The text while reading says "these days" even for one day; the text after loading tells one
    // day from several.
    EXPECT_EQ(view->emptyText(), QStringLiteral("Reading agent logs for these days."));
    ASSERT_TRUE(runUntil([&] { return view->loaded(); }));
    EXPECT_EQ(view->emptyTitle(), QStringLiteral("Nothing to review"));
    EXPECT_EQ(view->emptySymbol(), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(view->emptyText(), QStringLiteral("No splits or untracked agent time on this day."));
    open(week(day(-7)));
    // Other days may have to be read first, so the wait is repeated before the text is checked.
    ASSERT_TRUE(runUntil([&] { return view->loaded(); }));
    EXPECT_EQ(view->emptyText(), QStringLiteral("No splits or untracked agent time on these days."));
}

TEST_F(DayReviewViewModelTest, AllDoneAndTheFooter)
{
    startWithThree();
    EXPECT_TRUE(view->showsKeyHints());
    // Putting an item off counts as answering it: three such answers give "3 of 3 done" and leave
    // nothing pending.
    for (const char* id : {"e1", "e2", "e3"}) view->notNow(itemId(id));
    EXPECT_TRUE(view->allDone());
    EXPECT_EQ(view->subtitle(), QStringLiteral("All done"));
    EXPECT_EQ(view->progressText(), QStringLiteral("3 of 3 done"));
    EXPECT_EQ(view->takeAllLabel(), QStringLiteral("Take All (0)"));
    EXPECT_FALSE(view->takeAllEnabled());
    EXPECT_FALSE(view->showsKeyHints());

    // Undo makes the item pending again, and the key hints return with it.
    view->undo(itemId("e2"));
    EXPECT_EQ(view->pendingCount(), 1);
    EXPECT_TRUE(view->showsKeyHints());
    // The notice and the key hints exclude each other; the hints come back once the notice is
    // dismissed, as e2 is still pending.
    model->notices()->show(QStringLiteral("Saved 2 suggestions"), Quorvel::Notice::Kind::success);
    EXPECT_TRUE(view->showsNotice());
    EXPECT_FALSE(view->showsKeyHints());
    model->notices()->dismiss();
    EXPECT_TRUE(view->showsKeyHints());

    view->close();
    // Closing ends the scope and also forgets the answers, so a review opened later does not start
    // with old ones.
    EXPECT_FALSE(desktop->reviewing());
    EXPECT_TRUE(desktop->reviewed().isEmpty());
}

TEST_F(DayReviewViewModelTest, TheCardOffersTheMostRecentPastDayUntilItIsPutOff)
{
    // The last argument of at() is a day offset: three entries lie on yesterday and one three days
    // back.
    seedEntry(QStringLiteral("y1"), QStringLiteral("Y1"), at(9, 0, -1), at(10, 0, -1), QStringLiteral("p1"));
    seedEntry(QStringLiteral("y2"), QStringLiteral("Y2"), at(11, 0, -1), at(12, 0, -1), QStringLiteral("p1"));
    seedEntry(QStringLiteral("y3"), QStringLiteral("Y3"), at(13, 0, -1), at(14, 0, -1), QStringLiteral("p1"));
    seedEntry(QStringLiteral("o1"), QStringLiteral("Old"), at(9, 0, -3), at(10, 0, -3), QStringLiteral("p1"));
    seedEntry(QStringLiteral("t1"), QStringLiteral("Today"), at(9, 0), at(10, 0), QStringLiteral("p1"));
    startOffers();
    review->byDay = true;
    card = std::make_unique<ReviewCardModel>();
    card->setDesktop(desktop.get());
    card->setTracker(model->tracker());
    // The test fetches nothing itself; the card's own loading must bring the entries in before
    // splitItem can use them.
    ASSERT_TRUE(runUntil([&] { return entry(QStringLiteral("o1")).has_value(); })) << "the card loads its three days";

    review->found = {splitItem(QStringLiteral("t1"))};
    EXPECT_FALSE(card->shows()) << "today is never offered";

    review->found = {splitItem(QStringLiteral("y1")), splitItem(QStringLiteral("y2")), splitItem(QStringLiteral("y3")),
                     splitItem(QStringLiteral("o1"))};
    ASSERT_TRUE(card->shows());
    // Four items are pending on two days, but the title counts only the three of the most recent
    // day.
    EXPECT_EQ(card->title(), QStringLiteral("Yesterday: 3 to review"));
    card->notNow();
    EXPECT_FALSE(card->shows()) << "no fall back to the older day";
    // What is stored is the day that was put off, so the card stays away for that day and not for
    // good.
    EXPECT_EQ(defaults->value(QStringLiteral("reviewCardDismissed")).toString(), day(-1).description());

    review->found = {splitItem(QStringLiteral("o1"))}; // yesterday answered: the pending day changed
    // The pending day is now three days back, which differs from the stored one, so the card shows
    // again.
    ASSERT_TRUE(card->shows());
    EXPECT_TRUE(card->title().endsWith(QStringLiteral(": 1 to review")));
    card->review();
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{day(-3)});
}

TEST_F(DayReviewViewModelTest, WithSuggestionsOffTheCardNeverShowsAndGathersNothing)
{
    seedEntry(QStringLiteral("y1"), QStringLiteral("Y1"), at(9, 0, -1), at(10, 0, -1), QStringLiteral("p1"));
    startOffers();
    const QuorvelKit::UserTime time = model->tracker()->time();
    // The entries are fetched by hand because the card, which loads them in the test above, must
    // stay idle here. The range runs to the start of tomorrow so that today is covered.
    QuorvelTest::waitFor(model->tracker()->fetchEntries(time.startOfDay(day(-7)), time.startOfDay(day(1))));
    ASSERT_TRUE(entry(QStringLiteral("y1")).has_value());
    settings.setUseAgentLogs(false); // suggestions off
    review->byDay = true;
    review->found = {splitItem(QStringLiteral("y1"))};
    // What the start and the fetch set going (the desktop's own looks at the
    // days) has asked by the time the review goes quiet; only the card's
    // asks count below.
    for (int round = 0; round < 40; ++round) {
        // The first round never counts as quiet, since nothing has had time to ask yet. After
        // that, one whole round without a question ends the loop, and 40 rounds end it in any
        // case.
        const bool quiet = round > 0 && review->askedDays.empty();
        review->askedDays.clear();
        if (quiet) break;
        settle(50);
    }
    card = std::make_unique<ReviewCardModel>();
    card->setDesktop(desktop.get());
    card->setTracker(model->tracker());
    EXPECT_FALSE(card->shows());
    EXPECT_EQ(card->title(), QString());
    // Questions could come late, so the loop runs on a little before the list is checked.
    settle(20);
    EXPECT_TRUE(review->askedDays.empty());
}

TEST_F(DayReviewViewModelTest, TheDayButtonOpensItsOneDayWhateverWasShown)
{
    startOffers();
    desktop->setReviewing(ReviewScope{week(today())});
    // Days are passed as text. The one day replaces the week that was open instead of being added
    // to it.
    Quorvel::ReviewDays::open(desktop.get(), {day(-2).description()});
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{day(-2)});
    Quorvel::ReviewDays::open(desktop.get(), {});
    // An empty list of days changes nothing: the earlier day stays open.
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{day(-2)});
}
