/*
 * Reads the report choices from JSON, writes them back, and resolves them into what a report uses.
 * fromJson passes the fields through small readers that give a value or none, so one bad field
 * does not cost the others. jsonText writes the fields that are present without checking them, so
 * a value set directly may be refused when read again. The effective getters and range() supply
 * defaults at the time of use, which keeps "not chosen" distinct from a chosen default. range()
 * also turns the stored day texts into days and, on the weekly tab, narrows the result to one
 * week.
 */
#include "Reporting/ReportSettings.h"

#include "Support/Trimming.h"
#include "Support/UnicodeCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuorvelKit {

using QuorvelAPI::ReportGrouping;
using QuorvelAPI::ReportSort;
using QuorvelAPI::RoundingMode;

namespace {

// The longest description search kept, in user-perceived characters.
constexpr qsizetype maxSearchCharacters = 200;

QJsonArray texts(const std::vector<QString>& list)
{
    QJsonArray array;
    for (const auto& t : list) array.append(t);
    return array;
}

// ---- Reading: each reader gives the field's value, or none ----

template <typename E>
std::optional<E> readEnum(const QJsonValue& value)
{
    // toString() gives an empty text for other JSON types, so the type is tested before the
    // lookup.
    if (!value.isString()) return std::nullopt;
    return QuorvelAPI::enumValue<E>(value.toString());
}

std::optional<QString> readDay(const QJsonValue& value)
{
    // Parsing serves only as a test here; the text is stored as it came, and customDays parses it
    // again when the range is needed.
    if (!value.isString() || !DayKey::parse(value.toString())) return std::nullopt;
    return value.toString();
}

// A UUID of ASCII hexadecimal digits of either case, and nothing else.
bool isIdentifier(const QString& text)
{
    // Each thread compiles its own pattern once and reuses it. The anchoring makes the whole text
    // match, so an identifier inside a longer text is refused.
    thread_local const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return pattern.match(text).hasMatch();
}

// An array of strings; the identifiers among them, each once, in order.
std::optional<std::vector<QString>> readIdentifiers(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    std::vector<QString> kept;
    for (const QJsonValue element : value.toArray()) {
        // One element of another type voids the whole list, while a string that is no identifier
        // is only skipped.
        if (!element.isString()) return std::nullopt;
        QString text = element.toString();
        if (isIdentifier(text) && std::find(kept.begin(), kept.end(), text) == kept.end())
            kept.push_back(std::move(text));
    }
    // A list with nothing left counts as absent, so hasFilters() does not report a filter after
    // reading.
    if (kept.empty()) return std::nullopt;
    return kept;
}

std::optional<QString> readBillable(const QJsonValue& value)
{
    // A JSON true or false is refused; only these two texts count, in lower case.
    if (value.isString() && (value.toString() == u"yes" || value.toString() == u"no")) return value.toString();
    return std::nullopt;
}

// Untrimmed, cut to its first 200 characters; none when only spaces and tabs.
std::optional<QString> readSearch(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (trimmingWhitespace(text).isEmpty()) return std::nullopt;
    return UnicodeCharacters::firstCharacters(text, maxSearchCharacters);
}

std::optional<QString> readSubGrouping(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    // The text is kept rather than an enum value, so that "none", a chosen lack of a second
    // grouping, stays distinct from an absent field, which stands for the default.
    if (text == u"none" || QuorvelAPI::enumValue<ReportGrouping>(text)) return text;
    return std::nullopt;
}

// Qt holds every JSON number as a double: it counts as an integer only when
// it is integral and fits 32 bits.
std::optional<qint64> readInteger(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // These tests must come before the cast, because converting a double the integer type cannot
    // hold is undefined. 15.0 gives 15, while 15.5 gives none.
    if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint64(number);
}

std::optional<qint64> readRoundingStep(const QJsonValue& value)
{
    const auto minutes = readInteger(value);
    const auto& steps = ReportSettings::roundingSteps;
    // Being an integer is not enough: 15 is among the steps and passes, 7 is not and gives none.
    if (!minutes || std::find(steps.begin(), steps.end(), *minutes) == steps.end()) return std::nullopt;
    return minutes;
}

std::optional<DayRange> customDays(const std::optional<QString>& from, const std::optional<QString>& to)
{
    // One end alone makes no range. The order of the two ends is left to ReportPeriods::range,
    // which uses the week of today when they are reversed.
    if (!from || !to) return std::nullopt;
    const auto first = DayKey::parse(*from);
    const auto last = DayKey::parse(*to);
    if (!first || !last) return std::nullopt;
    // A stored day beyond its month's length counts as the calendar carries it over.
    return DayRange{first->plusDays(0), last->plusDays(0)};
}

} // namespace

ReportSettings ReportSettings::fromJson(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    const QJsonObject o = document.object();
    // A missing key gives an undefined value, which fails the type test of each reader, so absence
    // needs no check of its own.
    const auto at = [&o](const char* key) { return o.value(QLatin1String(key)); };

    ReportSettings s;
    s.tab = readEnum<ReportTab>(at("tab"));
    s.period = readEnum<ReportPeriod>(at("period"));
    s.from = readDay(at("from"));
    s.to = readDay(at("to"));
    s.users = readIdentifiers(at("users"));
    s.groups = readIdentifiers(at("groups"));
    s.projects = readIdentifiers(at("projects"));
    s.clients = readIdentifiers(at("clients"));
    s.tags = readIdentifiers(at("tags"));
    s.billable = readBillable(at("billable"));
    s.q = readSearch(at("q"));
    s.groupBy = readEnum<ReportGrouping>(at("groupBy"));
    s.subGroupBy = readSubGrouping(at("subGroupBy"));
    s.sort = readEnum<ReportSort>(at("sort"));
    // toBool(false) converts nothing: a number 1 or the text "true" also leaves `asc` absent.
    if (at("asc").toBool(false)) s.asc = true; // false means the same as absent
    s.rounding = readEnum<RoundingMode>(at("rounding"));
    s.roundTo = readRoundingStep(at("roundTo"));
    return s;
}

QString ReportSettings::jsonText() const
{
    using QuorvelAPI::enumText;
    QJsonObject o; // keeps its keys in ascending order
    if (tab) o.insert(QLatin1String("tab"), enumText(*tab));
    if (period) o.insert(QLatin1String("period"), enumText(*period));
    if (from) o.insert(QLatin1String("from"), *from);
    if (to) o.insert(QLatin1String("to"), *to);
    // A present but empty list is written as [], which readIdentifiers turns into an absent one.
    if (users) o.insert(QLatin1String("users"), texts(*users));
    if (groups) o.insert(QLatin1String("groups"), texts(*groups));
    if (projects) o.insert(QLatin1String("projects"), texts(*projects));
    if (clients) o.insert(QLatin1String("clients"), texts(*clients));
    if (tags) o.insert(QLatin1String("tags"), texts(*tags));
    if (billable) o.insert(QLatin1String("billable"), *billable);
    if (q) o.insert(QLatin1String("q"), *q);
    if (groupBy) o.insert(QLatin1String("groupBy"), enumText(*groupBy));
    if (subGroupBy) o.insert(QLatin1String("subGroupBy"), *subGroupBy);
    if (sort) o.insert(QLatin1String("sort"), enumText(*sort));
    if (asc) o.insert(QLatin1String("asc"), *asc);
    // Written when present, though fromJson does not take it back.
    if (page) o.insert(QLatin1String("page"), *page);
    if (rounding) o.insert(QLatin1String("rounding"), enumText(*rounding));
    if (roundTo) o.insert(QLatin1String("roundTo"), *roundTo);
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty()) return QStringLiteral("{}");
    return QString::fromUtf8(bytes);
}

std::optional<ReportGrouping> ReportSettings::effectiveSubGroupBy() const
{
    if (subGroupBy) {
        if (*subGroupBy == QLatin1String("none")) return std::nullopt;
        // A text that names no grouping falls through to the default below. fromJson does not
        // store such a text, but the field can be set directly.
        if (const auto named = QuorvelAPI::enumValue<ReportGrouping>(*subGroupBy)) return named;
    }
    // An absent `groupBy` compares unequal here, which fits its default of `project`. Grouping by
    // description twice would add nothing, hence none.
    if (groupBy == ReportGrouping::description) return std::nullopt;
    return ReportGrouping::description;
}

bool ReportSettings::hasFilters() const
{
    // Each optional counts by presence, not by value, so a `billable` of "no" is a filter too.
    return users || groups || projects || clients || tags || billable || q;
}

ReportSettings ReportSettings::withoutFilters() const
{
    ReportSettings s = *this;
    s.users.reset();
    s.groups.reset();
    s.projects.reset();
    s.clients.reset();
    s.tags.reset();
    s.billable.reset();
    s.q.reset();
    // A page number refers to the filtered rows; with the filters gone it would point at other
    // rows, so it goes back to its default.
    s.page.reset();
    return s;
}

DayRange ReportSettings::range(const DayKey& today, qint64 weekStart) const
{
    const ReportPeriod chosen = effectivePeriod();
    // The stored days are handed over whatever the period is; ReportPeriods::range looks at them
    // only for `custom`.
    const DayRange days = ReportPeriods::range(chosen, customDays(from, to), today, weekStart);
    if (effectiveTab() != ReportTab::weekly) return days;
    // The cap at today matters for periods that run on: this year, seen on 16 Dec 2026, ends on 31
    // Dec but shows the week of 16 Dec. Last year ends before today and shows the week of its own
    // 31 Dec. When `custom` has no usable days, `days` is already the week of today, and its start
    // leads back to that same week.
    const DayKey anchor = chosen == ReportPeriod::custom ? days.from : std::min(days.to, today);
    return DayRange::week(anchor, weekStart);
}

QString ReportGroupings::title(ReportGrouping grouping)
{
    // Without a default label, compilers can warn about an enumerator that has no title. The
    // return after the switch covers a value outside the enumeration.
    switch (grouping) {
    case ReportGrouping::project: return QStringLiteral("Project");
    case ReportGrouping::client: return QStringLiteral("Client");
    case ReportGrouping::user: return QStringLiteral("Member");
    case ReportGrouping::tag: return QStringLiteral("Tag");
    case ReportGrouping::task: return QStringLiteral("Task");
    case ReportGrouping::description: return QStringLiteral("Description");
    }
    return {};
}

QString ReportSorts::title(ReportSort sort)
{
    switch (sort) {
    case ReportSort::date: return QStringLiteral("Date");
    case ReportSort::duration: return QStringLiteral("Duration");
    case ReportSort::description: return QStringLiteral("Description");
    // The same word as in ReportGroupings::title, so a user is shown alike in both choices.
    case ReportSort::user: return QStringLiteral("Member");
    case ReportSort::project: return QStringLiteral("Project");
    }
    return {};
}

QString RoundingModes::title(RoundingMode mode)
{
    // These words are for display only; jsonText stores the enumText form, so they can change
    // without affecting stored settings.
    switch (mode) {
    case RoundingMode::none: return QStringLiteral("No rounding");
    case RoundingMode::nearest: return QStringLiteral("Round to nearest");
    case RoundingMode::up: return QStringLiteral("Round up");
    case RoundingMode::down: return QStringLiteral("Round down");
    }
    return {};
}

} // namespace QuorvelKit
