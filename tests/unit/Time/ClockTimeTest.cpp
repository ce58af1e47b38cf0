/*
 * Pins down which typed texts ClockTime::parse() reads as a time of day, which ones it refuses
 * with std::nullopt, and how format() writes an hour and minute. Each test loops over a table and
 * uses the text as its trace.
 */
#include "Time/ClockTime.h"

#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(ClockTime, ParseReadsTimesOfDay)
{
    struct Case {
        QString text;
        HourMinute time;
    };
    // Without a separator the last two of three or four digits are the minutes: 930 is 9:30 and
    // 1230 is 12:30. With a suffix, hour 12 counts as 0 and pm adds 12, so 12am is 0:00, 12pm is
    // 12:00 and 930pm is 21:30.
    const Case cases[] = {
        {"9", {9, 0}},
        {"9:30", {9, 30}},
        {"9.30", {9, 30}},
        {"9,30", {9, 30}},
        {"9h30", {9, 30}},
        {"9 30", {9, 30}},
        {" 9:30\t", {9, 30}},
        {"9:5", {9, 5}},
        {"9:", {9, 0}},
        {"9h", {9, 0}},
        {"930", {9, 30}},
        {"0930", {9, 30}},
        {"1230", {12, 30}},
        {"23:59", {23, 59}},
        {"0", {0, 0}},
        // am and pm
        {"930pm", {21, 30}},
        {"9pm", {21, 0}},
        {"9 PM", {21, 0}},
        {"9 p.m.", {21, 0}},
        {"9a", {9, 0}},
        {"9:15 a.m", {9, 15}},
        {"12 am", {0, 0}},
        {"12am", {0, 0}},
        {"12pm", {12, 0}},
        {"12:30am", {0, 30}},
        // minutes in other digits count as 0
        {QString::fromUtf8("9:\u0663\u0660"), {9, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ClockTime::parse(c.text), c.time);
    }
}

TEST(ClockTime, ParseRefusesOtherText)
{
    // Several rows sit just past a limit: 23:59 is the last time of day, and with am or pm the
    // hour must be 1 to 12.
    const QString refused[] = {
        "930 pm",   // the space is a separator, and three digits may not precede one
        "0am",
        "13pm",
        "24:00",
        "23:60",
        "2400",
        "12345",
        "930:15",
        "",
        "pm",
        "9:30:15",
        "9 30 pm 1",
        QString::fromUtf8("\u0669:30"),    // hour in other digits
        QString::fromUtf8("9\u0663\u0660"), // minutes of the run form in other digits
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ClockTime::parse(text), std::nullopt);
    }
}

TEST(ClockTime, Format)
{
    struct Case {
        HourMinute time;
        bool hour12;
        const char* text;
    };
    // The 12-hour form writes hours 0 and 12 both as 12 and leaves the hour unpadded; the 24-hour
    // form pads it to two digits.
    const Case cases[] = {
        {{0, 0}, true, "12:00 am"},
        {{0, 5}, true, "12:05 am"},
        {{9, 5}, true, "9:05 am"},
        {{11, 59}, true, "11:59 am"},
        {{12, 0}, true, "12:00 pm"},
        {{21, 30}, true, "9:30 pm"},
        {{9, 5}, false, "09:05"},
        {{0, 0}, false, "00:00"},
        {{23, 59}, false, "23:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClockTime::format(c.time.hour, c.time.minute, c.hour12), c.text);
    }
}
