// The running entry's widgets: the description edited in place, the ticking
// duration and the Pomodoro capsule.
#include "Kit/CommandTextFieldModel.h"
#include "Timer/PomodoroStatusModel.h"
#include "Timer/RunningDescriptionModel.h"
#include "Timer/RunningDurationModel.h"
#include "support/TimeEntries.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelTest::at;
using QuorvelTest::plusSeconds;
using Quorvel::PomodoroStatusModel;
using Quorvel::RunningDescriptionModel;
using Quorvel::RunningDurationModel;

namespace {

// The running entries and the clocks below are set relative to this one instant, so each case can
// state its time as seconds after the start.
const Instant timerStart = at(2030, 1, 9, 12, 0);
// The model takes its commands as plain integers, so the enum values are converted once here.
constexpr int submitCommand = int(Quorvel::CommandTextFieldModel::Command::submit);
constexpr int cancelCommand = int(Quorvel::CommandTextFieldModel::Command::cancel);
constexpr int upCommand = int(Quorvel::CommandTextFieldModel::Command::up);

TimeEntryResponse describedRunningEntry(const char* id, const char* description)
{
    TimeEntryResponse e = QuorvelTest::timeEntry(QString::fromLatin1(id), timerStart, std::nullopt);
    e.description = QString::fromUtf8(description);
    return e;
}

// Collects what the model saves. The callback keeps a pointer to this object, so a host must stay
// where it was created; a copy's model would still write into the first one's list. `saved` comes
// first, so it exists before the model and outlives it.
struct DescriptionHost {
    std::vector<QString> saved;
    RunningDescriptionModel model{[this](QString text) { saved.push_back(text); }};
};

TEST(RunningDescription, EndingAnEditSavesOnlyAChangedTrimmedText)
{
    struct Case {
        const char* name;
        const char* description;
        const char* typed;
        std::vector<QString> saved;
    };
    // In the last column {} means no save at all, while {QString()} means one save of an empty
    // text. Emptying “Review” is a change and is saved; white space typed into an empty
    // description trims to nothing new and isn't.
    const Case cases[] = {
        {"a new text", "Review", "Review notes", {QStringLiteral("Review notes")}},
        {"the same text with spaces", "Review", "  Review \n", {}},
        {"only white space into an empty description", "", "   ", {}},
        {"an emptied field", "Review", "", {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DescriptionHost host;
        host.model.setEntry(describedRunningEntry("e1", c.description));
        host.model.setFocused(true);
        host.model.setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(host.model.handleCommand(submitCommand));
        EXPECT_FALSE(host.model.isFocused());
        // Submitting drops the focus, and the end of editing follows as a call of its own. The
        // list is checked after both, so a text saved twice would fail here.
        host.model.endEditing();
        EXPECT_EQ(host.saved, c.saved);
        EXPECT_EQ(host.model.text(), QString::fromUtf8(c.typed)) << "the text stays as typed";
    }
}

TEST(RunningDescription, EscapePutsTheDescriptionBackAndSavesNothing)
{
    DescriptionHost host;
    host.model.setEntry(describedRunningEntry("e1", "Review"));
    host.model.setFocused(true);
    host.model.setText(QStringLiteral("Something else"));
    EXPECT_TRUE(host.model.handleCommand(cancelCommand));
    // Up isn't a command this field acts on, and false tells the caller so.
    EXPECT_FALSE(host.model.handleCommand(upCommand));
    EXPECT_EQ(host.model.text(), QStringLiteral("Review"));
    EXPECT_FALSE(host.model.isFocused());
    // The old description is back in the field, so ending the edit finds no difference and saves
    // nothing.
    host.model.endEditing();
    EXPECT_TRUE(host.saved.empty());
}

// The entry's id decides. The same id with a new description leaves a focused field alone, so
// typing isn't lost; another id means another timer, and its description replaces the text even
// while the field has the focus.
TEST(RunningDescription, ARemoteChangeWaitsForTheFocusToGoAndANewEntryReplacesAtOnce)
{
    DescriptionHost host;
    host.model.setEntry(describedRunningEntry("e1", "Review"));
    EXPECT_EQ(host.model.text(), QStringLiteral("Review"));
    host.model.setFocused(true);
    host.model.setText(QStringLiteral("Typing"));
    host.model.setEntry(describedRunningEntry("e1", "Changed elsewhere"));
    EXPECT_EQ(host.model.text(), QStringLiteral("Typing"));
    host.model.setFocused(false);
    host.model.setEntry(describedRunningEntry("e1", "Changed again"));
    EXPECT_EQ(host.model.text(), QStringLiteral("Changed again"));

    host.model.setFocused(true);
    host.model.setText(QStringLiteral("Typing"));
    host.model.setEntry(describedRunningEntry("e2", "Another timer"));
    EXPECT_EQ(host.model.text(), QStringLiteral("Another timer"));
}

TEST(RunningDuration, TheClockIsNotWrappedAndNeverNegative)
{
    struct Case {
        const char* name;
        double secondsAfterStart;
        QString text;
    };
    // 307 seconds are 5 minutes and 7 seconds. 25 hours stay 25:00:00 and don't start again at
    // 1:00:00, and a clock 90 seconds before the start stops at zero.
    const Case cases[] = {
        {"five minutes", 307, QStringLiteral("0:05:07")},
        {"25 hours", 25 * 3600, QStringLiteral("25:00:00")},
        {"a start in the future", -90, QStringLiteral("0:00:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningDurationModel model(nullptr, [](Instant) -> QCoro::Task<void> { co_return; });
        // Set before the entry, so the text is worked out from the test's time. The lambda refers
        // to `c`, which outlives the model within each pass.
        model.setClock([&] { return plusSeconds(timerStart, c.secondsAfterStart); });
        model.setEntry(describedRunningEntry("e1", ""));
        EXPECT_EQ(model.text(), c.text);
        EXPECT_EQ(model.help(), QStringLiteral("Change start time"));
    }
}

TEST(PomodoroStatus, WhatShowsForEachCase)
{
    using Inputs = PomodoroStatusModel::Inputs;
    const Instant start = timerStart;
    struct Case {
        const char* name;
        // In order: whether the timer is on, the focus length in minutes, the running entry's
        // start and the end of the break.
        Inputs inputs;
        double secondsAfterStart;
        std::optional<QString> text;
        QString accessible;
    };
    // Focus intervals repeat without a gap: 1800 seconds are 300 into the second 1500, which
    // leaves 1200, or 20:00. At exactly 1500 a new interval begins with the full 25:00. A negative
    // length shows 0:00, while zero shows nothing. A break counts down to its end, 300 - 1 = 299
    // seconds or 4:59, and vanishes once that has passed.
    const Case cases[] = {
        {"30 minutes into a 25-minute focus", {true, 25, start, std::nullopt}, 1800, QStringLiteral("20:00"),
         QStringLiteral("Focus left in this interval: 20:00")},
        {"exactly 25 minutes", {true, 25, start, std::nullopt}, 1500, QStringLiteral("25:00"), {}},
        {"a start in the future", {true, 25, start, std::nullopt}, -60, QStringLiteral("25:00"), {}},
        {"a negative length", {true, -5, start, std::nullopt}, 60, QStringLiteral("0:00"), {}},
        {"a length of zero", {true, 0, start, std::nullopt}, 60, std::nullopt, {}},
        {"turned off", {false, 25, start, plusSeconds(start, 300)}, 60, std::nullopt, {}},
        {"a break", {true, 25, std::nullopt, plusSeconds(start, 300)}, 1, QStringLiteral("Break 4:59"),
         QStringLiteral("Break left: Break 4:59")},
        {"a past break", {true, 25, std::nullopt, plusSeconds(start, 300)}, 301, std::nullopt, {}},
        {"neither", {true, 25, std::nullopt, std::nullopt}, 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = PomodoroStatusModel::status(c.inputs, plusSeconds(start, c.secondsAfterStart));
        // Has to stop the test on a mismatch, because the lines below dereference both values.
        ASSERT_EQ(status.has_value(), c.text.has_value());
        if (!status) continue;
        EXPECT_EQ(status->text, *c.text);
        // A running start means focus and the timer symbol; otherwise what shows is a break, with
        // the cup.
        EXPECT_EQ(status->symbol, c.inputs.runningStart ? QStringLiteral("timer") : QStringLiteral("cup.and.saucer"));
        // An empty label in a case means it isn't checked there, not that it should be empty.
        if (!c.accessible.isEmpty()) {
            EXPECT_EQ(status->accessibleLabel, c.accessible);
        }
    }
}

} // namespace
