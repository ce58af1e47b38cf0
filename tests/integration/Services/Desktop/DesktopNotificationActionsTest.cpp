// The answers to the app's notifications: every row of the dispatch, each
// with the state it needs present and absent.
#include "integration/Services/Desktop/DesktopOffersHarness.h"

namespace {

using namespace DesktopTesting;
using Action = Quorvel::Notifier::Action;
using Kind = Quorvel::Notifier::Kind;

// Checks what handleAction does for pairs of answer and notification kind. The main test walks a
// table whose rows share one controller: reset wipes the state of earlier rows, the row's given
// sets the offer it needs, handleAction runs, and the row's check reads the result. The other
// tests cover timers started and stopped, an unknown category and a controller made without
// startOffers. A new row that changes further state needs that state added to reset.
class DesktopNotificationActionsTest : public DesktopOffersHarness {
protected:
    // Forgets what earlier rows left behind; the drift's statement is
    // held unanswered.
    void reset(const DriftOffer& drift)
    {
        desktop->setChangeOffer(std::nullopt);
        desktop->setPausedEntry(std::nullopt);
        desktop->setReviewing(std::nullopt);
        desktop->splits()->setOffer(std::nullopt);
        desktop->splits()->setDriftOffer(std::nullopt);
        // An earlier row may have answered the statement of s1, so it is recorded again here;
        // otherwise an answered check in a later row could pass on an old answer.
        state(drift);
        // The dismissed set is not emptied between rows, so its size is noted after the offers are
        // cleared and the checks compare against it.
        dismissals = desktop->splits()->dismissed().size();
        applier->applied.clear();
        model->setEditing(std::nullopt);
        // Starting from reports makes a jump to the timer visible, and lets a row prove that the
        // section was left alone.
        model->setSection(Quorvel::AppSection::reports);
        model->setWantsDescriptionFocus(false);
        activation->activations.clear();
        inbox->reviewingNow = false;
    }
    // The advisor's dismissals when the row began.
    std::size_t dismissals = 0;
};

// Both entries are stopped: e1 on p1 is the subject of the split offer, and s1, shared between p1
// and p2, that of the drift. The ids tell the offers apart: an applied or dismissed e1 points to
// the split offer, an answered s1 to the drift.
TEST_F(DesktopNotificationActionsTest, EachAnswerDoesItsRowWithTheStateThereAndGone)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Docs"), at(8, 0), at(8, 30), QStringLiteral("p1"));
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(7, 0), at(7, 30), std::nullopt, true);
    startOffers();
    const TimeEntryResponse stopped = *entry(QStringLiteral("e1"));
    const TimeEntryResponse split = *entry(QStringLiteral("s1"));
    const SplitOffer offer = splitOffer(stopped);
    const DriftOffer drift = quietDrift(split, at(7, 15));

    struct Row {
        const char* name;
        // No action stands for a click on the notification itself instead of one of its buttons.
        std::optional<Action> action;
        Kind kind;
        std::function<void()> given;
        std::function<void()> check;
    };
    // The lambdas capture locals by reference, so the table must not outlive this test body. An
    // ASSERT inside a check leaves only that lambda, and the loop goes on with the next row.
    const std::vector<Row> rows = {
        {"split with an offer", Action::split, Kind::reminder, [&] { desktop->splits()->setOffer(offer); },
         [&] { EXPECT_EQ(applier->applied, QStringList{QStringLiteral("e1")}); }},
        {"split without one", Action::split, Kind::splitOffer, [] {}, [&] { EXPECT_TRUE(applier->applied.isEmpty()); }},
        {"switchProject with a switch", Action::switchProject, Kind::switchOffer,
         [&] { desktop->setChangeOffer(ChangeOffer{offer}); },
         [&] {
             EXPECT_EQ(applier->applied, QStringList{QStringLiteral("e1")});
             EXPECT_FALSE(desktop->changeOffer());
         }},
        {"switchProject without an offer", Action::switchProject, Kind::switchOffer, [] {},
         [&] { EXPECT_TRUE(applier->applied.isEmpty()); }},
        {"keep on a reminder keeps the change offer", Action::keep, Kind::reminder,
         [&] { desktop->setChangeOffer(ChangeOffer{drift}); },
         [&] {
             // The kind decides what keep means: under a reminder the drift stays open, under
             // focusDone it is cleared but not answered, and under switchOffer it is cleared and
             // answered.
             EXPECT_TRUE(desktop->changeOffer());
             EXPECT_FALSE(answered(QStringLiteral("s1")));
         }},
        {"keep on focusDone clears it", Action::keep, Kind::focusDone,
         [&] { desktop->setChangeOffer(ChangeOffer{drift}); },
         [&] {
             EXPECT_FALSE(desktop->changeOffer());
             EXPECT_FALSE(answered(QStringLiteral("s1")));
         }},
        {"keep on a switch calls nothing", Action::keep, Kind::switchOffer,
         [&] { desktop->setChangeOffer(ChangeOffer{offer}); },
         [&] {
             // A change offer can hold a split offer or a drift. This one holds a split offer, so
             // keep drops it without recording a dismissal or an answer.
             EXPECT_FALSE(desktop->changeOffer());
             EXPECT_FALSE(answered(QStringLiteral("s1")));
             EXPECT_EQ(desktop->splits()->dismissed().size(), dismissals);
         }},
        {"keep on a drift answers it", Action::keep, Kind::switchOffer,
         [&] { desktop->setChangeOffer(ChangeOffer{drift}); },
         [&] {
             EXPECT_FALSE(desktop->changeOffer());
             EXPECT_TRUE(answered(QStringLiteral("s1")));
         }},
        {"keep on a split offer dismisses it", Action::keep, Kind::splitOffer, [&] { desktop->splits()->setOffer(offer); },
         [&] {
             EXPECT_TRUE(desktop->splits()->dismissed().count(QStringLiteral("e1")));
             EXPECT_EQ(desktop->splits()->dismissed().size(), dismissals + 1);
             EXPECT_FALSE(desktop->splits()->offer());
         }},
        {"keep on a split offer without one", Action::keep, Kind::splitOffer, [] {},
         [&] { EXPECT_EQ(desktop->splits()->dismissed().size(), dismissals); }},
        {"undo on quickEntry goes to the palette", Action::undo, Kind::quickEntry, [] {},
         [&] { EXPECT_EQ(quick ? quick->undos : 0, 1); }},
        {"review on dayReview without an offered day opens today", Action::review, Kind::dayReview, [] {},
         [&] {
             ASSERT_TRUE(desktop->reviewing());
             // With no day offered, the review button falls back to the one day that holds now,
             // while a plain click further down opens no review.
             EXPECT_EQ(desktop->reviewing()->days,
                       std::vector<QuorvelKit::DayKey>{model->tracker()->time().dayKey(now)});
             EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
         }},
        {"review on proposals opens them", Action::review, Kind::proposals, [] {},
         [&] {
             EXPECT_TRUE(inbox->reviewingNow);
             EXPECT_FALSE(desktop->reviewing());
         }},
        {"review on a reminder opens the proposals", Action::review, Kind::reminder, [] {},
         [&] { EXPECT_TRUE(inbox->reviewingNow); }},
        {"click on a reminder opens the timer", std::nullopt, Kind::reminder, [] {},
         [&] {
             EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
             EXPECT_TRUE(model->wantsDescriptionFocus());
         }},
        {"click on a split offer edits it", std::nullopt, Kind::splitOffer, [&] { desktop->splits()->setOffer(offer); },
         [&] {
             ASSERT_TRUE(model->editing());
             EXPECT_EQ(model->editing()->entry->id, QStringLiteral("e1"));
         }},
        {"click on a switch offer edits the drift", std::nullopt, Kind::switchOffer,
         [&] { desktop->setChangeOffer(ChangeOffer{drift}); },
         [&] {
             ASSERT_TRUE(model->editing());
             EXPECT_EQ(model->editing()->entry->id, QStringLiteral("s1"));
             EXPECT_TRUE(answered(QStringLiteral("s1")));
             EXPECT_FALSE(desktop->changeOffer());
         }},
        {"click on a cleared switch offer brings the app forward", std::nullopt, Kind::switchOffer, [] {},
         [&] {
             // With the offer already gone there is nothing to edit, so the click only activates
             // the app once; the section keeps the reports value from reset.
             EXPECT_FALSE(model->editing());
             EXPECT_EQ(activation->activations.size(), 1);
             EXPECT_EQ(model->section(), Quorvel::AppSection::reports);
         }},
        {"click on a day review without an offered day", std::nullopt, Kind::dayReview, [] {},
         [&] {
             EXPECT_FALSE(desktop->reviewing());
             EXPECT_EQ(activation->activations.size(), 1);
         }},
        {"click on proposals opens them", std::nullopt, Kind::proposals, [] {},
         [&] { EXPECT_TRUE(inbox->reviewingNow); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(drift);
        row.given();
        desktop->handleAction(row.action, row.kind);
        settle(20);
        row.check();
    }
}

// The first answer uses up the paused entry and starts a timer with its description and project;
// the second finds none and starts a timer with neither.
TEST_F(DesktopNotificationActionsTest, ContinueStartsThePausedEntryOnceThenAnEmptyTimer)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Write docs"), at(8, 0), at(8, 30), QStringLiteral("p1"));
    startOffers();
    desktop->setPausedEntry(*entry(QStringLiteral("e1")));

    desktop->handleAction(Action::continueEntry, Kind::breakOver);
    EXPECT_FALSE(desktop->pausedEntry());
    ASSERT_TRUE(runUntil([&] { return running().has_value(); }));
    EXPECT_EQ(running()->description, QStringLiteral("Write docs"));
    EXPECT_EQ(running()->projectId, QStringLiteral("p1"));
    const QString first = running()->id;

    desktop->handleAction(Action::continueEntry, Kind::breakOver);
    // The first timer is still running when the second answer arrives, so waiting for any running
    // entry would succeed at once; the changed id marks the new one.
    ASSERT_TRUE(runUntil([&] { return running() && running()->id != first; }));
    EXPECT_EQ(running()->description, QString());
    EXPECT_FALSE(running()->projectId);
}

// r1 is seeded without a stop, so it is running at the start. The clock stays at 09:05 for both
// answers: r1 stops at that time and the new, empty timer starts at it.
TEST_F(DesktopNotificationActionsTest, StartAndStopAnswerWithTheTimer)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, QStringLiteral("p1"));
    startOffers();
    now = at(9, 5);
    desktop->handleAction(Action::stopTimer, Kind::focusDone);
    EXPECT_EQ(serverStop(QStringLiteral("r1")), isoText(at(9, 5)));
    ASSERT_TRUE(runUntil([&] { return !running().has_value(); }));

    desktop->handleAction(Action::startTimer, Kind::reminder);
    ASSERT_TRUE(runUntil([&] { return running().has_value(); }));
    EXPECT_EQ(running()->start, at(9, 5));
    EXPECT_EQ(running()->description, QString());
}

TEST_F(DesktopNotificationActionsTest, AnUnknownCategoryIsAReminder)
{
    startOffers();
    model->setSection(Quorvel::AppSection::reports);
    // This goes through the notification center instead of handleAction, with Apple's identifier
    // for a plain click, and has to end where a click on a reminder does.
    center->respond(QStringLiteral("com.apple.UNNotificationDefaultActionIdentifier"), QStringLiteral("somethingElse"));
    EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
    EXPECT_TRUE(model->wantsDescriptionFocus());
}

// The model and controller are made directly, without startOffers. The same answer opens today's
// review in the table above; here it has to return with no review open.
TEST_F(DesktopNotificationActionsTest, ReviewWithoutATrackerDoesNothing)
{
    model = makeModel();
    makeDesktop(false);
    desktop->handleAction(Action::review, Kind::dayReview);
    EXPECT_FALSE(desktop->reviewing());
}

} // namespace
