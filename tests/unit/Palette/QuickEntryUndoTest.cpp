// The palette's last change: the 300-second window, one undo at a time,
// what an undo tells the user, and taking a split offer.
#include "unit/Palette/QuickEntryHarness.h"

#include "Services/SplitApplier/SavedChange.h"

#include <QSignalSpy>

using namespace QuickEntryTesting;

namespace {

// Opens a palette once the harness is set up. SplitOfferTest needs another context and replaces
// `quick` after this.
class QuickEntryUndoTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        open();
    }
    // Gives std::nullopt when no notice is showing, so a comparison with an expected text fails
    // normally instead of reading through a null pointer.
    std::optional<QString> noticeText() const
    {
        return notices.current() ? std::optional(notices.current()->text()) : std::nullopt;
    }
};

// The end of the window is exclusive: a change 299.999999 seconds old can still be undone, one
// exactly 300 seconds old can't.
TEST_F(QuickEntryUndoTest, AChangeCanBeUndoneForLessThan300Seconds)
{
    struct Case {
        const char* name;
        double after;
        bool runs;
    };
    const Case cases[] = {{"at once", 0, true}, {"at 299 s", 299, true}, {"at 299.999999 s", 299.999999, true},
                          {"at 300 s", 300, false}, {"later", 3600, false}};
    const Instant start = now;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the start before finish(), so that the age of each change is exactly `after` and
        // doesn't add up over the cases.
        now = start;
        int undone = 0;
        quick->finish(QStringLiteral("Started Review"), [&undone] {
            ++undone;
            return nothing();
        });
        EXPECT_EQ(announced.back(), QStringLiteral("Started Review"));
        now = QuorvelTest::plusSeconds(start, c.after);
        EXPECT_EQ(quick->undoable().has_value(), c.runs);
        // Called for expired changes too, since undoLast() has to refuse them itself. The counter
        // is read without waiting, so the undo must begin before the call returns.
        quick->undoLast();
        EXPECT_EQ(undone, c.runs ? 1 : 0);
        // A late one stays but is no longer offered.
        EXPECT_EQ(quick->done().has_value(), !c.runs);
    }
}

TEST_F(QuickEntryUndoTest, ASecondUndoWhileTheFirstRunsDoesNothing)
{
    // The undo waits on this answer, which keeps the first one running while the second call comes
    // in. The lambda holds a copy, and answering the original still releases it.
    PendingAnswer<bool> answer;
    int undos = 0;
    quick->finish(QStringLiteral("Stopped Review"), [&undos, answer] {
        ++undos;
        return waitOn(answer.wait());
    });
    QSignalSpy ended(quick.get(), &QuickEntry::undoEnded);
    quick->undoLast();
    quick->undoLast();
    EXPECT_EQ(undos, 1);
    answer.answer(true);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    // A successful undo puts "Undone: " before the summary given to finish().
    EXPECT_EQ(noticeText(), QStringLiteral("Undone: Stopped Review"));
    EXPECT_FALSE(notices.current()->isError());
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_FALSE(quick->done());
}

// The failure's own text is shown if it has one, otherwise a fixed sentence. It appears both as
// the palette's error and as an error notice.
TEST_F(QuickEntryUndoTest, AFailedUndoShowsItsDescriptionOrOurs)
{
    struct Case {
        const char* name;
        QString description;
        QString shown;
    };
    const Case cases[] = {
        {"a description", "disk I/O error", "disk I/O error"},
        {"none", "", "Couldn't undo."},
    };
    QSignalSpy ended(quick.get(), &QuickEntry::undoEnded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString description = c.description;
        quick->finish(QStringLiteral("Added Review"), [description] { return failWith(description); });
        // One spy serves both cases, so each waits for one signal more than there were before.
        const auto before = ended.count();
        quick->undoLast();
        ASSERT_TRUE(runUntil([&] { return ended.count() == before + 1; }));
        EXPECT_EQ(quick->error(), c.shown);
        EXPECT_EQ(noticeText(), c.shown);
        EXPECT_TRUE(notices.current()->isError());
        EXPECT_FALSE(quick->done()); // no retry
    }
}

class SplitOfferTest : public QuickEntryUndoTest {
protected:
    QuickEntryContext splitting()
    {
        QuickEntryContext c = context();
        // Not a coroutine itself: it reads `outcome` and `refuse` at the call and hands copies to
        // answerSplit(). A test can therefore change both between two takes with the same palette.
        c.applySplit = [this](QuorvelKit::SplitSuggestion, TimeEntryResponse entry,
                              Tracker*) -> QCoro::Task<QuickEntryContext::SplitOutcome> {
            applied.push_back(entry);
            return answerSplit(outcome, refuse);
        };
        c.undoSplit = [this](Quorvel::SavedChange change, Tracker*) -> QCoro::Task<void> {
            undone.push_back(change);
            return nothing();
        };
        // Puts the entry's description into the summary, which shows whether the palette used the
        // offered entry ("as offered") or the tracker's ("10:30").
        c.splitSummary = [this](const Quorvel::SplitOffer& offer, const QuorvelKit::Catalog&,
                                const QuorvelKit::UserTime&) { return QStringLiteral("Acme until ") + offer.entry.description; };
        return c;
    }
    // The parameters are taken by value so that the coroutine owns them. Its exception is kept in
    // the task and comes out where the task is awaited, as with a failing save.
    static QCoro::Task<QuickEntryContext::SplitOutcome> answerSplit(QuickEntryContext::SplitOutcome outcome,
                                                                    bool refuse)
    {
        if (refuse) throw std::runtime_error("The entry changed since.");
        co_return outcome;
    }
    void openSplitting()
    {
        // Replaces the palette from SetUp(), and with it the close callback, which has to be set
        // again.
        quick = std::make_unique<QuickEntry>(splitting());
        quick->setClose([this] { ++closes; });
    }
    Quorvel::SplitOffer offer() const
    {
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("e1"), QuorvelTest::plusSeconds(now, -3600), now);
        entry.description = QStringLiteral("as offered");
        return Quorvel::SplitOffer{entry, {}};
    }

    QuickEntryContext::SplitOutcome outcome = std::monostate{};
    bool refuse = false;
    std::vector<TimeEntryResponse> applied;
    std::vector<Quorvel::SavedChange> undone;
};

TEST_F(SplitOfferTest, TheOffersGoBeforeTheSavingWhateverComesOfIt)
{
    openSplitting();
    // The entry as it stands now, not as it was offered.
    TimeEntryResponse current = offer().entry;
    current.description = QStringLiteral("10:30");
    // Has the same id as the offer, "e1", by which the palette can find the present entry.
    QuorvelTest::probe(*tracker).setServerEntries({current});
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);

    refuse = true;
    // The failure reaches the caller, yet the offer is already cleared and there is nothing to
    // undo.
    EXPECT_THROW(QuorvelTest::waitFor(quick->takeSplitOffer(offer())), std::runtime_error);
    EXPECT_EQ(cleared, QStringList{QStringLiteral("e1")});
    EXPECT_FALSE(quick->done());

    refuse = false;
    outcome = std::monostate{};
    QuorvelTest::waitFor(quick->takeSplitOffer(offer()));
    // Nothing was saved, so the offer goes to the editor and no change is recorded.
    EXPECT_EQ(edited, QStringList{QStringLiteral("e1")});
    EXPECT_FALSE(quick->done());

    const Quorvel::SavedChange change{current, {QStringLiteral("n1")}};
    outcome = change;
    QuorvelTest::waitFor(quick->takeSplitOffer(offer()));
    // One clearing for each of the three takes, whether refused, edited or saved.
    EXPECT_EQ(cleared.size(), 3);
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied.back().description, QStringLiteral("10:30"));
    ASSERT_TRUE(quick->done());
    EXPECT_EQ(quick->done()->summary, QStringLiteral("Split: Acme until 10:30"));
    // Holds a single text, so the first two takes announced nothing.
    EXPECT_EQ(announced, QStringList{QStringLiteral("Split: Acme until 10:30")});

    QSignalSpy ended(quick.get(), &QuickEntry::undoEnded);
    quick->undoLast();
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    // The undo gets back the very change that the saving returned.
    EXPECT_EQ(undone, std::vector<Quorvel::SavedChange>{change});
    EXPECT_EQ(noticeText(), QStringLiteral("Undone: Split: Acme until 10:30"));
}

// Each call completes without an error and leaves no trace. The offer isn't cleared either, unlike
// in a take whose saving fails.
TEST_F(SplitOfferTest, NothingHappensWithoutATracker)
{
    openSplitting();
    withTracker = false;
    QuorvelTest::waitFor(quick->takeSplitOffer(offer()));
    QuorvelTest::waitFor(quick->stopTimer(QStringLiteral("Stopped")));
    QuorvelTest::waitFor(quick->startTimer({}, now, QStringLiteral("Started")));
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(quick->done());
}

} // namespace
