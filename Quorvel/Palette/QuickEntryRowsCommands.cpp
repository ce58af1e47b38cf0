// The palette's typed commands: "+15" and "started at 9:40" move the running
// timer's start, "split 30" with a project chip splits the running entry, and
// a period with a client or project chip opens the web app's report.
#include "Palette/QuickEntryRows.h"

#include "Entries/EntryRequest.h"
#include "Entries/SplitMath.h"
#include "Palette/QuickEntry.h"
#include "Palette/SplitDraft.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Time/Durations.h"
#include "Time/TypedText.h"
#include "Workspace/Tracker.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <QCoroTask>

#include <array>
#include <utility>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;
using QuorvelKit::Tracker;
namespace Durations = QuorvelKit::Durations;
namespace EntrySentence = QuorvelKit::EntrySentence;
namespace TypedText = QuorvelKit::TypedText;

namespace {

// The patterns must cover the whole text; built once per thread.
const QRegularExpression& shiftPattern()
{
    thread_local const QRegularExpression pattern = TypedText::anchored(QStringLiteral("([+\\-\u2212])\\s*(\\S+)"));
    return pattern;
}

const QRegularExpression& typedStartPattern()
{
    thread_local const QRegularExpression pattern = [] {
        QRegularExpression p = TypedText::anchored(QStringLiteral("started\\s+(?:at\\s+)?(.+)"));
        p.setPatternOptions(p.patternOptions() | QRegularExpression::CaseInsensitiveOption);
        return p;
    }();
    return pattern;
}

const QRegularExpression& splitPattern()
{
    thread_local const QRegularExpression pattern = [] {
        QRegularExpression p = TypedText::anchored(QStringLiteral("split(?:\\s+(\\d{1,2}))?"));
        p.setPatternOptions(p.patternOptions() | QRegularExpression::CaseInsensitiveOption);
        return p;
    }();
    return pattern;
}

// The instant `seconds` later (earlier when negative); none past 64 bits.
std::optional<Instant> moved(Instant instant, qint64 seconds)
{
    qint64 micros = 0;
    if (__builtin_mul_overflow(seconds, qint64(1'000'000), &micros)) return std::nullopt;
    return instant.addingMicros(micros);
}

} // namespace

std::vector<QuickRow> QuickEntryRows::commandRows(const QString& text, const EntrySentence::Reading& reading) const
{
    std::vector<QuickRow> rows;
    const std::optional<TimeEntryResponse> running = tracker->running();
    if (running && quick->chips().isEmpty()) {
        if (auto row = shiftRow(text, *running)) rows.push_back(std::move(*row));
        if (auto row = typedStartRow(text, *running)) rows.push_back(std::move(*row));
    }
    if (running && reading.projectID && !reading.time) {
        if (auto row = splitCommandRow(*running, reading)) rows.push_back(std::move(*row));
    }
    if (auto row = reportRow(reading)) rows.push_back(std::move(*row));
    return rows;
}

std::optional<QuickRow> QuickEntryRows::shiftRow(const QString& text, const TimeEntryResponse& running) const
{
    const QRegularExpressionMatch match = shiftPattern().match(text);
    if (!match.hasMatch()) return std::nullopt;
    const std::optional<qint64> seconds = Durations::parse(match.captured(2));
    if (!seconds || *seconds < 1) return std::nullopt;
    const bool earlier = match.captured(1) == QStringLiteral("+");
    const std::optional<Instant> start = moved(running.start, earlier ? -*seconds : *seconds);
    if (!start) return std::nullopt;

    const QString amount = *seconds < 3600 ? QString::number(*seconds / 60) + QStringLiteral(" min")
                                           : Durations::format(Durations::Format::hm, double(*seconds));
    return startRow(running, *start, QStringLiteral("timer.shift"),
                    QStringLiteral("Started ") + amount + (earlier ? QStringLiteral(" earlier") : QStringLiteral(" later")));
}

std::optional<QuickRow> QuickEntryRows::typedStartRow(const QString& text, const TimeEntryResponse& running) const
{
    const QRegularExpressionMatch match = typedStartPattern().match(text);
    if (!match.hasMatch()) return std::nullopt;
    const std::optional<Instant> start = tracker->time().parseStartTime(match.captured(1), now);
    if (!start) return std::nullopt;
    return startRow(running, *start, QStringLiteral("timer.started"),
                    QStringLiteral("Started at ") + shortClock(*start) + dayLabel(*start));
}

std::optional<QString> QuickEntryRows::lockRefusal(Instant date) const
{
    if (!tracker->isDateLocked(date)) return std::nullopt;
    const auto rules = tracker->rules();
    if (!rules) return std::nullopt;
    const QString message = rules->lockMessage(tracker->time());
    if (message.isEmpty()) return std::nullopt;
    return message;
}

// ---- Split ----

QString QuickEntryRows::partLabel(const SplitPart& part) const
{
    return SplitLabel::partTitle(part, tracker->catalog()) + u' ' + QString::number(part.percent) + u'%';
}

QString QuickEntryRows::splitSummary(const std::vector<SplitPart>& parts) const
{
    QStringList labels;
    for (const SplitPart& part : parts) labels.append(partLabel(part));
    return QStringLiteral("Split: ") + labels.join(QStringLiteral(" · "));
}

std::optional<QString> QuickEntryRows::splitRefusal(Instant start, const std::vector<SplitPart>& parts) const
{
    if (tracker->isDateLocked(start)) return lockRefusal(start);
    const auto rules = tracker->rules();
    if (!rules) return std::nullopt;
    const QuorvelKit::Catalog& catalog = tracker->catalog();
    const auto errors = rules->fieldErrors(parts, [&catalog](const QString& id) { return catalog.project(id); });
    // The map is ordered by part number: several broken parts show the
    // message of the first of them, the same on every listing.
    if (errors.empty()) return std::nullopt;
    return errors.begin()->second;
}

std::optional<QuickRow> QuickEntryRows::splitCommandRow(const TimeEntryResponse& running,
                                                        const EntrySentence::Reading& reading) const
{
    const QRegularExpressionMatch match = splitPattern().match(reading.description);
    if (!match.hasMatch()) return std::nullopt;
    std::vector<SplitPart> parts = QuorvelKit::splitParts(running);
    if (parts.size() > 2) return std::nullopt;
    for (const SplitPart& part : parts)
        if (part.projectId == reading.projectID && part.taskId == reading.taskID) return std::nullopt;

    std::vector<qint64> percents;
    for (const SplitPart& part : parts) percents.push_back(part.percent);
    percents = QuorvelKit::SplitMath::addPart(percents);
    // Only ASCII digits read as a share; other digits leave the even share.
    if (const QString typed = match.captured(1); !typed.isEmpty()) {
        if (const auto share = TypedText::asciiInteger(typed))
            percents = QuorvelKit::SplitMath::setPercent(percents, percents.size() - 1, *share);
    }

    const auto* project = tracker->catalog().project(reading.projectID);
    SplitPart added;
    added.projectId = reading.projectID;
    added.taskId = reading.taskID;
    added.isBillable = project && project->isBillable;
    parts.push_back(added);
    const std::vector<SplitPart> proposed = SplitDraft::withPercents(parts, percents);

    const std::optional<QString> message = splitRefusal(running.start, proposed);
    QuickRow row;
    row.id = QStringLiteral("sentence.split");
    row.title = QStringLiteral("Split with ") + (project ? project->name : QStringLiteral("the project"));
    if (message) {
        row.detail = *message;
        row.tone = QuickRow::Tone::blocked;
    } else {
        QStringList labels;
        for (const SplitPart& part : proposed) labels.append(partLabel(part));
        row.detail = labels.join(QStringLiteral(" · "));
    }
    row.parts = proposed;
    row.stacked = true;
    const QuickEntryRows rows = *this;
    QuickAction adjust{QStringLiteral("Adjust the split…"), true,
                       [rows, running, proposed] { return rows.openSplitDraft(running, proposed); }};
    if (message) {
        row.primary = std::move(adjust);
    } else {
        row.primary = QuickAction{QStringLiteral("Save split"), false,
                                  [rows, running, proposed] { return rows.saveSplit(running, proposed); }};
        row.secondary = std::move(adjust);
    }
    return row;
}

QCoro::Task<void> QuickEntryRows::saveSplit(TimeEntryResponse entry, std::vector<SplitPart> parts) const
{
    EntryRequest request;
    request.details = QuorvelKit::details(entry).applyingParts(parts);
    request.start = entry.start;
    QString summary = splitSummary(parts);
    QPointer<QuickEntry> palette(quick);
    if (!palette) co_return;
    co_await palette->update(std::move(entry), std::move(request), std::move(summary));
}

QCoro::Task<void> QuickEntryRows::openSplitDraft(TimeEntryResponse entry, std::vector<SplitPart> parts) const
{
    if (quick) quick->push(QuickEntry::SplitPage{std::make_shared<SplitDraft>(std::move(entry), std::move(parts))});
    return finished();
}

// ---- Report ----

const std::array<std::pair<QString, QString>, 8>& QuickEntryRows::reportPeriods()
{
    static const std::array<std::pair<QString, QString>, 8> periods{{
        {QStringLiteral("today"), QStringLiteral("Today")},
        {QStringLiteral("yesterday"), QStringLiteral("Yesterday")},
        {QStringLiteral("thisWeek"), QStringLiteral("This week")},
        {QStringLiteral("lastWeek"), QStringLiteral("Last week")},
        {QStringLiteral("thisMonth"), QStringLiteral("This month")},
        {QStringLiteral("lastMonth"), QStringLiteral("Last month")},
        {QStringLiteral("thisYear"), QStringLiteral("This year")},
        {QStringLiteral("lastYear"), QStringLiteral("Last year")},
    }};
    return periods;
}

std::optional<std::pair<QString, QString>> QuickEntryRows::reportPeriod(const QString& description) const
{
    const QString typed = trimmedBlanks(description);
    for (const auto& period : reportPeriods())
        if (sameName(period.second, typed)) return period;
    return std::nullopt;
}

std::optional<QuickRow> QuickEntryRows::reportRow(const EntrySentence::Reading& reading) const
{
    const std::optional<std::pair<QString, QString>> period = reportPeriod(reading.description);
    QString name;
    QString id;
    bool isClient = false;
    if (reading.clientID) {
        const auto* client = tracker->catalog().client(reading.clientID);
        name = client ? client->name : QString();
        id = *reading.clientID;
        isClient = true;
    } else {
        if (!period || !reading.projectID) return std::nullopt;
        const auto* project = tracker->catalog().project(reading.projectID);
        name = project ? project->name : QString();
        id = *reading.projectID;
    }
    QuickRow row;
    row.id = QStringLiteral("sentence.report");
    row.title = QStringLiteral("Report: ") + name + QStringLiteral(" · ")
                + (period ? period->second : QStringLiteral("This month"));
    row.symbol = QStringLiteral("chart.bar.xaxis");
    const QuickEntryRows rows = *this;
    const std::optional<QString> key = period ? std::optional(period->first) : std::nullopt;
    row.primary = QuickAction{QStringLiteral("Open report"), false,
                              [rows, key, id, isClient] { return rows.openReport(key, id, isClient); }};
    return row;
}

std::optional<QUrl> QuickEntryRows::reportAddress(const QUrl& reports, const std::optional<QString>& period,
                                                  const QString& id, bool isClient)
{
    if (!reports.isValid() || reports.isRelative()) return std::nullopt;
    // The identifier goes through a JSON writer, so quotes and backslashes
    // in it stay one string.
    const QByteArray list = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
    const QByteArray query = "period=" + QUrl::toPercentEncoding(period.value_or(QStringLiteral("thisMonth")))
                             + (isClient ? "&clients=" : "&projects=") + QUrl::toPercentEncoding(QString::fromUtf8(list));
    QByteArray address = reports.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment) + '?' + query;
    if (reports.hasFragment()) address += '#' + reports.fragment(QUrl::FullyEncoded).toUtf8();
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QCoro::Task<void> QuickEntryRows::openReport(std::optional<QString> period, QString id, bool isClient) const
{
    if (quick) {
        if (const auto url = reportAddress(quick->webURL(QStringLiteral("/reports")), period, id, isClient))
            QDesktopServices::openUrl(*url);
    }
    return finished();
}

} // namespace Quorvel
