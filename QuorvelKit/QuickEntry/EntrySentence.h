#pragma once

#include "Coding/Instant.h"
#include "Time/DayKey.h"

#include <QChar>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace QuorvelKit {
class UserTime;
}

// The grammar of a quick-entry sentence such as "Review PR since 9:40" with
// its chips: the description, the picked project, client and tags, the
// billable sign and a time phrase at the end, and from that phrase a start
// and a stop. Value types and pure functions only.
namespace QuorvelKit::EntrySentence {

using QuorvelAPI::Instant;

// Chips: typed values the palette holds beside the text.
struct ProjectChip {
    QString projectID;
    std::optional<QString> taskID;
    friend bool operator==(const ProjectChip&, const ProjectChip&) = default;
};
struct ClientChip {
    QString clientID;
    friend bool operator==(const ClientChip&, const ClientChip&) = default;
};
struct TagChip {
    QString tagID;
    friend bool operator==(const TagChip&, const TagChip&) = default;
};
struct BillableChip {
    friend bool operator==(const BillableChip&, const BillableChip&) = default;
};
using Chip = std::variant<ProjectChip, ClientChip, TagChip, BillableChip>;

// The case index (0 to 3), then the payload; a project hashes its id, then
// 0 without a task or 1 and the task id.
size_t qHash(const Chip& chip, size_t seed = 0) noexcept;

struct Options {
    bool hour12 = false;
    // Only the first character matters: "M" reads slashed dates month first.
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
    friend bool operator==(const Options&, const Options&) = default;
};

// Typed days.
struct Weekday {
    qint64 weekday = 0; // 0 Sunday … 6 Saturday
    friend bool operator==(const Weekday&, const Weekday&) = default;
};
struct Date {
    std::optional<qint64> year; // absent when none was typed
    qint64 month = 1;
    qint64 day = 1;
    friend bool operator==(const Date&, const Date&) = default;
};
struct Today {
    friend bool operator==(const Today&, const Today&) = default;
};
struct Yesterday {
    friend bool operator==(const Yesterday&, const Yesterday&) = default;
};
using DayRef = std::variant<Weekday, Date, Today, Yesterday>;

// A typed time of day, am/pm already applied. `meridiem`: the half of the
// day is settled (typed, or carried from the other end of a range).
struct TypedClock {
    qint64 hours = 0;
    qint64 minutes = 0;
    bool meridiem = false;
    friend bool operator==(const TypedClock&, const TypedClock&) = default;
};

// Time phrases.
struct Ago {
    qint64 seconds = 0;
    friend bool operator==(const Ago&, const Ago&) = default;
};
struct Since {
    std::optional<DayRef> day;
    TypedClock at;
    friend bool operator==(const Since&, const Since&) = default;
};
struct Range {
    std::optional<DayRef> day;
    TypedClock from;
    TypedClock to;
    friend bool operator==(const Range&, const Range&) = default;
};
struct Duration {
    std::optional<DayRef> day;
    qint64 seconds = 0;
    friend bool operator==(const Duration&, const Duration&) = default;
};
using Time = std::variant<Ago, Since, Range, Duration>;

struct Reading {
    QString description;
    std::optional<QString> projectID;
    std::optional<QString> taskID;
    std::optional<QString> clientID;
    QStringList tagIDs;
    bool billable = false;
    std::optional<Time> time;
    QString timeText; // the phrase's words as typed
    friend bool operator==(const Reading&, const Reading&) = default;
};

// A running timer when `stop` is absent.
struct Span {
    Instant start;
    std::optional<Instant> stop;
    friend bool operator==(const Span&, const Span&) = default;
};

// A word that begins with "@" or "#" being typed; offsets in UTF-16 units.
struct Mention {
    QChar sign;
    QString query;
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Mention&, const Mention&) = default;
};

// A time phrase found at the end of the words: words from `k` on form it.
struct Phrase {
    qsizetype k = 0;
    Time time;
    friend bool operator==(const Phrase&, const Phrase&) = default;
};

struct ClockRange {
    TypedClock from;
    TypedClock to;
    friend bool operator==(const ClockRange&, const ClockRange&) = default;
};

// Unicode White_Space; a surrogate unit never counts.
bool isWhiteSpace(QChar unit);

// Reading and mentions.
Reading read(const QString& text, const QList<Chip>& chips, const Options& options);
std::optional<Mention> mentionAtCaret(const QString& text, qsizetype caret);
// The text without the mention, and the insertion point after the cut.
std::pair<QString, qsizetype> replaceMention(const Mention& mention, const QString& text);

// Time phrases.
std::optional<Phrase> splitTime(const QStringList& words, bool hour12, const QString& dateFormat);
std::optional<Phrase> readTimePhrase(const QStringList& lowerWords, const QString& dateFormat);
std::optional<ClockRange> readClockRange(const QString& start, const QString& end, bool isExplicit);

// Day words and durations (lower-cased words).
std::optional<DayRef> readDay(const QString& word, const QString& dateFormat);
std::optional<qint64> readDuration(const QStringList& words, bool strict);
qint64 typedYear(QStringView digits);
qint64 daysInMonth(qint64 year, qint64 month);

// From a reading's time to start and stop.
using StopsOnDay = std::function<QList<Instant>(const DayKey&)>;
Span span(const std::optional<Time>& time, Instant now, const UserTime& userTime, const StopsOnDay& stopsOnDay);
DayKey resolveDay(const DayRef& day, const DayKey& today, const UserTime& userTime);
Instant recentClock(qint64 hours, qint64 minutes, bool settled, Instant now, const UserTime& userTime);

} // namespace QuorvelKit::EntrySentence
