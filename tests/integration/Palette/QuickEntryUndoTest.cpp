// The palette's last change: the 300-second window, one undo at a time,
// what an undo tells the user, and taking a split offer.
#include "integration/Palette/QuickEntryHarness.h"

#include "Services/SplitApplier/SavedChange.h"

#include <QSignalSpy>

using namespace QuickEntryTesting;

namespace {

// Checks what the palette keeps of its last change and how that change is taken back. finish()
// stores a summary with an undo closure; undoLast() runs the closure while the change is young
// enough, and the outcome reaches the user as a notice. The split-offer tests end in the same
// place: takeSplitOffer() has the applier save, the saved change becomes the palette's last one,
// and undoLast() must lead back to the applier. Time is the harness's `now`, moved by hand.
class QuickEntryUndoTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        open();
    }
    std::optional<QString> noticeText() const
    {
        return notices->current() ? std::optional(notices->current()->text()) : std::nullopt;
    }
};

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
    // The age counts from finish(), so the clock returns to the same start for each case. What a
    // late case leaves behind is replaced by the next finish().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = start;
        int undone = 0;
        quick->finish(QStringLiteral("Started Review"), [&undone] {
            ++undone;
            return nothing();
        });
        EXPECT_EQ(announced().back(), QStringLiteral("Started Review"));
        now = QuorvelTest::plusSeconds(start, c.after);
        EXPECT_EQ(quick->undoable().has_value(), c.runs);
        // Called for expired changes too: undoLast() has to refuse by itself, not rely on a caller
        // asking undoable() first. The count is read straight after, so a permitted undo must
        // begin within the call.
        quick->undoLast();
        EXPECT_EQ(undone, c.runs ? 1 : 0);
        // A late one stays but is no longer offered.
        EXPECT_EQ(quick->done().has_value(), !c.runs);
    }
}

TEST_F(QuickEntryUndoTest, ASecondUndoWhileTheFirstRunsDoesNothing)
{
    // Keeps the first undo suspended so that the second call arrives while it runs. The closure
    // captures a copy, so answering through the test's own object relies on copies sharing one
    // state.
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
    EXPECT_EQ(noticeText(), QStringLiteral("Undone: Stopped Review"));
    EXPECT_FALSE(notices->current()->isError());
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_FALSE(quick->done());
}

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
        // One spy serves both cases, so the wait is for one end more than before. The count is
        // taken ahead of undoLast() in case the undo fails at once.
        const auto before = ended.count();
        quick->undoLast();
        ASSERT_TRUE(runUntil([&] { return ended.count() == before + 1; }));
        EXPECT_EQ(quick->error(), c.shown);
        EXPECT_EQ(noticeText(), c.shown);
        EXPECT_TRUE(notices->current()->isError());
        EXPECT_FALSE(quick->done()); // no retry
    }
}

class SplitOfferTest : public QuickEntryUndoTest {
protected:
    // An offer for an entry of one hour that ends at `now`, built anew on each call. Its
    // description is there to be told apart from the text the tracker holds later.
    Quorvel::SplitOffer offer() const
    {
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("e1"), QuorvelTest::plusSeconds(now, -3600), now);
        entry.workspaceId = workspace;
        entry.description = QStringLiteral("as offered");
        return Quorvel::SplitOffer{entry, {}};
    }
    // The desktop's split advisor holds the offer, as after a tick.
    void offered() { desktop->splits()->setOffer(offer()); }
    bool stillOffered() const { return desktop->splits()->offer().has_value(); }

    // The split applier's text for the change (the desktop harness's applier).
    static inline const QString summary = QStringLiteral("Split: Acme until 10:30, then Beta");
};

TEST_F(SplitOfferTest, TheOffersGoBeforeTheSavingWhateverComesOfIt)
{
    // The entry as it stands now, not as it was offered.
    TimeEntryResponse current = offer().entry;
    current.description = QStringLiteral("10:30");
    setServerEntries({current});
    current = *tracker->entry(QStringLiteral("e1"));

    offered();
    // A failed save throws to the caller, yet the offer is already gone and does not come back.
    // Nothing is kept for undo either.
    applier->failApply.insert(QStringLiteral("e1"));
    EXPECT_THROW(QuorvelTest::waitFor(quick->takeSplitOffer(offer())), std::runtime_error);
    EXPECT_FALSE(stillOffered());
    EXPECT_FALSE(quick->done());

    // The applier needs the editor: the offer opens there.
    offered();
    applier->failApply.clear();
    applier->needsDetails.insert(QStringLiteral("e1"));
    QuorvelTest::waitFor(quick->takeSplitOffer(offer()));
    EXPECT_FALSE(stillOffered());
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened.back().entry);
    EXPECT_EQ(opened.back().entry->id, QStringLiteral("e1"));
    EXPECT_EQ(shownMain(), 1);
    EXPECT_FALSE(quick->done());

    offered();
    applier->needsDetails.clear();
    QuorvelTest::waitFor(quick->takeSplitOffer(offer()));
    EXPECT_FALSE(stillOffered());
    // Three applications, though one change was saved: the list also holds the attempt that failed
    // and the one that went to the editor.
    EXPECT_EQ(applier->applied, (QStringList{"e1", "e1", "e1"}));
    ASSERT_TRUE(quick->done());
    EXPECT_EQ(quick->done()->summary, summary);
    EXPECT_EQ(announced(), QStringList{summary});

    QSignalSpy ended(quick.get(), &QuickEntry::undoEnded);
    quick->undoLast();
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    // The undo is the applier's, of the change it saved of the entry as it stood.
    ASSERT_EQ(applier->undone.size(), 1u);
    ASSERT_TRUE(applier->undone[0].before);
    EXPECT_EQ(applier->undone[0].before->description, QStringLiteral("10:30"));
    EXPECT_EQ(noticeText(), QStringLiteral("Undone: ") + summary);
}

TEST_F(SplitOfferTest, NothingHappensWithoutATracker)
{
    offered();
    // Without a tracker the three calls below finish without throwing and change nothing. The
    // offer stays as well, unlike after a failed save.
    setWithTracker(false);
    QuorvelTest::waitFor(quick->takeSplitOffer(offer()));
    QuorvelTest::waitFor(quick->stopTimer(QStringLiteral("Stopped")));
    QuorvelTest::waitFor(quick->startTimer({}, now, QStringLiteral("Started")));
    EXPECT_TRUE(stillOffered());
    EXPECT_TRUE(applier->applied.isEmpty());
    EXPECT_FALSE(quick->done());
}

} // namespace
