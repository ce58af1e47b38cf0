// The palette's typed sentence: the text rule, chips added and taken back,
// mentions, appended words and the reading options.
#include "integration/Palette/QuickEntryHarness.h"

using namespace QuickEntryTesting;
using RevertedRange = QuickEntry::Range;

namespace {

// Drives the palette's text, caret and chips directly, without building any rows. Text and caret
// are set separately, and much depends on the caret: a mention is looked for where it stands, and
// a range taken back from a chip lasts only while the caret stays with it. Adding a chip can cut a
// mention out of the text, and reverting one writes its sign and name back at the front. SetUp()
// opens the palette for a test, and table-driven tests call prepare() before a case so that it
// starts afresh.
class QuickEntrySentenceTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        open();
    }
    // Leaves the caret at the end, as real typing would. Tests that call setQuery() on its own
    // place the caret themselves where its position matters.
    void type(const QString& text)
    {
        quick->setQuery(text);
        quick->setCaret(int(text.size()));
    }
};

TEST_F(QuickEntrySentenceTest, ChipsComeBackLastFirstAtTheFrontOfTheText)
{
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p1"), std::nullopt});
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    type(QStringLiteral("Review"));

    // The tag was added last, so it returns first. “#ux” takes places 0 to 3, and the blank that
    // separates it from “Review” is outside the range.
    quick->revertLastChip();
    EXPECT_EQ(quick->text(), QStringLiteral("#ux Review"));
    EXPECT_EQ(quick->caret(), 3);
    EXPECT_EQ(quick->caretRequest(), 3);
    EXPECT_EQ(quick->reverted(), (RevertedRange{0, 3}));
    EXPECT_EQ(quick->chips().size(), 1);

    // Moving the caret to the start lets go of the “#ux” range. The next revert then marks its
    // own: the sign plus the nine characters of “Acme Corp” make 10.
    quick->setCaret(0);
    quick->revertLastChip();
    EXPECT_EQ(quick->text(), QStringLiteral("@Acme Corp #ux Review"));
    EXPECT_EQ(quick->caret(), 10);
    EXPECT_EQ(quick->reverted(), (RevertedRange{0, 10}));
    // The whole range is one mention, blank included.
    const auto mention = quick->mention();
    ASSERT_TRUE(mention);
    EXPECT_EQ(mention->sign, u'@');
    // The query leaves out the sign, while start and end include it.
    EXPECT_EQ(mention->query, QStringLiteral("Acme Corp"));
    EXPECT_EQ(mention->start, 0);
    EXPECT_EQ(mention->end, 10);
    EXPECT_TRUE(quick->chips().isEmpty());
}

TEST_F(QuickEntrySentenceTest, EachChipReadsBackAsItsSign)
{
    struct Case {
        const char* name;
        EntrySentence::Chip chip;
        QString text;
        std::optional<RevertedRange> reverted;
    };
    // A task chip reads back as the task's name, not the project's: “@Login page” is 11 characters
    // long. An id the catalog does not know leaves the bare sign with a range of one. Billable
    // writes “$” but marks no range.
    const Case cases[] = {
        {"a task", EntrySentence::ProjectChip{"p1", QStringLiteral("t1")}, "@Login page Fix", RevertedRange{0, 11}},
        {"an unknown project", EntrySentence::ProjectChip{"gone", std::nullopt}, "@ Fix", RevertedRange{0, 1}},
        {"a client", EntrySentence::ClientChip{"c1"}, "@Globex Fix", RevertedRange{0, 7}},
        {"an unknown tag", EntrySentence::TagChip{"gone"}, "# Fix", RevertedRange{0, 1}},
        {"billable", EntrySentence::BillableChip{}, "$ Fix", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick->prepare();
        quick->addChip(c.chip);
        type(QStringLiteral("Fix"));
        // type() left the caret at 3, so it is moved to the front before deleteAtStart() is tried
        // there. The call returns true when it took a chip back.
        quick->setCaret(0);
        EXPECT_TRUE(quick->deleteAtStart());
        EXPECT_EQ(quick->text(), c.text);
        EXPECT_EQ(quick->reverted(), c.reverted);
    }

    // With no tracker the chip goes and the text stays.
    quick->prepare();
    quick->addChip(EntrySentence::BillableChip{});
    type(QStringLiteral("Fix"));
    // The tracker goes after the chip was added. Even the billable chip, whose sign needs no name
    // from the catalog, then writes nothing back.
    setWithTracker(false);
    quick->revertLastChip();
    EXPECT_TRUE(quick->chips().isEmpty());
    EXPECT_EQ(quick->text(), QStringLiteral("Fix"));
}

// With the range {0, 10}, carets at 10 and 4 keep it, while 0 and 12 end it: the end still belongs
// to the range, the start does not.
TEST_F(QuickEntrySentenceTest, TheTakenBackRangeFollowsTheTextAndEndsWhenTheCaretLeavesIt)
{
    struct Case {
        const char* name;
        int caretBefore;
        QString typed; // appended at the end
        // No value means the caret is not moved again after the typing step.
        std::optional<int> caretAfter;
        std::optional<RevertedRange> reverted;
    };
    const Case cases[] = {
        {"typing at its end", 10, "s", std::nullopt, RevertedRange{0, 11}},
        {"the caret moved past it", 10, "", 12, std::nullopt},
        {"the caret at its start", 10, "", 0, std::nullopt},
        {"the caret inside it", 10, "", 4, RevertedRange{0, 10}},
        {"the caret after it when typing", 12, "s", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick->prepare();
        // Text first, then the chip, then the revert: this gives “@Acme Corp Review” with the
        // range {0, 10}, and the two ASSERTs stop a case that does not start from there.
        type(QStringLiteral("Review"));
        quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p1"), std::nullopt});
        quick->setCaret(0);
        quick->revertLastChip();
        ASSERT_EQ(quick->text(), QStringLiteral("@Acme Corp Review"));
        ASSERT_EQ(quick->reverted(), (RevertedRange{0, 10}));
        quick->setCaret(c.caretBefore);
        if (!c.typed.isEmpty()) {
            QString text = quick->text();
            // The insert goes in at caretBefore. At 10 it gives “@Acme Corps Review” and the range
            // grows to {0, 11}; at 12 it falls inside “Review”, when the caret has already left
            // the range.
            text.insert(c.caretBefore, c.typed);
            quick->setQuery(text);
        }
        if (c.caretAfter) quick->setCaret(*c.caretAfter);
        EXPECT_EQ(quick->reverted(), c.reverted);
    }
}

TEST_F(QuickEntrySentenceTest, AddingChipsCutsTheMentionAndKeepsOneProjectOrClientAndNoTwinTags)
{
    type(QStringLiteral("Fix @Ac"));
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p1"), std::nullopt});
    // The whole mention “@Ac” is cut, sign included, but the blank before it stays.
    EXPECT_EQ(quick->text(), QStringLiteral("Fix "));
    EXPECT_EQ(quick->caretRequest(), quick->caret());
    quick->setQuery(QStringLiteral("Fix @Glo"));
    // 8 is the end of “Fix @Glo”. The caret has to touch the mention for addChip() to cut it.
    quick->setCaret(8);
    quick->addChip(EntrySentence::ClientChip{QStringLiteral("c1")});
    // The client chip took the place of the project chip: the two exclude each other.
    EXPECT_EQ(quick->chips(), (QList<EntrySentence::Chip>{EntrySentence::ClientChip{QStringLiteral("c1")}}));

    quick->setQuery(QStringLiteral("Fix #u"));
    quick->setCaret(6);
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    quick->setQuery(QStringLiteral("Fix #u"));
    quick->setCaret(6);
    // The tag is already there, so no second chip is added, yet the typed “#u” is still cut from
    // the text.
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    EXPECT_EQ(quick->chips().size(), 2);
    EXPECT_EQ(quick->text(), QStringLiteral("Fix "));
    EXPECT_EQ(quick->chipTexts(), (QStringList{QStringLiteral("@Globex"), QStringLiteral("#ux")}));

    // No mention at the caret: the text stays and the caret goes to its end.
    type(QStringLiteral("Fix it"));
    quick->setCaret(0);
    quick->addChip(EntrySentence::BillableChip{});
    EXPECT_EQ(quick->text(), QStringLiteral("Fix it"));
    EXPECT_EQ(quick->caret(), 6);
    EXPECT_EQ(quick->caretRequest(), 6);

    // An index past the end or below zero is ignored. The three chips are the client, the tag and
    // billable.
    quick->removeChip(7);
    quick->removeChip(-1);
    EXPECT_EQ(quick->chips().size(), 3);
    quick->removeChip(0);
    EXPECT_EQ(quick->chips().size(), 2);
}

TEST_F(QuickEntrySentenceTest, NoMentionWhileAPageIsOpen)
{
    type(QStringLiteral("Fix @Ac"));
    EXPECT_TRUE(quick->mention());
    // Nothing but the pushed page comes between the two checks, so the page alone suppresses the
    // mention.
    quick->push(QuickEntry::TagsPage{});
    EXPECT_FALSE(quick->mention());
}

TEST_F(QuickEntrySentenceTest, AppendingAWordCutsTrailingBlanks)
{
    // A tab and a no-break space count as blanks too. When nothing is left after the cut, the word
    // stands alone without a blank before it.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Review  "), QStringLiteral("Review 9:40")},
        {QStringLiteral("Review\t\u00A0"), QStringLiteral("Review 9:40")},
        {QString(), QStringLiteral("9:40")},
        {QStringLiteral("  "), QStringLiteral("9:40")},
    };
    for (const auto& [text, result] : cases) {
        SCOPED_TRACE(text.toStdString());
        quick->prepare();
        // setQuery() is used and the caret is not placed, because appendWord() must bring it to
        // the end of the new text by itself.
        quick->setQuery(text);
        quick->appendWord(QStringLiteral("9:40"));
        EXPECT_EQ(quick->text(), result);
        EXPECT_EQ(quick->caret(), result.size());
        EXPECT_EQ(quick->caretRequest(), result.size());
    }
}

TEST_F(QuickEntrySentenceTest, TheReadingOptionsComeFromTheUserAndTheTracker)
{
    EXPECT_EQ(quick->sentenceOptions(), (EntrySentence::Options{false, QStringLiteral("dd.MM.yyyy")}));

    // The user's own formats, as the server keeps them.
    setPreferences(QJsonObject{{QStringLiteral("dateFormat"), QStringLiteral("MM/dd/yyyy")},
                               {QStringLiteral("timeFormat"), QStringLiteral("12h")}});
    // The app and the palette are started again after the preferences are set, so that both begin
    // with the new formats.
    startApp();
    makePalette();
    EXPECT_EQ(quick->sentenceOptions(), (EntrySentence::Options{true, QStringLiteral("MM/dd/yyyy")}));
    // The clock's format is the tracker's: none without one.
    setWithTracker(false);
    // Without a tracker the first option falls back to false although the user chose “12h”, while
    // the date format stays the user's.
    EXPECT_EQ(quick->sentenceOptions(), (EntrySentence::Options{false, QStringLiteral("MM/dd/yyyy")}));
}

} // namespace
