// Time phrases at the end of a sentence, day words and durations.
#include "QuickEntry/EntrySentence.h"

#include "Coding/CivilDate.h"
#include "Time/ClockTime.h"
#include "Time/Durations.h"
#include "Time/TypedText.h"

#include <QHash>
#include <QRegularExpression>


#include <cmath>

namespace QuorvelKit::EntrySentence {

namespace {

// Every pattern matches a whole word; \d takes any Unicode digit, and digit
// runs are converted only when they are ASCII.
#define QUORVEL_WORD_PATTERN(name, pattern)                                                      \
    const QRegularExpression& name()                                                             \
    {                                                                                            \
        thread_local const QRegularExpression expression = TypedText::anchored(QStringLiteral(pattern)); \
        return expression;                                                                       \
    }

// Reads the words at the end of a sentence as a time phrase. splitTime lower-cases the words,
// takes "ago" and minus forms itself and passes the rest to readTimePhrase, which tries clock
// ranges, then "since" or "from", then durations. A day word directly before the phrase is added
// last. The resulting k is where the phrase begins, so the words before it stay with the caller.
// The helpers compare exact lower-case words and answer nothing for input they cannot read, which
// lets the caller try the next form.
QUORVEL_WORD_PATTERN(minusDuration, R"([-−]\d.*)")
QUORVEL_WORD_PATTERN(oneWordRange, R"(([^-–]+)[-–]([^-–]+))")
QUORVEL_WORD_PATTERN(looksLikeClock, R"(.*(?:[:.h].*|[ap]\.?m?\.?))")
QUORVEL_WORD_PATTERN(meridiemEnd, R"(.*[ap]\.?m?\.?)")
QUORVEL_WORD_PATTERN(isoDate, R"((\d{4})-(\d{1,2})-(\d{1,2}))")
QUORVEL_WORD_PATTERN(dottedDate, R"((\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})?)")
QUORVEL_WORD_PATTERN(slashedDate, R"((\d{1,2})\/(\d{1,2})(?:\/(\d{2}|\d{4}))?)")
QUORVEL_WORD_PATTERN(decimalNumber, R"(\d+(?:[.,]\d+)?)")
QUORVEL_WORD_PATTERN(hoursWord, R"(\d+(?:[.,]\d+)?h)")
QUORVEL_WORD_PATTERN(minutesAfterHours, R"(\d{1,2}(?:m|min)?)")
QUORVEL_WORD_PATTERN(numberAndLetters, R"((\d+(?:[.,]\d+)?)([a-z]+))")
QUORVEL_WORD_PATTERN(hoursToken, R"((\d+(?:[.,]\d+)?)h(?:(\d{1,2})(?:m|min)?)?)")
QUORVEL_WORD_PATTERN(minutesToken, R"((\d+)(?:m|min))")

#undef QUORVEL_WORD_PATTERN

const QHash<QString, qint64>& weekdayNames()
{
    // Looked up by the whole lower-cased word, so "mon." or "Mon" finds nothing. The numbers must
    // stay those of Weekday, because weekdayOf counts from Sunday as 0 too.
    static const QHash<QString, qint64> table{
        {"sun", 0}, {"sunday", 0},
        {"mon", 1}, {"monday", 1},
        {"tue", 2}, {"tues", 2}, {"tuesday", 2},
        {"wed", 3}, {"wednesday", 3},
        {"thu", 4}, {"thur", 4}, {"thurs", 4}, {"thursday", 4},
        {"fri", 5}, {"friday", 5},
        {"sat", 6}, {"saturday", 6},
    };
    return table;
}

const QHash<QString, QString>& unitAliases()
{
    // Each spelling is reduced to "h" or "m", the unit letters that hoursToken and minutesToken
    // start from. A new unit here would also need a token pattern.
    static const QHash<QString, QString> table{
        {"h", "h"}, {"hr", "h"}, {"hrs", "h"}, {"hour", "h"}, {"hours", "h"},
        {"m", "m"}, {"min", "m"}, {"mins", "m"}, {"minute", "m"}, {"minutes", "m"},
    };
    return table;
}

// Whole seconds of a count, halves away from zero; none below 1 or beyond 64 bits.
std::optional<qint64> roundedWholeSeconds(double seconds)
{
    if (!std::isfinite(seconds)) return std::nullopt;
    const double rounded = std::round(seconds);
    // The upper bound is 2^63 as a double; casting that or more to qint64 would be undefined. A
    // tiny count is dropped as well: 0.0001 hours is 0.36 seconds, which rounds to 0.
    if (rounded < 1 || rounded >= 9.2233720368547758e18) return std::nullopt;
    return static_cast<qint64>(rounded);
}

// Short forms count too: "9a", "9p." and "9p.m." all match.
bool endsWithMeridiem(const QString& word) { return meridiemEnd().match(word).hasMatch(); }

// Such a word before a range shows that times are meant, so bare numbers as in "from 9-11" or "mon
// 9-11" may be read as clocks.
bool isFromOrDay(const QString& word, const QString& dateFormat)
{
    return word == u"from" || readDay(word, dateFormat).has_value();
}

std::optional<DayRef> checkedDate(std::optional<qint64> year, std::optional<qint64> month, std::optional<qint64> day)
{
    // Month or day is absent here when its digits were not ASCII.
    if (!month || !day) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1) return std::nullopt;
    // Without a year, 29 February counts as a day.
    if (*day > daysInMonth(year.value_or(2000), *month)) return std::nullopt;
    // The year is passed on as typed or absent; resolveDay picks one later.
    return Date{year, *month, *day};
}

// Has three outcomes: no year typed gives nothing and leaves `failed` alone, unreadable digits set
// `failed`, and otherwise the year is returned. The caller must start `failed` at false, and has
// to test it, because an absent year is valid.
std::optional<qint64> yearOf(const QRegularExpressionMatch& m, int group, bool* failed)
{
    if (m.capturedLength(group) <= 0) return std::nullopt;
    const QString digits = m.captured(group);
    if (!TypedText::asciiInteger(digits)) {
        *failed = true;
        return std::nullopt;
    }
    return typedYear(digits);
}

// Ago has no day field and comes back unchanged.
Time withDay(Time time, DayRef day)
{
    if (auto* since = std::get_if<Since>(&time)) since->day = day;
    if (auto* range = std::get_if<Range>(&time)) range->day = day;
    if (auto* duration = std::get_if<Duration>(&time)) duration->day = day;
    return time;
}

} // namespace

std::optional<Phrase> splitTime(const QStringList& typedWords, bool /*hour12*/, const QString& dateFormat)
{
    if (typedWords.isEmpty()) return std::nullopt;
    QStringList words;
    words.reserve(typedWords.size());
    // One lower-cased word for each typed word, so that an index into this list, such as k, also
    // fits the caller's list.
    for (const QString& word : typedWords) words.append(word.toLower());
    const qsizetype f = words.size();
    const QString& last = words.last();

    if (last == u"ago") {
        // Two words are tried before one, or "1h 30m ago" would read as 30 minutes and leave "1h"
        // in the description. For "fix 1h 30m ago", f is 4, words 1 and 2 give 5400 seconds, and k
        // is 1.
        for (qsizetype n : {2, 1}) {
            if (f - 1 < n) continue;
            if (const auto seconds = readDuration(words.mid(f - 1 - n, n), false))
                return Phrase{f - 1 - n, Ago{*seconds}};
        }
        // A sentence that ends in "ago" without a readable duration has no time phrase; the other
        // forms are not tried.
        return std::nullopt;
    }

    if (minusDuration().match(last).hasMatch()) {
        // The sign, a hyphen or a true minus, is one UTF-16 unit and is cut off: "-30m" is read as
        // "30m", 1800 seconds ago.
        if (const auto seconds = readDuration({last.mid(1)}, false)) return Phrase{f - 1, Ago{*seconds}};
        return std::nullopt;
    }

    std::optional<Phrase> phrase = readTimePhrase(words, dateFormat);
    if (!phrase) return std::nullopt;
    // At k == 0 no word is left that could be a day.
    if (phrase->k > 0 && !std::holds_alternative<Ago>(phrase->time)) {
        // In "Sync mon 9-11" the range starts at k = 2; "mon" is the word before it, so it becomes
        // the day and k drops to 1, leaving "Sync" as the description.
        if (const std::optional<DayRef> day = readDay(words[phrase->k - 1], dateFormat)) {
            phrase->time = withDay(std::move(phrase->time), *day);
            phrase->k -= 1;
        }
    }
    return phrase;
}

std::optional<Phrase> readTimePhrase(const QStringList& w, const QString& dateFormat)
{
    Q_ASSERT(!w.isEmpty());
    const qsizetype f = w.size();
    // Q_ASSERT does nothing in release builds, so an empty list is also turned away here, before
    // w[f - 1] is read.
    if (f == 0) return std::nullopt;
    const QString& last = w[f - 1];

    // A range form that holds but reads no clocks goes on with "since"
    // (which needs two words) and then durations; one that does not hold
    // gives way to the next form.
    std::optional<ClockRange> clocks;
    qsizetype k = 0;

    // Exactly one dash with text on both sides matches, so an ISO date with its two dashes is not
    // taken for a range.
    if (const QRegularExpressionMatch m = oneWordRange().match(last); m.hasMatch()) {
        const bool isExplicit = f >= 2 && isFromOrDay(w[f - 2], dateFormat);
        clocks = readClockRange(m.captured(1), m.captured(2), isExplicit);
        k = f - 1;
    } else if (f >= 3 && (w[f - 2] == u"-" || w[f - 2] == u"–")) {
        // The range covers the last three words, so the word that may announce it is the fourth
        // from the end.
        const bool isExplicit = f >= 4 && isFromOrDay(w[f - 4], dateFormat);
        clocks = readClockRange(w[f - 3], last, isExplicit);
        k = f - 3;
    } else if (f >= 4 && w[f - 2] == u"to" && w[f - 4] == u"from") {
        // The spelled-out form needs "from", which is itself the sign that times are meant; "9 to
        // 11" alone is not read as a range.
        clocks = readClockRange(w[f - 3], last, true);
        k = f - 4;
    }

    if (clocks) {
        // Takes a leading "from" into the phrase, so "from 9-11" moves k from 1 to 0. The test on
        // w[k] keeps the spelled-out form, which starts at its own "from", from taking a second
        // one.
        if (k > 0 && w[k] != u"from" && w[k - 1] == u"from") k -= 1;
        return Phrase{k, Range{std::nullopt, clocks->from, clocks->to}};
    }

    if (f >= 2 && (w[f - 2] == u"since" || w[f - 2] == u"from")) {
        // The meridiem flag records whether am or pm was typed; without it, startOn and
        // recentClock may also consider the hour twelve later.
        if (const std::optional<HourMinute> clock = ClockTime::parse(last))
            return Phrase{f - 2, Since{std::nullopt, TypedClock{clock->hour, clock->minute, endsWithMeridiem(last)}}};
    }

    // The longer duration goes first, as with "ago", so "for 1h 30m" is read whole. After "for"
    // the lenient reading is allowed.
    for (qsizetype n : {2, 1}) {
        if (f - 1 - n >= 0 && w[f - 1 - n] == u"for") {
            if (const auto seconds = readDuration(w.mid(f - n), false))
                return Phrase{f - 1 - n, Duration{std::nullopt, *seconds}};
        }
    }
    // With no introducing word the reading is strict: hours or minutes need a unit, so the number
    // in "ticket 45" stays in the description.
    for (qsizetype n : {2, 1}) {
        if (f >= n) {
            if (const auto seconds = readDuration(w.mid(f - n), true))
                return Phrase{f - n, Duration{std::nullopt, *seconds}};
        }
    }
    return std::nullopt;
}

std::optional<ClockRange> readClockRange(const QString& a, const QString& b, bool isExplicit)
{
    // Without an explicit sign, at least one end must look like a clock, so "3-4" remains plain
    // text while "9:00-11" is a range.
    if (!isExplicit && !looksLikeClock().match(a).hasMatch() && !looksLikeClock().match(b).hasMatch())
        return std::nullopt;
    const std::optional<HourMinute> start = ClockTime::parse(a);
    const std::optional<HourMinute> end = ClockTime::parse(b);
    if (!start || !end) return std::nullopt;

    qint64 h1 = start->hour;
    const qint64 m1 = start->minute;
    qint64 h2 = end->hour;
    const qint64 m2 = end->minute;
    const bool aMarked = endsWithMeridiem(a);
    const bool bMarked = endsWithMeridiem(b);
    bool aSettled = false;
    bool bSettled = false;

    // An unmarked start of 13 or more is already a 24-hour time and takes nothing from the end.
    if (bMarked && !aMarked && h1 < 13) {
        // The start takes the end's half of the day when that keeps it earlier.
        const qint64 t = h1 % 12 + (h2 >= 12 ? 12 : 0);
        // For "2-5pm", t is 14, which is before 17, so the start becomes 14:00. For "9-5pm", t is
        // 21, which is not, so the start stays at 9:00. The remainder by 12 makes "12-2pm" start
        // at 12.
        if (t * 60 + m1 < h2 * 60 + m2) h1 = t;
        aSettled = bSettled = true;
    } else if (bMarked) {
        bSettled = true;
        aSettled = aMarked;
    } else if (aMarked && h2 < 13) {
        // The mirror case: for "2pm-4", t is 4 + 12 = 16, which is after 14, so the end becomes
        // 16:00.
        const qint64 t = h2 % 12 + (h1 >= 12 ? 12 : 0);
        if (h1 * 60 + m1 < t * 60 + m2) h2 = t;
        aSettled = bSettled = true;
    } else {
        aSettled = aMarked;
    }

    // Equal ends make no range. An end before the start is accepted, since span() can place it
    // later.
    if (h1 * 60 + m1 == h2 * 60 + m2) return std::nullopt;
    return ClockRange{TypedClock{h1, m1, aSettled}, TypedClock{h2, m2, bSettled}};
}

std::optional<DayRef> readDay(const QString& word, const QString& dateFormat)
{
    if (word == u"today") return Today{};
    if (word == u"yesterday") return Yesterday{};
    if (const auto it = weekdayNames().constFind(word); it != weekdayNames().cend()) return Weekday{it.value()};

    if (const QRegularExpressionMatch m = isoDate().match(word); m.hasMatch()) {
        const auto year = TypedText::asciiInteger(m.captured(1));
        // An unreadable year has to stop here, because checkedDate would take an absent one for a
        // year that was not typed.
        if (!year) return std::nullopt;
        return checkedDate(*year, TypedText::asciiInteger(m.captured(2)), TypedText::asciiInteger(m.captured(3)));
    }
    // The dot after the month is required, so "24.12." is a day but "1.5" is not. This form is day
    // first whatever the date format.
    if (const QRegularExpressionMatch m = dottedDate().match(word); m.hasMatch()) {
        bool failed = false;
        const std::optional<qint64> year = yearOf(m, 3, &failed);
        if (failed) return std::nullopt;
        return checkedDate(year, TypedText::asciiInteger(m.captured(2)), TypedText::asciiInteger(m.captured(1)));
    }
    if (const QRegularExpressionMatch m = slashedDate().match(word); m.hasMatch()) {
        bool failed = false;
        const std::optional<qint64> year = yearOf(m, 3, &failed);
        if (failed) return std::nullopt;
        const auto first = TypedText::asciiInteger(m.captured(1));
        const auto second = TypedText::asciiInteger(m.captured(2));
        // "3/4" is 4 March with a month-first format and 3 April otherwise. The order is not
        // swapped when the date is impossible: "13/4" read month first gives nothing.
        if (dateFormat.startsWith(u'M')) return checkedDate(year, first, second);
        return checkedDate(year, second, first);
    }
    return std::nullopt;
}

std::optional<qint64> readDuration(const QStringList& words, bool strict)
{
    Q_ASSERT(words.size() == 1 || words.size() == 2);
    if (words.isEmpty() || words.size() > 2) return std::nullopt;

    QString token;
    if (words.size() == 2) {
        // Both two-word forms are joined into a single token for the patterns below: "2 hours"
        // becomes "2h", and "1h 30" becomes "1h30".
        const QString& a = words[0];
        const QString& b = words[1];
        if (const auto unit = unitAliases().constFind(b); unit != unitAliases().cend() && decimalNumber().match(a).hasMatch())
            token = a + unit.value();
        else if (hoursWord().match(a).hasMatch() && minutesAfterHours().match(b).hasMatch())
            token = a + b;
        else
            return std::nullopt;
    } else {
        // "90mins" becomes "90m". A word with an unknown unit keeps its text and may still be read
        // by Durations::parse.
        token = words[0];
        if (const QRegularExpressionMatch m = numberAndLetters().match(token); m.hasMatch()) {
            if (const auto unit = unitAliases().constFind(m.captured(2)); unit != unitAliases().cend())
                token = m.captured(1) + unit.value();
        }
    }

    if (const QRegularExpressionMatch m = hoursToken().match(token); m.hasMatch()) {
        const std::optional<double> hours = TypedText::asciiNumber(m.captured(1));
        if (!hours) return std::nullopt;
        double minutes = 0;
        if (m.capturedLength(2) > 0) {
            const auto typed = TypedText::asciiInteger(m.captured(2));
            if (!typed) return std::nullopt;
            minutes = double(*typed);
        }
        // "1.5h" gives 5400 seconds, as does "1h30". The minutes may exceed 59, so "1h90" gives
        // 9000.
        return roundedWholeSeconds(*hours * 3600 + minutes * 60);
    }
    if (const QRegularExpressionMatch m = minutesToken().match(token); m.hasMatch()) {
        const auto minutes = TypedText::asciiInteger(m.captured(1));
        qint64 seconds = 0;
        // Too many minutes to count in 64-bit seconds, and a plain "0m", give no duration.
        if (!minutes || __builtin_mul_overflow(*minutes, qint64(60), &seconds) || seconds < 1) return std::nullopt;
        return seconds;
    }
    // Strict callers accept just the hour and minute tokens above.
    if (strict) return std::nullopt;
    const std::optional<qint64> parsed = Durations::parse(token);
    if (!parsed || *parsed < 1) return std::nullopt;
    return parsed;
}

qint64 typedYear(QStringView digits)
{
    // Digits that cannot be read count as 0, which is why yearOf checks them first. Two digits
    // mean this century: "24" is 2024.
    const qint64 value = TypedText::asciiInteger(digits).value_or(0);
    return digits.size() == 2 ? 2000 + value : value;
}

qint64 daysInMonth(qint64 year, qint64 month)
{
    // The answer 0 is below any real day number, so checkedDate refuses the date.
    if (month < 1 || month > 12 || year < -5000000 || year > 5000000) return 0;
    return QuorvelAPI::CivilDate::daysInMonth(year, int(month));
}

} // namespace QuorvelKit::EntrySentence
