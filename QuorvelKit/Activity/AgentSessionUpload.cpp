#include "Activity/AgentSessionUpload.h"

#include "Activity/ActivityRepository.h"
#include "Activity/AgentSession.h"
#include "Coding/Codec.h"
#include "Support/Trimming.h"
#include "Support/UnicodeCharacters.h"
#include "Support/UnicodeText.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(QuorvelKit::AgentSessionUpload::Repository)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::AgentSessionUpload::Run)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::AgentSessionUpload)

} // namespace QuorvelAPI

namespace QuorvelKit {

qint64 AgentSessionUpload::millisecondsOf(qint64 micros)
{
    qint64 ms = micros / 1000;
    const qint64 rest = micros % 1000;
    if (rest >= 500) ++ms;
    if (rest <= -500) --ms;
    return ms;
}

QString AgentSessionUpload::clipped(const QString& text, qsizetype limit)
{
    if (text.size() <= limit) return text;
    qsizetype kept = 0;
    UnicodeCharacters::forEachCluster(text, [&](qsizetype, qsizetype end) {
        if (end > limit) return false;
        kept = end;
        return true;
    });
    return text.first(kept);
}

QString AgentSessionUpload::maskingSecrets(const QString& title)
{
    static const QRegularExpression assignment(
        QStringLiteral(R"((\b[A-Za-z0-9_.-]*(?:key|token|secret|passw(?:or)?d|pwd|credentials?)[A-Za-z0-9_.-]*))"
                       R"((\s*[=:]\s*)("[^"]*"|'[^']*'|\S+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression run(QStringLiteral(R"([A-Za-z0-9_+\-]{20,}={0,2})"));

    QString masked;
    qsizetype from = 0;
    for (auto it = assignment.globalMatch(title); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        masked += QStringView(title).mid(from, m.capturedStart(3) - from);
        masked += maskedText;
        from = m.capturedEnd(3);
    }
    masked += QStringView(title).mid(from);

    const auto tokenLike = [](QStringView text) {
        bool upper = false, lower = false, hex = true;
        int digits = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            upper = upper || (u >= 'A' && u <= 'Z');
            lower = lower || (u >= 'a' && u <= 'z');
            digits += u >= '0' && u <= '9';
            hex = hex && ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '=');
        }
        const qsizetype length = text.size();
        // An identifier such as "UserProfile2Settings" mixes cases too; a
        // random token also holds digits all along.
        return (upper && lower && digits >= 3) || (hex && digits > 0 && length >= 32)
            || ((upper || lower) && digits > 0 && length >= 40);
    };
    QString result;
    from = 0;
    for (auto it = run.globalMatch(masked); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!tokenLike(m.capturedView(0))) continue;
        result += QStringView(masked).mid(from, m.capturedStart(0) - from);
        result += maskedText;
        from = m.capturedEnd(0);
    }
    result += QStringView(masked).mid(from);
    return result;
}

AgentSessionUpload AgentSessionUpload::init(const AgentSession& session, const ActivityRepository& repository,
                                            bool titles, bool ignored)
{
    AgentSessionUpload upload;
    upload.source = session.source;
    upload.sessionID = session.id;
    upload.parserVersion = currentParserVersion;

    if (!ignored) {
        upload.parentSessionID = session.parentID;
        if (repository.identity)
            upload.repository = Repository{.identity = *repository.identity, .name = clipped(repository.name)};
        const QString title = trimmingWhitespaceAndNewlines(session.title);
        if (titles && !title.isEmpty()) upload.title = clipped(maskingSecrets(title));

        for (const QString& branch : session.branches) {
            if (!branch.isEmpty() && branch.size() <= branchLength) upload.branches.push_back(branch);
        }
        std::sort(upload.branches.begin(), upload.branches.end(), UnicodeTextLess{});
        if (qsizetype(upload.branches.size()) > branchLimit) upload.branches.resize(branchLimit);
    }

    std::vector<AgentEvent> events = session.events;
    std::stable_sort(events.begin(), events.end(),
                     [](const AgentEvent& a, const AgentEvent& b) { return a.date < b.date; });

    if (!(ignored && session.parentID)) {
        for (const AgentEvent& event : events) {
            if (event.isTouch) upload.touches.push_back(millisecondsOf(event.date.micros));
        }
    }

    if (!ignored && !events.empty()) {
        QuorvelAPI::Instant start = events.front().date;
        QuorvelAPI::Instant previous = start;
        for (size_t i = 1; i < events.size(); ++i) {
            const QuorvelAPI::Instant date = events[i].date;
            if (date.secondsSince(previous) > runGap) {
                upload.runs.push_back({.start = millisecondsOf(start.micros), .end = millisecondsOf(previous.micros)});
                start = date;
            }
            previous = date;
        }
        upload.runs.push_back({.start = millisecondsOf(start.micros), .end = millisecondsOf(previous.micros)});
    }
    return upload;
}

QByteArray AgentSessionUpload::json() const
{
    return QuorvelAPI::json::encodeBody(*this, QuorvelAPI::CodingOptions::localDocument());
}

AgentSessionUpload AgentSessionUpload::fromJson(const QByteArray& json)
{
    return QuorvelAPI::json::decodeBody<AgentSessionUpload>(json, QuorvelAPI::CodingOptions::localDocument());
}

QString AgentSessionUpload::digest() const
{
    QByteArray bytes;
    try {
        bytes = json();
    } catch (...) {
        bytes.clear();
    }
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.first(12).toHex());
}

} // namespace QuorvelKit
