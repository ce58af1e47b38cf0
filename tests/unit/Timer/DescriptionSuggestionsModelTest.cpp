// Completion of plain description fields: when it asks, and which answers
// it takes.
#include "Timer/DescriptionSuggestionsModel.h"

#include "support/PendingAnswer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <list>

using namespace std::chrono_literals;
using Quorvel::DescriptionSuggestionsModel;
using Descriptions = std::vector<QString>;

namespace {

// The test holds the answers: a fetch records what was asked and then waits in `answers` until the
// test answers it or TearDown does.
class DescriptionSuggestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setDelay(40ms);
        model.setFetch([this](QString text, std::optional<QString> project) {
            // Text and project go into one string, "Rev|" without a project and "Rev|p1" with one,
            // so a single comparison covers both.
            asked << text + QLatin1Char('|') + project.value_or(QString());
            answers.emplace_back();
            return answers.back().wait();
        });
        model.setFieldFocused(true);
    }
    void TearDown() override
    {
        // Ends the fetches a test left open, such as the one for "p1", while the members they use
        // still exist; the event loop then runs once to deliver the answers.
        for (auto& answer : answers)
            if (!answer.isDone()) answer.answer({});
        QTest::qWait(0);
    }

    DescriptionSuggestionsModel model;
    QStringList asked;
    std::list<QuorvelTest::PendingAnswer<Descriptions>> answers;
};

} // namespace

TEST_F(DescriptionSuggestions, FastTypingAsksOnceAfterTheLastKey)
{
    // No event loop runs between the three texts, so the wait cannot end before "Rev" is set, and
    // the texts before it are not asked for.
    for (const char* text : {"R", "Re", "Rev"}) model.setText(QString::fromLatin1(text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
    answers.back().answer({QStringLiteral("Review"), QStringLiteral("Code review")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.found().size() == 2; }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Rev|")});
    EXPECT_TRUE(model.shows());

    model.setProjectId(QStringLiteral("p1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked.back(), QStringLiteral("Rev|p1")) << "a new project with the same text asks again";
}

TEST_F(DescriptionSuggestions, ABlankTextEmptiesTheListWithoutAsking)
{
    model.setText(QStringLiteral("Rev"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }));
    answers.back().answer({QStringLiteral("Review")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.found().isEmpty(); }));
    // Spaces and tabs alone count as blank. The list is checked without running the event loop, so
    // it has to empty within `setText` itself.
    model.setText(QStringLiteral(" \t "));
    EXPECT_TRUE(model.found().isEmpty());
    EXPECT_FALSE(model.shows());
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(DescriptionSuggestions, ASupersededAnswerIsDropped)
{
    model.setText(QStringLiteral("Re"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }));
    model.setText(QStringLiteral("Rev"));
    // The front answer belongs to "Re", and the text has moved on to "Rev". The wait for the
    // second fetch gives the old answer time to arrive before the list is checked.
    answers.front().answer({QStringLiteral("Refactor")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }));
    EXPECT_TRUE(model.found().isEmpty());
    answers.back().answer({QStringLiteral("Review")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.found().isEmpty(); }));
    EXPECT_EQ(model.found(), QStringList{QStringLiteral("Review")});
}

TEST_F(DescriptionSuggestions, TheKeysChooseTheWholeText)
{
    model.setText(QStringLiteral("rev"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }));
    answers.back().answer({QStringLiteral("Review"), QStringLiteral("Code review")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.shows(); }));
    QStringList chosen;
    QObject::connect(&model, &DescriptionSuggestionsModel::chosen, [&](const QString& text) { chosen << text; });
    EXPECT_FALSE(model.handleKey(Qt::Key_Return)) << "nothing highlighted: the field's own Return";
    // With two rows the three Downs give index 0, 1 and 1 again. The last one moves nothing but
    // still counts as handled.
    EXPECT_TRUE(model.handleKey(Qt::Key_Down));
    EXPECT_TRUE(model.handleKey(Qt::Key_Down));
    EXPECT_TRUE(model.handleKey(Qt::Key_Down));
    EXPECT_EQ(model.highlightedIndex(), 1);
    // Return with a highlight is handled by the model: it emits the row's full text and hides the
    // list, after which Down is refused.
    EXPECT_TRUE(model.handleKey(Qt::Key_Return));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Code review")});
    EXPECT_FALSE(model.shows());
    EXPECT_FALSE(model.handleKey(Qt::Key_Down)) << "hidden: keys go to the field";
}
