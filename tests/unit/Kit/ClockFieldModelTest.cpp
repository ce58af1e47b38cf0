/*
 * Drives the model behind a clock text field through typing, commits, steps and keys. edit()
 * stands for the user's keystrokes and setText() for a text set by the owner, and only the first
 * clears the red state. commit() reads the text against the user's clock and reports the outcome
 * through the committed signal, while step() changes the time without a commit. handleKey() maps
 * keys onto these two and adds the submitted signal.
 */
#include "Kit/ClockFieldModel.h"

#include "support/QtPrinters.h"
#include "support/TimeEntries.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ClockFieldModelTests {

using Quorvel::ClockFieldModel;
using QuorvelTest::at;

namespace {

// The counterpart of QuorvelTest::userTime(): with this clock the model writes "9:30 am", with the
// other "09:30".
QuorvelKit::UserTime clock12()
{
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin")), 1, true,
                                QuorvelKit::Durations::Format::hms);
}

// A field whose "now" is 14:07 in Berlin.
struct ClockFieldProbe {
    explicit ClockFieldProbe(const QuorvelKit::UserTime& time = QuorvelTest::userTime())
    {
        model.setTime(time);
        // A fixed time keeps "now" and the "ago" texts the same in every run. Its 30 seconds do
        // not show: "now" becomes 14:07.
        model.setClock([] { return at(2024, 3, 5, 14, 7, 30); });
    }
    ClockFieldModel model;
    // Declared after the model, because the spy connects to it when it is constructed.
    QSignalSpy committed{&model, &ClockFieldModel::committed};
};

} // namespace

// A commit reads the text against the injected clock and writes a readable
// time back in the user's clock format.
TEST(ClockFieldModel, CommitReadsTheTextAndWritesItBack)
{
    // A time ago counts back from 14:07: "-15" gives 13:52 and "-1:30" gives 12:37. Blank text
    // commits with no time but is not red; text that cannot be read also has no time and turns
    // red. In both cases the text stays as typed.
    const struct {
        const char* name;
        bool hour12;
        const char* typed;
        const char* shown;
        std::optional<std::pair<int, int>> time;
        bool red;
    } cases[] = {
        {"digits, 12-hour", true, "930", "9:30 am", std::pair{9, 30}, false},
        {"digits, 24-hour", false, "930", "09:30", std::pair{9, 30}, false},
        {"afternoon, 12-hour", true, "9 pm", "9:00 pm", std::pair{21, 0}, false},
        {"now", false, "now", "14:07", std::pair{14, 7}, false},
        {"a duration ago", false, "-15", "13:52", std::pair{13, 52}, false},
        {"a duration ago, 12-hour", true, "-1:30", "12:37 pm", std::pair{12, 37}, false},
        {"spaces", false, "  \t", "  \t", std::nullopt, false},
        {"empty", false, "", "", std::nullopt, false},
        {"unreadable", false, "abc", "abc", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockFieldProbe field(c.hour12 ? clock12() : QuorvelTest::userTime());
        field.model.edit(QString::fromUtf8(c.typed));
        field.model.commit();
        EXPECT_EQ(field.model.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(field.model.unreadable(), c.red);
        // Even a commit without a time sends the signal once. The assertion ends the test here if
        // there is none, as takeFirst() needs an entry.
        ASSERT_EQ(field.committed.count(), 1);
        const QList<QVariant> result = field.committed.takeFirst();
        EXPECT_EQ(result.at(0).toBool(), c.time.has_value());
        // The hour and the minute are checked only when the first argument says there is a time.
        if (c.time) {
            EXPECT_EQ(result.at(1).toInt(), c.time->first);
            EXPECT_EQ(result.at(2).toInt(), c.time->second);
        }
    }
}

// Red lasts from an unreadable commit to the next keystroke or commit; a
// text set by the owner keeps it.
TEST(ClockFieldModel, UnreadableTextStaysRedUntilTheNextKeystroke)
{
    ClockFieldProbe field;
    QSignalSpy red(&field.model, &ClockFieldModel::unreadableChanged);
    field.model.edit(QStringLiteral("abc"));
    field.model.commit();
    EXPECT_TRUE(field.model.unreadable());

    field.model.setText(QStringLiteral("10:00")); // from outside, such as a quick start
    EXPECT_TRUE(field.model.unreadable());
    field.model.edit(QStringLiteral("10:001"));
    EXPECT_FALSE(field.model.unreadable());

    field.model.edit(QStringLiteral("abc"));
    field.model.commit();
    field.model.setText(QStringLiteral("11:15"));
    field.model.commit(); // a readable commit clears it
    EXPECT_FALSE(field.model.unreadable());
    // The four changes are on at the first "abc" commit, off at the edit to "10:001", on at the
    // second "abc" commit and off at the commit of "11:15". The two setText() calls add none.
    EXPECT_EQ(red.count(), 4);
}

// Steps go around the clock and never change the date; they neither commit
// nor clear red. Empty or unreadable text does not step.
TEST(ClockFieldModel, StepsGoAroundTheClock)
{
    // Minutes wrap at 1440: 23:59 plus 1 is 1440, which becomes 00:00, and 00:10 less 15 is -5,
    // which becomes 23:55. The text is read as in a commit, so "930" and "now" can step too and
    // come out in the clock's format.
    const struct {
        const char* text;
        int minutes;
        bool hour12;
        const char* expected;
    } cases[] = {
        {"23:59", 1, false, "00:00"},
        {"00:00", -1, false, "23:59"},
        {"00:10", -15, false, "23:55"},
        {"23:50", 15, false, "00:05"},
        {"23:59", 1, true, "12:00 am"},
        {"9:30 am", 15, true, "9:45 am"},
        {"930", -1, false, "09:29"},
        {"now", 1, false, "14:08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.minutes));
        ClockFieldProbe field(c.hour12 ? clock12() : QuorvelTest::userTime());
        QSignalSpy stepped(&field.model, &ClockFieldModel::stepped);
        field.model.setText(QString::fromUtf8(c.text));
        EXPECT_TRUE(field.model.step(c.minutes));
        EXPECT_EQ(field.model.text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(stepped.count(), 1);
        EXPECT_EQ(field.committed.count(), 0);
    }

    // A refused step leaves the text exactly as it was, spaces included.
    for (const char* text : {"", "   ", "abc"}) {
        SCOPED_TRACE(text);
        ClockFieldProbe field;
        field.model.setText(QString::fromUtf8(text));
        EXPECT_FALSE(field.model.step(1));
        EXPECT_EQ(field.model.text(), QString::fromUtf8(text));
    }

    // The text is readable by the time it steps, so red can only come from the earlier commit.
    // That commit is also the one signal counted at the end.
    ClockFieldProbe red;
    red.model.edit(QStringLiteral("abc"));
    red.model.commit();
    red.model.setText(QStringLiteral("10:00"));
    EXPECT_TRUE(red.model.step(1));
    EXPECT_TRUE(red.model.unreadable());
    EXPECT_EQ(red.committed.count(), 1);
}

// The field's keys: the arrows are taken even when nothing steps; Return
// commits, then submits; other keys are the text field's.
TEST(ClockFieldModel, HandlesArrowsAndReturn)
{
    ClockFieldProbe field;
    QSignalSpy submitted(&field.model, &ClockFieldModel::submitted);
    std::vector<std::string> order;
    // Two separate spies could count the signals but not show which came first, so both write into
    // one list.
    QObject::connect(&field.model, &ClockFieldModel::committed, [&] { order.push_back("commit"); });
    QObject::connect(&field.model, &ClockFieldModel::submitted, [&] { order.push_back("submit"); });

    field.model.setText(QStringLiteral("12:00"));
    EXPECT_TRUE(field.model.handleKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(field.model.text(), QStringLiteral("12:01"));
    // Shift makes a step 15 minutes instead of 1: 12:01 goes to 11:46 and back.
    EXPECT_TRUE(field.model.handleKey(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(field.model.text(), QStringLiteral("11:46"));
    EXPECT_TRUE(field.model.handleKey(Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_EQ(field.model.text(), QStringLiteral("12:01"));

    field.model.setText(QStringLiteral("abc"));
    EXPECT_TRUE(field.model.handleKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(field.model.text(), QStringLiteral("abc"));

    // Submitting follows even when the commit could not read the text, so a listener to submitted
    // cannot take it as proof of a valid time.
    EXPECT_TRUE(field.model.handleKey(Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(field.model.unreadable());
    EXPECT_EQ(order, (std::vector<std::string>{"commit", "submit"}));

    EXPECT_FALSE(field.model.handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(field.model.handleKey(Qt::Key_Tab, Qt::NoModifier));
    // The one submit is from Return; Escape and Tab added none.
    EXPECT_EQ(submitted.count(), 1);
}

TEST(ClockFieldModel, PlaceholderFollowsTheClockFormat)
{
    ClockFieldModel model;
    EXPECT_EQ(model.placeholder(), QStringLiteral("9:30")); // the default clock has 24 hours
    model.setTime(QuorvelTest::userTime());
    // The spy starts after the first setTime(), so it counts only the change to the 12-hour clock.
    // The second clock12() is a new object with equal values and sends no signal.
    QSignalSpy time(&model, &ClockFieldModel::timeChanged);
    model.setTime(clock12());
    EXPECT_EQ(model.placeholder(), QStringLiteral("9:30 am"));
    model.setTime(clock12());
    EXPECT_EQ(time.count(), 1);
}

} // namespace ClockFieldModelTests
