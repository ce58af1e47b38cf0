/*
 * Follows a typed entry sentence from its words to the instants it stands for. Text and chips are
 * read into a Reading, whose time is a phrase found at the end of the sentence, such as a clock
 * range, "since", "ago" or a duration. That time is still relative; span turns it into a start and
 * an optional stop, using the current instant, the user's zone and clock style, and a callback
 * giving the stops of a day's entries. The helpers fix the options and the zone, so that the
 * tables hold only what varies. Mentions at the caret, day words and month lengths are tested on
 * their own.
 */
#include "QuickEntry/EntrySentence.h"

#include "Time/UserTime.h"

#include <gtest/gtest.h>

#include <QSet>

// Expected readings are written with designated initializers; GCC 12 warns
// about every member they leave at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace EntrySentenceTests {

using namespace QuorvelKit::EntrySentence;
using QuorvelKit::DayKey;
using QuorvelKit::UserTime;

namespace {

// A settled clock has its half of the day fixed by am or pm, typed on it or carried over from the
// other end of a range. An unsettled 9:40 stays open, and on a 12-hour clock span may take it as
// 9:40 or 21:40.
TypedClock clock(qint64 h, qint64 m, bool settled = false) { return TypedClock{h, m, settled}; }

Reading readText(const QString& text, const QList<Chip>& chips = {}, const QString& dateFormat = "dd.MM.yyyy")
{
    return read(text, chips, Options{false, dateFormat});
}

// Splits at spaces and drops empty parts, so the index in the expected Phrase counts words, not
// characters. In "standup fri 9-11" the phrase starts at word 1, and word 0 is left for the
// description.
std::optional<Phrase> phraseOf(const QString& sentence, const QString& dateFormat = "dd.MM.yyyy")
{
    return splitTime(sentence.split(u' ', Qt::SkipEmptyParts), false, dateFormat);
}

} // namespace

// Reading and chips

TEST(EntrySentence, ReadsDescriptionBillableSignAndChips)
{
    // Only a "$" standing alone as a word sets billable; in "$5 lunch" it stays in the
    // description. Chips apply in order: a later project chip replaces the earlier project
    // together with its task, so p2 without a task leaves no t1 behind, while tags add up and drop
    // repeats.
    const struct {
        const char* name;
        QString text;
        QList<Chip> chips;
        Reading expected;
    } cases[] = {
        {"lone dollar", "Lunch $", {}, {.description = "Lunch", .billable = true}},
        {"dollar prefix is a word", "$5 lunch", {}, {.description = "$5 lunch"}},
        {"dollar only", "  $  ", {}, {.billable = true}},
        {"white space of every kind", QStringLiteral(" ship\u00A0it\n "), {}, {.description = "ship it"}},
        {"tabs and runs", "  plan   the\tweek  ", {}, {.description = "plan the week"}},
        {"only white space", " \t\n", {}, {}},
        {"project chip and phrase", "Review PR since 9:40", {ProjectChip{"acme", std::nullopt}},
         {.description = "Review PR", .projectID = "acme", .time = Since{std::nullopt, clock(9, 40)},
          .timeText = "since 9:40"}},
        {"phrase keeps its case", "Meeting Since 9:40", {},
         {.description = "Meeting", .time = Since{std::nullopt, clock(9, 40)}, .timeText = "Since 9:40"}},
        {"from to keeps its case", "Deploy FROM 10 TO 12", {},
         {.description = "Deploy", .time = Range{std::nullopt, clock(10, 0), clock(12, 0)}, .timeText = "FROM 10 TO 12"}},
        {"dollar in the phrase is not billable", "x $ 45m", {},
         {.description = "x", .billable = true, .time = Duration{std::nullopt, 2700}, .timeText = "45m"}},
        {"tags without repeats in first order", "x", {TagChip{"b"}, TagChip{"a"}, TagChip{"b"}},
         {.description = "x", .tagIDs = {"b", "a"}}},
        {"later project replaces task", "x", {ProjectChip{"p1", "t1"}, ProjectChip{"p2", std::nullopt}},
         {.description = "x", .projectID = "p2"}},
        {"project and client both kept", "x", {ProjectChip{"p1", "t1"}, ClientChip{"c1"}},
         {.description = "x", .projectID = "p1", .taskID = "t1", .clientID = "c1"}},
        {"later client replaces", "", {ClientChip{"c1"}, ClientChip{"c2"}}, {.clientID = "c2"}},
        {"billable chip alone", "x", {BillableChip{}}, {.description = "x", .billable = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole readings are compared, so fields a case does not name must keep their defaults; a
        // stray time text or billable mark fails the case as well.
        EXPECT_EQ(readText(c.text, c.chips), c.expected);
    }
}

TEST(EntrySentence, ChipEqualityAndHash)
{
    // A missing task and an empty task id are different values and must not be merged, neither by
    // comparison nor in a set.
    const Chip noTask = ProjectChip{"p", std::nullopt};
    const Chip emptyTask = ProjectChip{"p", QString()};
    EXPECT_NE(noTask, emptyTask);
    EXPECT_NE(qHash(noTask), qHash(emptyTask));
    // Equal chips must hash alike under the same seed, or a QSet would hold duplicates. The
    // unequal hashes asked for around this line are stricter than a set needs, since it compares
    // items after a hash match.
    EXPECT_EQ(qHash(Chip(TagChip{"t"}), 7), qHash(Chip(TagChip{"t"}), 7));
    // A tag and a client with the same id differ in their case.
    EXPECT_NE(Chip(TagChip{"x"}), Chip(ClientChip{"x"}));
    EXPECT_NE(qHash(Chip(TagChip{"x"})), qHash(Chip(ClientChip{"x"})));

    // Five items go in and four stay, as only the repeated tag is equal to another.
    const QSet<Chip> set{noTask, emptyTask, TagChip{"t"}, TagChip{"t"}, BillableChip{}};
    EXPECT_EQ(set.size(), 4);
}

// Mentions

TEST(EntrySentence, MentionAtCaret)
{
    // Start and end are UTF-16 positions, from the sign to one past the word. In "Review @Acme"
    // the sign is at 7 and the end at 12; caret 7 already belongs to the mention, but caret 6
    // still touches "Review". The emoji takes two units, so the sign after it and the blank is at
    // 3. A replaced surrogate is one unit for one unit, which leaves the end unchanged.
    const struct {
        const char* name;
        QString text;
        qsizetype caret;
        std::optional<Mention> expected;
    } cases[] = {
        {"caret inside", "Review @Acme", 10, Mention{u'@', "Acme", 7, 12}},
        {"caret on the sign", "Review @Acme", 7, Mention{u'@', "Acme", 7, 12}},
        {"caret after the word before", "Review @Acme", 6, std::nullopt},
        {"sign inside a word", "a@b", 3, std::nullopt},
        {"lone tag sign", "#", 1, Mention{u'#', "", 0, 1}},
        {"emoji counts two units", QStringLiteral("😀 @Ac"), 6, Mention{u'@', "Ac", 3, 6}},
        {"caret past the end clamps", QStringLiteral("😀 @Ac"), 60, Mention{u'@', "Ac", 3, 6}},
        {"word ends at white space", "x #dev\tmore", 4, Mention{u'#', "dev", 2, 6}},
        {"caret after a blank", "Review @Acme ", 13, std::nullopt},
        {"empty text", "", 0, std::nullopt},
        {"no-break space ends the word", QStringLiteral("@a\u00A0b"), 1, Mention{u'@', "a", 0, 2}},
        {"unpaired surrogate replaced", QString("@a") + QChar(0xD800), 1,
         Mention{u'@', QString("a") + QChar(QChar::ReplacementCharacter), 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mentionAtCaret(c.text, c.caret), c.expected);
    }
}

TEST(EntrySentence, ReplaceMention)
{
    // White space on both sides of the removed mention shrinks to one space, and the caret lands
    // after it: "a \t@Ac\n b" becomes "a b" with the caret at 2. At the start of the text no space
    // is left, and at the end one stays, ready for typing on.
    const struct {
        QString text;
        qsizetype start, end;
        QString newText;
        qsizetype caret;
    } cases[] = {
        {"Review @Ac now", 7, 10, "Review now", 7},
        {"Review @Ac", 7, 10, "Review ", 7},
        {"@Ac", 0, 3, "", 0},
        {"@Ac  rest", 0, 3, "rest", 0},
        {"a \t@Ac\n b", 3, 6, "a b", 2},
        {QStringLiteral("😀 @Ac x"), 3, 6, QStringLiteral("😀 x"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A caret one past the start lies just behind the sign, so the mention comes from the real
        // search and its bounds are checked before they are used to cut the text.
        const auto mention = mentionAtCaret(c.text, c.start + 1);
        ASSERT_TRUE(mention);
        ASSERT_EQ(mention->start, c.start);
        ASSERT_EQ(mention->end, c.end);
        EXPECT_EQ(replaceMention(*mention, c.text), std::pair(c.newText, c.caret));
    }
}

// Time phrases

TEST(EntrySentence, FindsTimePhrases)
{
    // Stands for a phrase without a day word; span then has to work out the day itself.
    const std::optional<DayRef> none;
    // A phrase has to reach the end of the sentence, so "x 5 ago y" gives nothing, and a day word
    // goes before the time, not after it. Bare numbers are not enough: "9-11" needs a day, "from",
    // minutes, an "h" or am/pm, and "45" needs a unit, "for" or "ago". A range whose two ends are
    // the same clock is refused, which also rules out "2pm-14".
    const struct {
        const char* sentence;
        std::optional<Phrase> expected;
    } cases[] = {
        // Clock ranges.
        {"standup 9-11", std::nullopt},
        {"standup fri 9-11", Phrase{1, Range{Weekday{5}, clock(9, 0), clock(11, 0)}}},
        {"standup 9-9:30", Phrase{1, Range{none, clock(9, 0), clock(9, 30)}}},
        {"deploy 10-12:30", Phrase{1, Range{none, clock(10, 0), clock(12, 30)}}},
        {"deploy 10h-12", Phrase{1, Range{none, clock(10, 0), clock(12, 0)}}},
        {"deploy 9.15-11", Phrase{1, Range{none, clock(9, 15), clock(11, 0)}}},
        {"deploy from 10-12", Phrase{1, Range{none, clock(10, 0), clock(12, 0)}}},
        {"meeting from 9 to 11", Phrase{1, Range{none, clock(9, 0), clock(11, 0)}}},
        {"review from 2 to 4", Phrase{1, Range{none, clock(2, 0), clock(4, 0)}}},
        {"meeting from 9 - 11", Phrase{1, Range{none, clock(9, 0), clock(11, 0)}}},
        {"meeting 9 - 11", std::nullopt},
        {"meeting 9 - 11:30", Phrase{1, Range{none, clock(9, 0), clock(11, 30)}}},
        {"sync 9:30–10", Phrase{1, Range{none, clock(9, 30), clock(10, 0)}}},
        {"sync 9:30 – 10", Phrase{1, Range{none, clock(9, 30), clock(10, 0)}}},
        {"yesterday 9-11", Phrase{0, Range{Yesterday{}, clock(9, 0), clock(11, 0)}}},
        {"x from fri 9-11", Phrase{2, Range{Weekday{5}, clock(9, 0), clock(11, 0)}}},
        {"call 9:00-9:00", std::nullopt},
        {"call 25:00-26:00", std::nullopt},
        {"9-11:30", Phrase{0, Range{none, clock(9, 0), clock(11, 30)}}},
        // Carried halves of the day.
        {"call 1-3pm", Phrase{1, Range{none, clock(13, 0, true), clock(15, 0, true)}}},
        {"call 1pm-3", Phrase{1, Range{none, clock(13, 0, true), clock(15, 0, true)}}},
        {"call 12-1pm", Phrase{1, Range{none, clock(12, 0, true), clock(13, 0, true)}}},
        {"call 11-1pm", Phrase{1, Range{none, clock(11, 0, true), clock(13, 0, true)}}},
        {"call 12pm-1", Phrase{1, Range{none, clock(12, 0, true), clock(13, 0, true)}}},
        {"call 11pm-1", Phrase{1, Range{none, clock(23, 0, true), clock(1, 0, true)}}},
        {"call 9am-11", Phrase{1, Range{none, clock(9, 0, true), clock(11, 0, true)}}},
        {"call 9am-5", Phrase{1, Range{none, clock(9, 0, true), clock(5, 0, true)}}},
        {"call 9 - 5pm", Phrase{1, Range{none, clock(9, 0, true), clock(17, 0, true)}}},
        {"call 14-5pm", Phrase{1, Range{none, clock(14, 0), clock(17, 0, true)}}},
        {"sync 2pm-14", std::nullopt},
        // Since.
        {"Review PR since 9:40", Phrase{2, Since{none, clock(9, 40)}}},
        {"meeting from 9", Phrase{1, Since{none, clock(9, 0)}}},
        {"fri since 10", Phrase{0, Since{Weekday{5}, clock(10, 0)}}},
        {"x since 9pm", Phrase{1, Since{none, clock(21, 0, true)}}},
        {"gym 29.2. since 18:00", Phrase{1, Since{Date{std::nullopt, 2, 29}, clock(18, 0)}}},
        {"x since 25:00", std::nullopt},
        // Ago.
        {"lunch 45 ago", Phrase{1, Ago{2700}}},
        {"lunch ago", std::nullopt},
        {"ago", std::nullopt},
        {"x 5 ago y", std::nullopt},
        {"1h30 ago", Phrase{0, Ago{5400}}},
        {"2 hours ago", Phrase{0, Ago{7200}}},
        {"fix 1h 30 ago", Phrase{1, Ago{5400}}},
        {"standup 9:30 ago", Phrase{1, Ago{34200}}},
        {"since 9 ago", Phrase{1, Ago{540}}},
        {"call -15", Phrase{1, Ago{900}}},
        {"call −90", Phrase{1, Ago{5400}}},
        {"call −1h", Phrase{1, Ago{3600}}},
        {"call -x", std::nullopt},
        {"call -0", std::nullopt},
        // Durations.
        {"call for 2h", Phrase{1, Duration{none, 7200}}},
        {"call for 45", Phrase{1, Duration{none, 2700}}},
        {"call for 1 h", Phrase{1, Duration{none, 3600}}},
        {"call 45", std::nullopt},
        {"call 30 min", Phrase{1, Duration{none, 1800}}},
        {"call 1h 30", Phrase{1, Duration{none, 5400}}},
        {"fix login 45m yesterday", std::nullopt},
        {"fix login yesterday 45m", Phrase{2, Duration{Yesterday{}, 2700}}},
        {"gym 29.2. 1h", Phrase{1, Duration{Date{std::nullopt, 2, 29}, 3600}}},
        {"x 99999999999999999999h", std::nullopt},
        {"x 99999999999h ago", Phrase{1, Ago{359999999996400}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        // A carried half must keep the range sensible. In "1-3pm" both ends become afternoon, but
        // in "11-1pm" the 11 stays in the morning, as 23:00 would lie after 13:00. "14-5pm" leaves
        // 14:00 unsettled, because 14 has no half to choose.
        EXPECT_EQ(phraseOf(QString::fromUtf8(c.sentence)), c.expected);
    }
}

TEST(EntrySentence, ClockRangeNeedsAClockLookUnlessExplicit)
{
    // The last argument says that other words already mark the range as a time. Without it, one
    // end must look like a clock, and one is enough: "11pm" or "9h" will do.
    EXPECT_FALSE(readClockRange("9", "11", false));
    EXPECT_EQ(readClockRange("9", "11", true), (ClockRange{clock(9, 0), clock(11, 0)}));
    EXPECT_TRUE(readClockRange("9", "11pm", false));
    EXPECT_TRUE(readClockRange("9h", "11", false));
    // Digits other than ASCII are digits to the pattern but give no clock.
    EXPECT_FALSE(readClockRange(QStringLiteral("\u0669:00"), "11", false));
}

// Day words and durations

TEST(EntrySentence, ReadsDayWords)
{
    // Weekdays count from Sunday as 0 to Saturday as 6. A dotted date needs its closing dot or a
    // year, since "5.3" may be a plain number. With slashes the date format sets the order: "3/5"
    // is 3 May under dd.MM.yyyy and 5 March under MM/dd/yyyy. 29 February passes without a year,
    // as some years have it, but is checked against a year that is given.
    const struct {
        QString word;
        QString dateFormat;
        std::optional<DayRef> expected;
    } cases[] = {
        {"today", "dd.MM.yyyy", Today{}},
        {"yesterday", "dd.MM.yyyy", Yesterday{}},
        {"tues", "dd.MM.yyyy", Weekday{2}},
        {"thurs", "dd.MM.yyyy", Weekday{4}},
        {"sunday", "dd.MM.yyyy", Weekday{0}},
        {"sat", "dd.MM.yyyy", Weekday{6}},
        {"thursd", "dd.MM.yyyy", std::nullopt},
        {"tomorrow", "dd.MM.yyyy", std::nullopt},
        {"2024-3-5", "dd.MM.yyyy", Date{2024, 3, 5}},
        {"2024-02-30", "dd.MM.yyyy", std::nullopt},
        {"2024-13-01", "dd.MM.yyyy", std::nullopt},
        {"24-3-5", "dd.MM.yyyy", std::nullopt},
        {"5.3.", "dd.MM.yyyy", Date{std::nullopt, 3, 5}},
        {"5.3.24", "dd.MM.yyyy", Date{2024, 3, 5}},
        {"5.3.2024", "dd.MM.yyyy", Date{2024, 3, 5}},
        {"5.3", "dd.MM.yyyy", std::nullopt},
        {"5.3.124", "dd.MM.yyyy", std::nullopt},
        {"0.3.", "dd.MM.yyyy", std::nullopt},
        {"29.2.", "dd.MM.yyyy", Date{std::nullopt, 2, 29}},
        {"29.2.23", "dd.MM.yyyy", std::nullopt},
        {"29.2.24", "dd.MM.yyyy", Date{2024, 2, 29}},
        {"29.2.1900", "dd.MM.yyyy", std::nullopt},
        {"3/5", "dd.MM.yyyy", Date{std::nullopt, 5, 3}},
        {"3/5", "MM/dd/yyyy", Date{std::nullopt, 3, 5}},
        {"3/5/24", "MM/dd/yyyy", Date{2024, 3, 5}},
        {"3/5/24", "dd.MM.yyyy", Date{2024, 5, 3}},
        {"31/4", "dd.MM.yyyy", std::nullopt},
        {"31/4", "MM/dd/yyyy", std::nullopt},
        {QStringLiteral("\u0665.\u0663."), "dd.MM.yyyy", std::nullopt},
    };
    for (const auto& c : cases) {
        // The format is part of the trace because the same word appears with different formats and
        // expected dates.
        SCOPED_TRACE((c.word + " " + c.dateFormat).toStdString());
        EXPECT_EQ(readDay(c.word, c.dateFormat), c.expected);
    }
}

TEST(EntrySentence, ReadsDurations)
{
    // Minutes after an hour may pass 59 when joined to it: "1h99" is 3600 + 99 * 60 = 9540
    // seconds, yet "120" as a separate word is refused. Seconds are rounded and zero counts as no
    // duration, so 0.0001h (0.36 s) gives nothing, while 0.001h (3.6 s) gives 4. Without a unit,
    // "45" means minutes but "1.5" means hours. The largest minute count gives
    // 9223372036854775800, just 7 below the 64-bit limit; one more minute would overflow.
    const struct {
        QStringList words;
        bool strict;
        std::optional<qint64> seconds;
    } cases[] = {
        // Strict: a unit is required.
        {{"1h30"}, true, 5400},
        {{"1h30m"}, true, 5400},
        {{"1h30min"}, true, 5400},
        {{"1.5h"}, true, 5400},
        {{"1,5h"}, true, 5400},
        {{"90m"}, true, 5400},
        {{"90min"}, true, 5400},
        {{"45mins"}, true, 2700},
        {{"2hrs"}, true, 7200},
        {{"1h99"}, true, 9540},
        {{"1h", "30"}, true, 5400},
        {{"1h", "30m"}, true, 5400},
        {{"1.5", "hours"}, true, 5400},
        {{"90", "mins"}, true, 5400},
        {{"1h", "120"}, true, std::nullopt},
        {{"45"}, true, std::nullopt},
        {{"1:30"}, true, std::nullopt},
        {{"90s"}, true, std::nullopt},
        {{"2x"}, true, std::nullopt},
        {{"0m"}, true, std::nullopt},
        {{"0.0001h"}, true, std::nullopt},
        // Not strict: what the duration reader takes as well.
        {{"45"}, false, 2700},
        {{"1.5"}, false, 5400},
        {{"1:30"}, false, 5400},
        {{"90s"}, false, 90},
        {{"0"}, false, std::nullopt},
        {{"0.001h"}, false, 4},
        {{"x"}, false, std::nullopt},
        // Too large for 64 bits, in every form.
        {{"99999999999999999999h"}, false, std::nullopt},
        {{"99999999999999999999m"}, false, std::nullopt},
        {{"99999999999999999999"}, false, std::nullopt},
        {{"999999999999999999", "min"}, false, std::nullopt},
        {{"153722867280912930m"}, true, 9223372036854775800},
        // Digits other than ASCII.
        {{QStringLiteral("\u0664\u0665m")}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.words.join(" ") + (c.strict ? " strict" : "")).toStdString());
        EXPECT_EQ(readDuration(c.words, c.strict), c.seconds);
    }
}

TEST(EntrySentence, DaysInMonthAndTypedYear)
{
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    // A century year is a leap year only when 400 divides it, so 2100 has 28 days in February
    // while 2000 has 29.
    EXPECT_EQ(daysInMonth(2100, 2), 28);
    EXPECT_EQ(daysInMonth(2024, 4), 30);
    EXPECT_EQ(daysInMonth(1500, 2), 28); // proleptic Gregorian, as every date of the app
    EXPECT_EQ(typedYear(u"24"), 2024);
    // Two digits are placed in the 2000s without a cut-off, so "99" is 2099 and not 1999; four
    // digits are taken as typed.
    EXPECT_EQ(typedYear(u"99"), 2099);
    EXPECT_EQ(typedYear(u"1999"), 1999);
}

// Spans

namespace {

// Berlin has summer time, which supplies the skipped and repeated hours used further down. The
// zone lookup is dereferenced directly, so the zone data must be present where the tests run. Only
// the clock style differs between users.
UserTime berlinUserTime(bool hour12)
{
    return UserTime(*UserTime::timeZoneNamed("Europe/Berlin"), 1, hour12, QuorvelKit::Durations::Format::hm);
}

// 15 May 2024 is a Wednesday. Expected weekdays count back from it: Monday is the 13th, Wednesday
// is the day itself and Thursday is the 9th, not the 16th.
constexpr DayKey wed15{2024, 5, 15};

// The clock time must exist as a result of dateAtTime, as it is dereferenced unchecked. Seconds
// are added afterwards as elapsed time, not as part of the wall clock.
Instant localAt(const UserTime& time, DayKey day, qint64 h, qint64 m, double s = 0)
{
    return *time.dateAtTime(day, h, m).addingSeconds(s);
}

// Plays a day without entries, for which a duration on a past day starts at 9:00.
const StopsOnDay noStops = [](const DayKey&) { return QList<Instant>{}; };

// Takes the user before the instant, the reverse of span's own order, so that calls read like the
// columns of the tables.
Span spanAt(const std::optional<Time>& time, const UserTime& user, Instant now, const StopsOnDay& stops = noStops)
{
    return span(time, now, user, stops);
}

} // namespace

TEST(EntrySentence, SpanOfNoTimeAgoAndSince)
{
    const UserTime h24 = berlinUserTime(false);
    const UserTime h12 = berlinUserTime(true);
    // The 30 seconds show which phrases cut to the minute: no time at all starts at 14:07:30, but
    // 90 minutes ago starts at 12:37:00.
    const Instant now = localAt(h24, wed15, 14, 7, 30);
    const DayKey tue14{2024, 5, 14};

    // The table keeps references to the users, so h24 and h12 must outlive it. An unsettled clock
    // without a day means its latest occurrence not after now: on a 12-hour clock 9:40 is 21:40 at
    // 22:00, but 09:40 at 14:07. At 00:30 both of today's 8:15s lie ahead, so yesterday's 20:15 is
    // taken. A named day is kept even if the start lies ahead; there the evening is chosen only
    // when it is not after now.
    const struct {
        const char* name;
        std::optional<Time> time;
        const UserTime& user;
        Instant now;
        Instant start;
    } cases[] = {
        {"no time keeps seconds", std::nullopt, h24, now, now},
        {"ago to the minute", Ago{5400}, h24, now, localAt(h24, wed15, 12, 37)},
        {"since today", Since{std::nullopt, clock(9, 40)}, h24, now, localAt(h24, wed15, 9, 40)},
        {"since, 12-hour, morning is later", Since{std::nullopt, clock(9, 40)}, h12, now, localAt(h12, wed15, 9, 40)},
        {"since, 12-hour, at 22:00", Since{std::nullopt, clock(9, 40)}, h12, localAt(h12, wed15, 22, 0), localAt(h12, wed15, 21, 40)},
        {"since, 24-hour, at 9:00", Since{std::nullopt, clock(9, 40)}, h24, localAt(h24, wed15, 9, 0), localAt(h24, tue14, 9, 40)},
        {"since after now is yesterday", Since{std::nullopt, clock(15, 0)}, h24, now, localAt(h24, tue14, 15, 0)},
        {"since settled after now", Since{std::nullopt, clock(15, 0, true)}, h12, now, localAt(h12, tue14, 15, 0)},
        {"since on a named day may lie ahead", Since{Today{}, clock(10, 15)}, h24, localAt(h24, wed15, 8, 0), localAt(h24, wed15, 10, 15)},
        {"since on a named day, evening not after now", Since{Today{}, clock(1, 0)}, h12, now, localAt(h12, wed15, 13, 0)},
        {"since on a named day, evening after now", Since{Today{}, clock(3, 0)}, h12, now, localAt(h12, wed15, 3, 0)},
        {"since 9:40 on Monday", Since{Weekday{1}, clock(9, 40)}, h24, now, localAt(h24, {2024, 5, 13}, 9, 40)},
        // 12-hour clock, 8:15 not settled.
        {"8:15 at 00:30", Since{std::nullopt, clock(8, 15)}, h12, localAt(h12, wed15, 0, 30), localAt(h12, tue14, 20, 15)},
        {"8:15 at 11:59", Since{std::nullopt, clock(8, 15)}, h12, localAt(h12, wed15, 11, 59), localAt(h12, wed15, 8, 15)},
        {"8:15 at 12:00", Since{std::nullopt, clock(8, 15)}, h12, localAt(h12, wed15, 12, 0), localAt(h12, wed15, 8, 15)},
        {"8:15 at 20:15:00", Since{std::nullopt, clock(8, 15)}, h12, localAt(h12, wed15, 20, 15), localAt(h12, wed15, 20, 15)},
        {"8:15 at 23:59", Since{std::nullopt, clock(8, 15)}, h12, localAt(h12, wed15, 23, 59), localAt(h12, wed15, 20, 15)},
        // 27 October 2024 shows 02:00–02:59 twice; at the second 02:30
        // (01:30 UTC), "since 2:10" is twenty minutes back.
        {"since in the repeated hour", Since{std::nullopt, clock(2, 10)}, h24,
         *localAt(h24, {2024, 10, 27}, 2, 30).addingSeconds(3600), *localAt(h24, {2024, 10, 27}, 2, 10).addingSeconds(3600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These phrases give only a start. The stop must stay empty, and a stop equal to now would
        // fail.
        EXPECT_EQ(spanAt(c.time, c.user, c.now), (Span{c.start, std::nullopt}));
    }
}

TEST(EntrySentence, SpanOfRangesAndDurations)
{
    const UserTime h24 = berlinUserTime(false);
    const UserTime h12 = berlinUserTime(true);
    const Instant now = localAt(h24, wed15, 14, 7, 30);
    const DayKey tue14{2024, 5, 14};
    const DayKey thu16{2024, 5, 16};
    const std::optional<DayRef> none;

    // The stop follows the start, on the next day if need be. On a 12-hour clock an unsettled 9 to
    // 5 ends at 17:00, the first 5 o'clock after 9:00, whereas a settled 5 or a 24-hour clock ends
    // at 05:00 on the 16th. For 23:00 to 1:00 at 14:07, tonight's start is still ahead, so the
    // range began yesterday. Durations for today end at the whole minute: 14:07 less 45 minutes is
    // 13:22.
    const struct {
        const char* name;
        Time time;
        const UserTime& user;
        Instant now;
        Instant start;
        Instant stop;
    } cases[] = {
        {"range today", Range{none, clock(9, 0), clock(9, 30)}, h24, now, localAt(h24, wed15, 9, 0), localAt(h24, wed15, 9, 30)},
        {"9 to 5, 12-hour", Range{none, clock(9, 0), clock(5, 0)}, h12, localAt(h12, wed15, 18, 0), localAt(h12, wed15, 9, 0),
         localAt(h12, wed15, 17, 0)},
        {"9 to 5, 24-hour", Range{none, clock(9, 0), clock(5, 0)}, h24, localAt(h24, wed15, 18, 0), localAt(h24, wed15, 9, 0),
         localAt(h24, thu16, 5, 0)},
        {"9am-5 settled", Range{none, clock(9, 0, true), clock(5, 0, true)}, h12, localAt(h12, wed15, 18, 0),
         localAt(h12, wed15, 9, 0), localAt(h12, thu16, 5, 0)},
        {"over midnight", Range{none, clock(23, 0), clock(1, 0)}, h24, now, localAt(h24, tue14, 23, 0), localAt(h24, wed15, 1, 0)},
        {"Monday", Range{Weekday{1}, clock(9, 0), clock(11, 0)}, h24, now, localAt(h24, {2024, 5, 13}, 9, 0),
         localAt(h24, {2024, 5, 13}, 11, 0)},
        {"Wednesday is today", Range{Weekday{3}, clock(9, 0), clock(11, 0)}, h24, now, localAt(h24, wed15, 9, 0),
         localAt(h24, wed15, 11, 0)},
        {"Thursday is last week's", Range{Weekday{4}, clock(9, 0), clock(11, 0)}, h24, now, localAt(h24, {2024, 5, 9}, 9, 0),
         localAt(h24, {2024, 5, 9}, 11, 0)},
        {"duration ends now", Duration{none, 2700}, h24, now, localAt(h24, wed15, 13, 22), localAt(h24, wed15, 14, 7)},
        {"duration today", Duration{Today{}, 2700}, h24, now, localAt(h24, wed15, 13, 22), localAt(h24, wed15, 14, 7)},
        {"duration on a day without entries", Duration{Yesterday{}, 2700}, h24, now, localAt(h24, tue14, 9, 0),
         localAt(h24, tue14, 9, 45)},
        {"date without a year, later in the year", Duration{Date{std::nullopt, 5, 20}, 3600}, h24, now,
         localAt(h24, {2023, 5, 20}, 9, 0), localAt(h24, {2023, 5, 20}, 10, 0)},
        {"date without a year, today", Duration{Date{std::nullopt, 5, 15}, 2700}, h24, now, localAt(h24, wed15, 13, 22),
         localAt(h24, wed15, 14, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spanAt(c.time, c.user, c.now), (Span{c.start, c.stop}));
    }
}

TEST(EntrySentence, DurationOnAnotherDayFollowsItsEntries)
{
    const UserTime h24 = berlinUserTime(false);
    const Instant now = localAt(h24, wed15, 14, 7, 30);
    const DayKey tue14{2024, 5, 14};

    int calls = 0;
    QList<DayKey> asked;
    QList<Instant> stops{localAt(h24, tue14, 11, 30), localAt(h24, tue14, 17, 15)};
    // Captures by reference, so giving stops a new list below changes what the same callback
    // returns, and calls and asked record how span uses it.
    const StopsOnDay spy = [&](const DayKey& day) {
        ++calls;
        asked.append(day);
        return stops;
    };

    // The new entry goes after the latest stop of that day: 17:15 plus 45 minutes gives 18:00, and
    // the earlier stop at 11:30 has no effect.
    EXPECT_EQ(spanAt(Duration{Yesterday{}, 2700}, h24, now, spy), (Span{localAt(h24, tue14, 17, 15), localAt(h24, tue14, 18, 0)}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, QList<DayKey>{tue14});

    stops = {localAt(h24, tue14, 22, 30)};
    // Three hours from 22:30 would run to 01:30 on the next day. The span is moved back to end at
    // midnight with its length kept, even though it then starts before the last stop.
    EXPECT_EQ(spanAt(Duration{Yesterday{}, 3 * 3600}, h24, now, spy),
              (Span{localAt(h24, tue14, 21, 0), localAt(h24, wed15, 0, 0)}));
    EXPECT_EQ(calls, 2);

    // Never asked for today, no day, or other kinds.
    calls = 0;
    // Weekday 3 belongs here because now is a Wednesday, so it means today. Since and Range have
    // their own clocks and need no stops even when they name yesterday.
    const std::optional<Time> others[] = {
        std::nullopt, Duration{std::nullopt, 60}, Duration{Today{}, 60}, Duration{Weekday{3}, 60}, Ago{60},
        Since{Yesterday{}, clock(9, 0)}, Range{Yesterday{}, clock(9, 0), clock(10, 0)},
    };
    for (const auto& time : others) spanAt(time, h24, now, spy);
    EXPECT_EQ(calls, 0);
}

TEST(EntrySentence, LeapDayWithoutAYearIsTheLatestOne)
{
    const UserTime h24 = berlinUserTime(false);
    const DayKey feb29_2024{2024, 2, 29};
    const QList<Chip> chips;

    // The year chosen is the latest one that has the day and does not put it after today. On 10
    // January 2028 that year's leap day is still ahead, so 2024 is used; from March 2101 the
    // search must pass over 2100, which has none, and reach 2096.
    const struct {
        const char* name;
        DayKey today;
        DayKey expected;
    } cases[] = {
        {"later in a common year", {2025, 5, 15}, feb29_2024},
        {"early in a common year", {2026, 1, 10}, feb29_2024},
        {"on the day itself", {2028, 2, 29}, {2028, 2, 29}},
        {"early in a leap year", {2028, 1, 10}, feb29_2024},
        {"after a century that skips it", {2101, 3, 1}, {2096, 2, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At 20:00 the typed 18:00 has already passed, so the case on the leap day itself expects
        // a start earlier that day.
        const Instant now = localAt(h24, c.today, 20, 0);
        const Reading since = read("gym 29.2. since 18:00", chips, {});
        EXPECT_EQ(span(since.time, now, h24, noStops), (Span{localAt(h24, c.expected, 18, 0), std::nullopt}));
        // Resolving the day directly as well shows whether a failure lies in the choice of year or
        // in placing the clock on that day.
        EXPECT_EQ(resolveDay(Date{std::nullopt, 2, 29}, c.today, h24), c.expected);
    }

    // A duration takes the same path for its day. With no stops on that day, one hour runs from
    // 9:00 to 10:00.
    const Reading hour = read("gym 29.2. 1h", chips, {});
    EXPECT_EQ(span(hour.time, localAt(h24, {2025, 5, 15}, 14, 7), h24, noStops),
              (Span{localAt(h24, feb29_2024, 9, 0), localAt(h24, feb29_2024, 10, 0)}));
}

TEST(EntrySentence, SpanOnDaylightSavingDays)
{
    const UserTime h24 = berlinUserTime(false);
    // 2:30 is skipped on 31 March and repeated on 27 October 2024: there the
    // latest 2:30 by noon is the second, in winter time, an hour after the
    // first.
    for (const auto& [day, repeated] : {std::pair{DayKey{2024, 3, 31}, false}, std::pair{DayKey{2024, 10, 27}, true}}) {
        SCOPED_TRACE(day.description().toStdString());
        const Instant now = localAt(h24, day, 12, 0);
        const Reading reading = read("x since 2:30", {}, {});
        const Span s = span(reading.time, now, h24, noStops);
        // For the repeated hour, dateAtTime gives the first 2:30, at 00:30 UTC, and 3600 seconds
        // later comes the second, at 01:30 UTC. For the skipped hour the expected start is
        // whatever instant dateAtTime picks, so the checks after this one make sure it keeps to
        // the day and does not pass now.
        EXPECT_EQ(s.start, *h24.dateAtTime(day, 2, 30).addingSeconds(repeated ? 3600 : 0));
        EXPECT_EQ(h24.dayKey(s.start), day);
        EXPECT_LE(s.start, now);
    }
}

TEST(EntrySentence, HugeDurationsSaturate)
{
    const UserTime h24 = berlinUserTime(false);
    const Instant now = localAt(h24, wed15, 14, 7, 30);
    const qint64 max = std::numeric_limits<qint64>::max();

    // 99999999999 hours still fit in 64 bits as seconds (359999999996400) but not as microseconds.
    // Wrapping round could put the start after now, so the arithmetic has to stop at a limit.
    const Span ago = span(read("x 99999999999h ago", {}, {}).time, now, h24, noStops);
    EXPECT_LT(ago.start, now);
    EXPECT_FALSE(ago.stop);

    const Span longest = span(Ago{max}, now, h24, noStops);
    EXPECT_LT(longest.start, now);
    // Even at the limit the start is a whole minute. Clamping to the lowest 64-bit value would
    // fail, as it is no multiple of 60,000,000.
    EXPECT_EQ(longest.start.micros % 60'000'000, 0);

    const Span today = span(Duration{std::nullopt, max}, now, h24, noStops);
    EXPECT_LT(today.start, now);
    // A past day takes another path, counting from 9:00 or the last stop, and both ends can reach
    // the limit. The start must still lie before now and the stop must not come before the start.
    const Span yesterday = span(Duration{Yesterday{}, max}, now, h24, noStops);
    EXPECT_LT(yesterday.start, now);
    ASSERT_TRUE(yesterday.stop);
    EXPECT_GE(*yesterday.stop, yesterday.start);
}

} // namespace EntrySentenceTests
