// The description field's "Previous entries": the keys, the waits and
// which answers it takes, over a fetch the test answers.
#include "Timer/DescriptionFieldModel.h"

#include "Entries/EntryDetails.h"
#include "Kit/CommandTextFieldModel.h"
#include "support/PendingAnswer.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <gtest/gtest.h>

#include <list>

using namespace std::chrono_literals;
using Command = Quorvel::CommandTextFieldModel::Command;
using Quorvel::DescriptionFieldModel;
using QuorvelAPI::TimeEntrySuggestion;
using Suggestions = std::vector<TimeEntrySuggestion>;

namespace {

int commandCode(Command c) { return int(c); }

TimeEntrySuggestion descriptionSuggestion(const char* description)
{
    return TimeEntrySuggestion{.description = QString::fromUtf8(description)};
}

// A row's id is worked out from the suggestion itself, so an equal suggestion built here has the
// id of the row in the list.
QString idOf(const char* description) { return QuorvelKit::id(descriptionSuggestion(description)); }

// Each fetch adds its text to `asked` and an open answer to `answers`, so both grow together and
// `answers.back()` belongs to the latest fetch. The test decides when that answer comes or fails.
class DescriptionField : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first wait runs before a fetch, the second before the list hides once the focus has
        // left.
        field.setDelays(40ms, 60ms);
        field.setFetch([this](QString text) {
            asked << text;
            answers.emplace_back();
            return answers.back().wait();
        });
        field.setOnPick([this](TimeEntrySuggestion s) { log << QStringLiteral("pick ") + s.description; });
        field.setOnSubmit([this] { log << QStringLiteral("submit"); });
    }
    void TearDown() override
    {
        // A fetch still waiting would outlive the members its callbacks use: `field` is declared
        // first and so destroyed last, after `answers` and `log`. Answering what is open and
        // running the event loop once lets the fetches end before that.
        for (auto& answer : answers)
            if (!answer.isDone()) answer.answer({});
        QTest::qWait(0);
    }

    // Focuses the field and answers its first fetch with three rows.
    void focusWithRows()
    {
        // Works only as the test's first fetch, since it waits for `asked` to hold exactly one
        // text. A failed ASSERT leaves this helper, not the test that called it.
        field.setIsFocused(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }));
        answers.back().answer({descriptionSuggestion("Design"), descriptionSuggestion("Review"), descriptionSuggestion("")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return field.suggestions().size() == 3; }));
    }

    DescriptionFieldModel field;
    QAbstractItemModelTester tester{field.rowList(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList asked;
    // A list, because adding an answer does not move the earlier ones; a vector could relocate an
    // answer that is still being waited on.
    std::list<QuorvelTest::PendingAnswer<Suggestions>> answers;
    QStringList log;
};

} // namespace

TEST_F(DescriptionField, TheArrowsWalkTheList)
{
    field.handleCommand(commandCode(Command::down));
    EXPECT_TRUE(field.showing()) << "Down with no suggestions shows the (empty) list";
    // `showing()` can be true with no rows, but `listVisible()` needs rows too: it is false here
    // and true once three rows have arrived.
    EXPECT_FALSE(field.listVisible());
    EXPECT_FALSE(field.highlighted());

    focusWithRows();
    EXPECT_TRUE(field.listVisible());
    field.handleCommand(commandCode(Command::up));
    EXPECT_FALSE(field.highlighted()) << "Up from none: nothing";
    field.handleCommand(commandCode(Command::down));
    EXPECT_EQ(field.highlighted(), idOf("Design"));
    // From "Design" three more Downs go to "Review", to the row with the empty description, and
    // then nowhere.
    field.handleCommand(commandCode(Command::down));
    field.handleCommand(commandCode(Command::down));
    field.handleCommand(commandCode(Command::down));
    EXPECT_EQ(field.highlighted(), idOf("")) << "the last row stays";
    field.highlightRow(idOf("Design"));
    field.handleCommand(commandCode(Command::up));
    EXPECT_FALSE(field.highlighted()) << "Up on the first row: none";
    // The placeholder belongs to the row's text. The suggestion behind it keeps its empty
    // description, which is why `idOf("")` found it above.
    EXPECT_EQ(field.rows().rows().back().description, QStringLiteral("No description"));
}

TEST_F(DescriptionField, ReturnPicksOrSubmitsAndEscapeHidesFirst)
{
    focusWithRows();
    field.handleCommand(commandCode(Command::submit));
    EXPECT_EQ(log, QStringList{QStringLiteral("submit")}) << "no highlight";
    EXPECT_FALSE(field.showing());

    // Submitting hid the list but kept its rows, so this first Down both shows it again and
    // highlights "Design"; the second reaches "Review".
    field.handleCommand(commandCode(Command::down));
    field.handleCommand(commandCode(Command::down));
    field.handleCommand(commandCode(Command::submit));
    EXPECT_EQ(log.back(), QStringLiteral("pick Review"));
    EXPECT_EQ(log.size(), 2);
    EXPECT_FALSE(field.highlighted());
    EXPECT_FALSE(field.showing());

    field.handleCommand(commandCode(Command::down));
    field.handleCommand(commandCode(Command::cancel));
    EXPECT_FALSE(field.showing());
    EXPECT_FALSE(field.highlighted());
    EXPECT_TRUE(field.isFocused()) << "the first Escape keeps the focus";
    field.handleCommand(commandCode(Command::cancel));
    EXPECT_FALSE(field.isFocused());
}

TEST_F(DescriptionField, TheListHidesAWhileAfterTheFocusLeaves)
{
    // The fetch wait must be the longer one here. With the fixture's 40 and 60 ms the second fetch
    // would come before the list was due to hide, and would prove nothing.
    field.setDelays(80ms, 40ms);
    focusWithRows();
    EXPECT_EQ(asked, QStringList{QString()}) << "an empty text still fetches";
    field.setIsFocused(false);
    field.setIsFocused(true);
    // The refocused field fetches again after its wait, which is longer
    // than the wait that would have hidden the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }));
    EXPECT_TRUE(field.showing()) << "refocused within the wait";

    field.setIsFocused(false);
    EXPECT_TRUE(field.showing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field.showing(); }));
    EXPECT_EQ(field.suggestions().size(), 3u) << "the list keeps its rows";
}

TEST_F(DescriptionField, TypingKeepsTheOldListUntilTheAnswer)
{
    focusWithRows();
    field.handleCommand(commandCode(Command::down));
    field.setText(QStringLiteral("R"));
    EXPECT_FALSE(field.highlighted()) << "typing clears the highlight at once";
    EXPECT_EQ(field.suggestions().size(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }));
    // The failure is delivered while the event loop runs, so the rows are counted after the wait
    // for the next fetch, not straight away.
    answers.back().fail(std::make_exception_ptr(std::runtime_error("offline")));
    field.setText(QStringLiteral("Re"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 3; }));
    EXPECT_EQ(field.suggestions().size(), 3u) << "a failure keeps the list";

    // A slower answer for "Re" arrives after the text moved on: dropped.
    field.setText(QStringLiteral("Rev"));
    // The text is already "Rev" when this answer for "Re" comes. Waiting for the fourth fetch
    // gives it time to arrive, so three rows still there means it was dropped.
    answers.back().answer({descriptionSuggestion("Refactor")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 4; }));
    EXPECT_EQ(field.suggestions().size(), 3u);
    answers.back().answer({descriptionSuggestion("Review")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.suggestions().size() == 1; }));
    EXPECT_EQ(field.suggestions().front().description, QStringLiteral("Review"));
    EXPECT_EQ(asked, (QStringList{QString(), QStringLiteral("R"), QStringLiteral("Re"), QStringLiteral("Rev")}));
}
