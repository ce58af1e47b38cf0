// The day field: typed dates in fixed locales, the earliest day, the arrow
// keys and when the owner hears of a day.
#include "Timer/Editor/DayPickerModel.h"

#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using QuorvelKit::DayKey;
using Quorvel::DayPickerModel;

namespace {

// The 16th cannot be a month, so the shown text tells day-first from month-first. Its month and
// year also fill in what a typed date leaves out.
const DayKey shownDay{2026, 12, 16};

struct Picker {
    explicit Picker(QLocale locale, std::optional<DayKey> earliest = std::nullopt)
        : model(QuorvelTest::userTime(), shownDay, [this](DayKey day) { writes.push_back(day); })
    {
        model.setLocale(locale);
        model.setEarliest(earliest);
    }
    // Declared before the model because the model's callback writes into it: it is built first and
    // destroyed last.
    std::vector<DayKey> writes;
    DayPickerModel model;
};

TEST(DayPicker, TypedDatesFollowTheLocalesOrder)
{
    const QLocale dayFirst(QLocale::German, QLocale::Germany);
    const QLocale monthFirst(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* name;
        QLocale locale;
        const char* typed;
        std::optional<DayKey> day;
    };
    // Missing parts come from the shown day: "5" is 5 December 2026 and "5.3" is 5 March 2026. The
    // separator need not be the locale's own, and a leading four-digit year is read as year,
    // month, day in both locales.
    const Case cases[] = {
        {"a day", dayFirst, "5", DayKey{2026, 12, 5}},
        {"day and month", dayFirst, "5.3", DayKey{2026, 3, 5}},
        {"two-digit year", dayFirst, "5/3/27", DayKey{2027, 3, 5}},
        {"year first, day-month locale", dayFirst, "2027-03-05", DayKey{2027, 3, 5}},
        {"year first, month-day locale", monthFirst, "2027-03-05", DayKey{2027, 3, 5}},
        {"month first", monthFirst, "5/3", DayKey{2026, 5, 3}},
        {"no such day", dayFirst, "31.2.", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picker picker(c.locale);
        const QString before = picker.model.shownText();
        picker.model.edit(QString::fromLatin1(c.typed));
        // Editing holds the text as typed. The day is read, and the owner told, at the commit,
        // which clears the typed text whether or not it could be read.
        EXPECT_EQ(picker.model.shownText(), QString::fromLatin1(c.typed));
        picker.model.commit();
        EXPECT_FALSE(picker.model.typed().has_value());
        if (c.day) {
            EXPECT_EQ(picker.writes, (std::vector<DayKey>{*c.day}));
            EXPECT_EQ(picker.model.day(), *c.day);
        } else {
            EXPECT_TRUE(picker.writes.empty());
            EXPECT_EQ(picker.model.shownText(), before) << "the field shows the day again";
        }
    }
}

TEST(DayPicker, TheEarliestDayBoundsTypingAndStepping)
{
    const QLocale dayFirst(QLocale::German, QLocale::Germany);
    Picker picker(dayFirst, DayKey{2026, 12, 10});
    // 1 December lies before the earliest day, so the commit takes the 10th instead of refusing
    // the text. That is a write too, hence the clearing before the steps.
    picker.model.edit(QStringLiteral("1.12."));
    picker.model.commit();
    EXPECT_EQ(picker.model.day(), (DayKey{2026, 12, 10}));
    picker.writes.clear();
    picker.model.step(-1);
    EXPECT_TRUE(picker.writes.empty()) << "Down at the earliest day writes nothing";
    picker.model.step(1);
    EXPECT_EQ(picker.writes, (std::vector<DayKey>{DayKey{2026, 12, 11}}));
}

TEST(DayPicker, AnArrowCommitsTheTypedDateFirstAndAnEqualDayIsNotWritten)
{
    const QLocale dayFirst(QLocale::German, QLocale::Germany);
    Picker picker(dayFirst);
    picker.model.edit(QStringLiteral("20"));
    // The step counts from the typed day, not the shown one: 20 is committed first, then 21, and
    // the owner hears of both. From the 16th it would have been 17.
    picker.model.step(1);
    EXPECT_EQ(picker.writes, (std::vector<DayKey>{DayKey{2026, 12, 20}, DayKey{2026, 12, 21}}));

    picker.writes.clear();
    // The typed date is the day already held, so the text is read but no write follows.
    picker.model.edit(QStringLiteral("21.12.2026"));
    picker.model.commit();
    picker.model.commit(); // nothing typed: nothing read
    EXPECT_TRUE(picker.writes.empty());
}

} // namespace

// Without a fixed locale the field writes the day as the system writes
// dates: the time category's locale (LC_ALL, else LC_TIME, else LANG), not
// the language of messages, as a desktop sets them for an English interface
// with German formats.
TEST(DayPicker, TheShownDayFollowsTheSystemsDateLocale)
{
    struct Case {
        const char* name;
        const char* all;
        const char* time;
        const char* messages;
        const char* lang;
        const char* shown;
    };
    const Case cases[] = {
        {"German formats, English messages", "", "de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "16.12.2026"},
        {"German formats in LANG", "", "", "", "de_DE.UTF-8", "16.12.2026"},
        {"British formats", "", "en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "16/12/2026"},
        {"LC_ALL wins", "en_US.UTF-8", "de_DE.UTF-8", "", "de_DE.UTF-8", "12/16/2026"},
        {"a modifier", "", "fi_FI.UTF-8@euro", "", "C.UTF-8", "16.12.2026"},
        {"the C locale", "", "", "", "C.UTF-8", "12/16/2026"},
        {"nothing set", "", "", "", "", "12/16/2026"},
    };
    // Same order as `values` below; the two arrays are matched by index.
    const char* names[] = {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANG"};
    QByteArray saved[4];
    // An unset variable gives a null array, a variable set to nothing an empty one. The restore at
    // the end relies on that difference.
    for (int i = 0; i < 4; ++i) saved[i] = qgetenv(names[i]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* values[] = {c.all, c.time, c.messages, c.lang};
        for (int i = 0; i < 4; ++i) {
            if (*values[i])
                qputenv(names[i], values[i]);
            else
                qunsetenv(names[i]);
        }
        // Built after the variables are set and given no locale, so it has to take the system's.
        // The callback is empty; the day is read from the model instead.
        DayPickerModel model(QuorvelTest::userTime(), shownDay, {});
        EXPECT_EQ(model.shownText(), QString::fromLatin1(c.shown));
        // A typed date reads in the same order.
        model.edit(QStringLiteral("5/3"));
        model.commit();
        // A shown text that starts with 16 has the day first, so "5/3" must be 5 March; otherwise
        // it is 3 May.
        const bool dayFirst = QString::fromLatin1(c.shown).startsWith(u"16");
        EXPECT_EQ(model.day(), dayFirst ? (DayKey{2026, 3, 5}) : (DayKey{2026, 5, 3}));
    }
    // The environment belongs to the whole process, so later tests would see the last case. The
    // checks above are EXPECTs, which do not leave the function, so a failed case still gets here.
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}
