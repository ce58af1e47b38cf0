// The palette's rows driven as a new user drives them, over the app model
// signed in on the stateful stand-in and the desktop controller: start a
// timer from the home page, tag it on the tags page, move its start back,
// undo that; and tags created from a mention or the tags page, accepted or
// refused.
#include "integration/Palette/QuickEntryHarness.h"

#include "Coding/LenientISO8601DateTranscoder.h"
#include "Palette/QuickEntryRows.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

using namespace QuickEntryTesting;
using QuorvelStandin::Answer;
using OutboxTesting::minute;

const QByteArray tagsPath = "/api/workspaces/w1/tags";

class QuickEntryRowsTest : public QuickEntryHarness {
protected:
    // Not on a whole minute, so that the presets show their rounding.
    void SetUp() override
    {
        // The base class goes first, so that the clock and catalog set below replace its values
        // and are not overwritten by them.
        QuickEntryHarness::SetUp();
        now = *minute(60).addingSeconds(25);
        tags = {{QStringLiteral("g1"), QStringLiteral("ux")},
                {QStringLiteral("g2"), QStringLiteral("backend")},
                {QStringLiteral("g3"), QStringLiteral("Accessibility")}};
        projects = {catalogProject(QStringLiteral("p1"), QStringLiteral("Acme"), true)};
        clients.clear();
    }

    void start()
    {
        startApp();
        // A failed ASSERT inside startApp() leaves just that function. Without this check the
        // palette would be built over an app that did not start.
        if (HasFatalFailure()) return;
        makePalette();
        // Drops the requests made while signing in, so that the server's log begins with what the
        // palette does.
        server.clearRequests();
        quick->prepare();
    }

    // The listed row with that title, as the user finds it on screen.
    std::optional<QuickRow> titled(const QString& title)
    {
        for (const QuickRow& row : quick->rows())
            if (row.title == title) return row;
        return std::nullopt;
    }

    // Chooses the row (Return) and waits until its action ended.
    void choose(const QuickRow& row)
    {
        // The spy is connected before the action runs, because an action that ends at once would
        // otherwise send its signal unheard and the wait would time out. A refused action sends
        // the signal too.
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(row, row.primary);
        ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    }

    void type(const QString& text)
    {
        quick->setQuery(text);
        // The caret goes to the end of the text, where it stands after real typing, and is set
        // after the query because its position is counted in the new text.
        quick->setCaret(int(text.size()));
    }

    // The stand-in's record of the tracker's running entry.
    QJsonObject serverRunning()
    {
        const auto running = tracker->running();
        if (!running) return {};
        const auto e = serverEntry(running->id);
        return e && !e->contains(QStringLiteral("stop")) ? *e : QJsonObject();
    }
    std::optional<Instant> serverStart()
    {
        const QJsonObject e = serverRunning();
        // No running entry gives no value, so comparing the result with an expected instant fails
        // plainly instead of decoding an empty text.
        if (e.isEmpty()) return std::nullopt;
        return QuorvelAPI::LenientISO8601DateTranscoder::decode(e.value(QStringLiteral("start")).toString());
    }

    // Stores an entry on the stand-in with these details.
    void put(const QString& id, const QString& description, int startMinute, std::optional<int> stopMinute,
             QJsonObject more = {})
    {
        // The entry is seeded first and then read back, so that the extra fields are laid over a
        // complete record. A key in more replaces the seeded value of the same name.
        seed(id, description, startMinute, stopMinute);
        QJsonObject e = *serverEntry(id);
        for (auto it = more.begin(); it != more.end(); ++it) e.insert(it.key(), it.value());
        server.timeEntries().put(workspace, e);
    }
};

TEST_F(QuickEntryRowsTest, ANewUserStartsTagsMovesTheStartAndTakesItBack)
{
    start();

    // Nothing typed: the home page offers to start.
    const auto startRow = titled(QStringLiteral("Start timer"));
    ASSERT_TRUE(startRow);
    choose(*startRow);
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(closes, 1);
    ASSERT_FALSE(serverRunning().isEmpty()) << "the stand-in holds a running entry";
    // A fresh timer starts at the exact moment, with its 25 seconds. The rounding to whole minutes
    // belongs to the presets used further down.
    EXPECT_EQ(serverStart(), now);

    // Tags…, then Add on a tag.
    quick->prepare();
    const auto tagsRow = titled(QStringLiteral("Tags…"));
    ASSERT_TRUE(tagsRow);
    choose(*tagsRow);
    ASSERT_EQ(quick->depth(), 1);
    auto ux = titled(QStringLiteral("ux"));
    ASSERT_TRUE(ux);
    EXPECT_FALSE(ux->checked);
    EXPECT_EQ(ux->primary.label, QStringLiteral("Add"));
    choose(*ux);
    settled();
    EXPECT_EQ(serverRunning().value(QStringLiteral("tagIds")).toArray(), QJsonArray{"g1"});
    // The row is looked up again because the one held is a copy from before the choice and would
    // still be unchecked.
    ux = titled(QStringLiteral("ux"));
    ASSERT_TRUE(ux);
    EXPECT_TRUE(ux->checked) << "the row shows the tag at once";
    EXPECT_EQ(quick->depth(), 1) << "the page stays for more choices";

    // Escape leaves the page; then move the start back fifteen minutes.
    quick->pop();
    ASSERT_EQ(quick->depth(), 0);
    // Kept for the end of the test, where undo must bring back this instant with its seconds, not
    // a rounded one.
    const Instant formerStart = *serverStart();
    const auto changeRow = titled(QStringLiteral("Change start time…"));
    ASSERT_TRUE(changeRow);
    choose(*changeRow);
    const auto fifteen = titled(QStringLiteral("15 minutes ago"));
    ASSERT_TRUE(fifteen);
    choose(*fifteen);
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    // The present time is minute 60 and 25 seconds. The seconds are dropped and fifteen minutes
    // taken off, which gives minute 45 exactly.
    const Instant expected = *minute(60).addingSeconds(-15 * 60);
    EXPECT_EQ(serverStart(), expected) << "the current minute less 15 minutes";
    EXPECT_EQ(serverRunning().value(QStringLiteral("tagIds")).toArray(), QJsonArray{"g1"}) << "the tag stays";

    // The home page offers to take it back.
    quick->prepare();
    const QString summary = QStringLiteral("Started at ") + Quorvel::QuickEntryRows{quick.get(), tracker, now}.shortClock(expected);
    const auto undo = titled(QStringLiteral("Undo: ") + summary);
    ASSERT_TRUE(undo) << summary.toStdString();
    // Undo reports its end through undoEnded, whereas choose() waits for actionEnded, so this row
    // is run by hand with its own spy.
    QSignalSpy undone(quick.get(), &QuickEntry::undoEnded);
    quick->run(*undo, undo->primary);
    ASSERT_TRUE(runUntil([&] { return undone.count() == 1; }));
    settled();
    EXPECT_EQ(serverStart(), formerStart) << "the old start is back on the stand-in";
}

TEST_F(QuickEntryRowsTest, ATagCreatedOnTheTagsPageIsAddedAndTheQueryCleared)
{
    start();
    choose(*titled(QStringLiteral("Start timer")));
    settled();
    quick->prepare();
    choose(*titled(QStringLiteral("Tags…")));

    server.faults().failWith("POST", tagsPath, Answer::problem(409, R"({"title":"That name is taken.","status":409})"), 1);
    type(QStringLiteral("Research"));
    auto create = titled(QStringLiteral("Create tag “Research”"));
    ASSERT_TRUE(create);
    {
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(*create, create->primary);
        ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    }
    // The title from the server's answer is shown to the user as it stands.
    EXPECT_EQ(quick->error(), QStringLiteral("That name is taken."));
    EXPECT_EQ(quick->query(), QStringLiteral("Research")) << "a refusal keeps the query";
    // The tag must exist before it can be put on the entry, so a refused creation leaves the entry
    // without tags.
    EXPECT_TRUE(serverRunning().value(QStringLiteral("tagIds")).toArray().isEmpty());

    create = titled(QStringLiteral("Create tag “Research”"));
    ASSERT_TRUE(create);
    type(QStringLiteral("Research"));
    choose(*create);
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(quick->query(), QString()) << "cleared after the commit";
    const QJsonArray tagIds = serverRunning().value(QStringLiteral("tagIds")).toArray();
    ASSERT_EQ(tagIds.size(), 1);
    const auto research = titled(QStringLiteral("Research"));
    ASSERT_TRUE(research);
    EXPECT_TRUE(research->checked);
    EXPECT_EQ(research->id, QStringLiteral("tag:") + tagIds[0].toString());
    EXPECT_EQ(quick->rows().front().id, research->id) << "checked rows come first";
}

TEST_F(QuickEntryRowsTest, ATagCreatedFromAMentionBecomesAChipUnlessRefused)
{
    start();
    type(QStringLiteral("Plan #Research"));
    server.faults().failWith("POST", tagsPath, Answer::problem(400, R"({"title":"Names are limited.","status":400})"), 1);
    auto create = titled(QStringLiteral("Create tag “Research”"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->id, QStringLiteral("mention:create-tag"));
    {
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(*create, create->primary);
        ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    }
    EXPECT_EQ(quick->error(), QStringLiteral("Names are limited."));
    EXPECT_TRUE(quick->chips().isEmpty());
    // Since the text is kept, the same create row is offered again and the user can retry without
    // typing; the second attempt below does just that.
    EXPECT_EQ(quick->text(), QStringLiteral("Plan #Research")) << "the mention word stays";
    EXPECT_EQ(closes, 0);

    create = titled(QStringLiteral("Create tag “Research”"));
    ASSERT_TRUE(create);
    choose(*create);
    ASSERT_EQ(quick->chips().size(), 1);
    const auto* chip = std::get_if<QuorvelKit::EntrySentence::TagChip>(&quick->chips()[0]);
    ASSERT_TRUE(chip);
    // The chip holds just the tag's id, so the new tag must already be in the tracker's catalog
    // when the chip appears, or its name could not be found.
    EXPECT_TRUE(tracker->catalog().tag(chip->tagID));
    EXPECT_EQ(tracker->catalog().tag(chip->tagID)->name, QStringLiteral("Research"));
    EXPECT_FALSE(quick->text().contains(u'#'));
    EXPECT_EQ(closes, 0) << "a pick keeps the palette open";
}

TEST_F(QuickEntryRowsTest, StoppingRecordsHowLongTheTimerRan)
{
    put(QStringLiteral("r1"), QStringLiteral("Sync"), 0, std::nullopt);
    // The clock is set before start(). The timer began at minute 0, so at minute 65 and 9 seconds
    // it has run 1:05:09.
    now = *minute(65).addingSeconds(9);
    start();
    choose(*titled(QStringLiteral("Stop timer")));
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_TRUE(serverEntry(QStringLiteral("r1"))->contains(QStringLiteral("stop")));
    EXPECT_EQ(announced(), QStringList{"Stopped at 1:05:09"});

    put(QStringLiteral("r2"), QStringLiteral("Night"), 65, std::nullopt);
    // The second timer starts at minute 65 and is stopped 27 hours later. Hours go on past 24 and
    // are not turned into days: 27:00:00.
    now = minute(65 + 27 * 60);
    QuorvelTest::waitFor(tracker->refreshRunning());
    quick->prepare();
    choose(*titled(QStringLiteral("Stop timer")));
    settled();
    EXPECT_EQ(announced().last(), QStringLiteral("Stopped at 27:00:00"));
}

TEST_F(QuickEntryRowsTest, ContinuingStartsTheEntryAgainWithItsOwnBillableFlag)
{
    // The entry's own flag is set against its project's, so the test can tell which of the two the
    // new timer takes.
    put(QStringLiteral("e1"), QStringLiteral("Mockups"), 0, 30, {{"projectId", "p1"}, {"isBillable", false}});
    put(QStringLiteral("e2"), QString(), 30, 40);
    start();
    const auto mockups = titled(QStringLiteral("Mockups"));
    ASSERT_TRUE(mockups);
    EXPECT_EQ(mockups->primary.label, QStringLiteral("Continue"));
    choose(*mockups);
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    const QJsonObject running = serverRunning();
    EXPECT_EQ(running.value(QStringLiteral("description")).toString(), QStringLiteral("Mockups"));
    EXPECT_EQ(running.value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_FALSE(running.value(QStringLiteral("isBillable")).toBool()) << "the entry's flag, not the project's";
    // Continuing makes a new start at the present time; the old entry's start at minute 0 is not
    // taken over.
    EXPECT_EQ(serverStart(), now);

    quick->prepare();
    const auto unnamed = titled(QStringLiteral("No description"));
    ASSERT_TRUE(unnamed);
    // The same kind of row is worded by the state of the timer: "Continue" while none runs, and
    // "Switch to this" now that Mockups is running.
    EXPECT_EQ(unnamed->primary.label, QStringLiteral("Switch to this"));
    choose(*unnamed);
    settled();
    EXPECT_EQ(announced(), (QStringList{"Continuing “Mockups”", "Continuing “No description”"}));
    // "No description" is a text for the row and the announcement. The stored description must
    // stay empty, or the placeholder would become part of the user's data.
    EXPECT_EQ(serverRunning().value(QStringLiteral("description")).toString(), QString());
}

TEST_F(QuickEntryRowsTest, ATagRowRemovesEveryOccurrenceOrAddsTheTag)
{
    // The tag g2 is on the entry twice. Removing just the first would leave the row checked after
    // the user took the tag off; the result must be g1 alone.
    put(QStringLiteral("r1"), QStringLiteral("Sync"), 0, std::nullopt, {{"tagIds", QJsonArray{"g2", "g1", "g2"}}});
    start();
    choose(*titled(QStringLiteral("Tags…")));
    auto backend = titled(QStringLiteral("backend"));
    ASSERT_TRUE(backend);
    ASSERT_TRUE(backend->checked);
    EXPECT_EQ(backend->primary.label, QStringLiteral("Remove"));
    choose(*backend);
    settled();
    EXPECT_EQ(serverRunning().value(QStringLiteral("tagIds")).toArray(), QJsonArray{"g1"});
    EXPECT_EQ(announced(), QStringList{"Removed “backend”"});
    EXPECT_EQ(closes, 0);

    // The page is still open after the removal, so the next tag is chosen without going back to
    // the home page. It is added behind the tags already there: g1, then g3.
    choose(*titled(QStringLiteral("Accessibility")));
    settled();
    EXPECT_EQ(serverRunning().value(QStringLiteral("tagIds")).toArray(), (QJsonArray{"g1", "g3"}));
    EXPECT_EQ(announced().last(), QStringLiteral("Tagged “Accessibility”"));
}

TEST_F(QuickEntryRowsTest, ATypedStartMovesTheStartBackOrToYesterday)
{
    put(QStringLiteral("r1"), QStringLiteral("Sync"), 0, std::nullopt);
    start();
    const Quorvel::QuickEntryRows rows{quick.get(), tracker, now};
    struct Case {
        const char* typed;
        Instant start;
        QString title;
    } cases[] = {
        {"-15", minute(45), QStringLiteral("Started at ") + rows.shortClock(minute(45))},
        {"17:30", QuorvelTest::at(2030, 1, 6, 17, 30), QStringLiteral("Started at 17:30 yesterday")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Goes back to the home page, where the row that opens the start-time page is listed. Both
        // cases move the same timer, so the second one begins from the start that the first has
        // set.
        quick->prepare();
        choose(*titled(QStringLiteral("Change start time…")));
        type(QString::fromUtf8(c.typed));
        const auto typed = titled(c.title);
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->id, QStringLiteral("start:typed"));
        choose(*typed);
        settled();
        EXPECT_EQ(quick->error(), std::nullopt);
        EXPECT_EQ(serverStart(), c.start);
        // The announcement repeats the row's title word for word, including "yesterday", so the
        // user hears the same change that was chosen.
        EXPECT_EQ(announced().last(), c.title) << "the summary reads as the title";
    }
}

} // namespace
