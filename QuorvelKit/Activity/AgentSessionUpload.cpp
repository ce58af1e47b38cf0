/*
 * Turns a parsed session into the reduced record meant for upload, and gives that record its JSON
 * form and digest. `init` drives the work: it masks and shortens the title, limits the branches,
 * and rewrites events as touches and runs in milliseconds. Ignored sessions pass through the same
 * function but leave most fields unset. The digest is taken from the JSON, so a change to the
 * fields or their encoding changes it too.
 */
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

// Rounds to the nearest millisecond, with halves going away from zero. Division truncates toward
// zero and the remainder keeps the sign, so each side needs its own correction: 1499 gives 1, 1500
// gives 2 and -1500 gives -2.
qint64 AgentSessionUpload::millisecondsOf(qint64 micros)
{
    qint64 ms = micros / 1000;
    const qint64 rest = micros % 1000;
    if (rest >= 500) ++ms;
    if (rest <= -500) --ms;
    return ms;
}

// `limit` counts UTF-16 units, but the cut falls only between whole clusters, so no visible
// character is split. With clusters ending at 3 and 6 and a limit of 5, three units stay. If the
// first cluster is already too long, the result is empty.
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

// Works in two passes: first values assigned to a telling name, then long runs of characters that
// look random wherever they stand.
QString AgentSessionUpload::maskingSecrets(const QString& title)
{
    // Group 3 is the value, either quoted or up to the next space. Only that group is replaced, so
    // `api_key = "abc"` keeps its name and equals sign.
    static const QRegularExpression assignment(
        QStringLiteral(R"((\b[A-Za-z0-9_.-]*(?:key|token|secret|passw(?:or)?d|pwd|credentials?)[A-Za-z0-9_.-]*))"
                       R"((\s*[=:]\s*)("[^"]*"|'[^']*'|\S+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Finds candidates of 20 or more characters; `tokenLike` decides which of them are masked.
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
        // `from` does not move for a run that is kept, so the next copy carries it over unchanged.
        if (!tokenLike(m.capturedView(0))) continue;
        result += QStringView(masked).mid(from, m.capturedStart(0) - from);
        result += maskedText;
        from = m.capturedEnd(0);
    }
    result += QStringView(masked).mid(from);
    return result;
}

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A file's name: a dot with something before and after it.
bool isFileName(QStringView name)
{
    // ".gitignore" has its only dot at the start and "notes." has it at the end, so neither counts
    // as a file name, while "a.tar.gz" does.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot + 1 < name.size() && name.count(u'.') < name.size();
}

// How a word that is a path is shown: its file's name, or the mask; none for
// a word that is no path.
std::optional<QString> shownPath(QStringView word)
{
    std::vector<QStringView> names;
    qsizetype from = 0;
    // Splits at both kinds of slash and drops empty parts, so "/usr//lib/" gives "usr" and "lib".
    // The loop runs one step past the end to close the last name.
    for (qsizetype i = 0; i <= word.size(); ++i) {
        if (i < word.size() && word[i] != u'/' && word[i] != u'\\') continue;
        if (i > from) names.push_back(word.sliced(from, i - from));
        from = i + 1;
    }
    // Accepts "~/x" as well as "~name/x"; a tilde without a later slash is not a path.
    const auto homeRelative = [&] {
        if (!word.startsWith(u'~')) return false;
        const qsizetype slash = word.indexOf(u'/');
        if (slash < 0) return false;
        for (const QChar c : word.sliced(1, slash - 1))
            if (!isAsciiLetter(c) && !c.isDigit() && c != u'.' && c != u'_' && c != u'-') return false;
        return true;
    };
    bool path = false;
    // The order of these tests matters. "file:" is checked before "://" so that a file URL counts
    // as a path, and "://" before the name counts so that a web address with several parts does
    // not. After a leading slash two names are needed, so "/help" stays. Otherwise it takes three
    // names, or two ending in a file name: "src/main.cpp" is a path, "and/or" is not.
    if (word.size() >= 3 && isAsciiLetter(word[0]) && word[1] == u':' && (word[2] == u'\\' || word[2] == u'/'))
        path = true; // a drive
    else if (word.startsWith(u"\\\\") || word.startsWith(u"file:", Qt::CaseInsensitive) || homeRelative()
             || word.startsWith(u"./") || word.startsWith(u"../"))
        path = true;
    else if (word.contains(u"://"))
        return std::nullopt; // a web address
    else if (word.startsWith(u'/'))
        path = names.size() >= 2;
    else
        path = names.size() >= 3 || (names.size() == 2 && isFileName(names.back()));
    if (!path) return std::nullopt;
    // "/home/me/notes.txt" becomes "notes.txt". A path ending in a slash or in a name without an
    // extension is masked whole, since its last part is a folder or cannot be told from one.
    if (!names.empty() && isFileName(names.back()) && word.back() != u'/' && word.back() != u'\\')
        return names.back().toString();
    return AgentSessionUpload::maskedText;
}

} // namespace

QString AgentSessionUpload::maskingPaths(const QString& title)
{
    // Quotes, brackets and similar marks bound a word and are copied as they are, so a path in
    // parentheses is still recognized.
    const auto separates = [](QChar c) { return c.isSpace() || QStringView(u"\"'`()[]{}<>,;|").contains(c); };
    QString result;
    result.reserve(title.size());
    const QStringView text(title);
    for (qsizetype i = 0; i < text.size();) {
        if (separates(text[i])) {
            result += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !separates(text[end])) ++end;
        // Closing punctuation is set aside before the test and put back after it: "/a/b/c.txt." is
        // shown as "c.txt.". A word made only of such marks leaves an empty text, which is no path
        // and is copied unchanged.
        qsizetype wordEnd = end;
        while (wordEnd > i && QStringView(u".:!?").contains(text[wordEnd - 1])) --wordEnd;
        if (const std::optional<QString> shown = shownPath(text.sliced(i, wordEnd - i))) {
            result += *shown;
            result += text.sliced(wordEnd, end - wordEnd);
        } else {
            result += text.sliced(i, end - i);
        }
        i = end;
    }
    return result;
}

// For an ignored session only the source, id, parser version and, if it has no parent, its touches
// are filled in.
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
        // Clipping comes last, because a token cut short first could fall below the length at
        // which it is recognized. Paths go before secrets, so the file name left from a path is
        // still checked.
        if (titles && !title.isEmpty()) upload.title = clipped(maskingSecrets(maskingPaths(title)));

        for (const QString& branch : session.branches) {
            // A branch name that is too long is dropped whole, as a shortened one would name a
            // different branch.
            if (!branch.isEmpty() && branch.size() <= branchLength) upload.branches.push_back(branch);
        }
        // Sorting before the cut makes the kept branches the first in text order, whatever order
        // the set yields them in.
        std::sort(upload.branches.begin(), upload.branches.end(), UnicodeTextLess{});
        if (qsizetype(upload.branches.size()) > branchLimit) upload.branches.resize(branchLimit);
    }

    std::vector<AgentEvent> events = session.events;
    std::stable_sort(events.begin(), events.end(),
                     [](const AgentEvent& a, const AgentEvent& b) { return a.date < b.date; });

    // Sub-agents lose their touches only when ignored; otherwise theirs are included like those of
    // root sessions.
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
            // Gaps are measured on the exact instants and rounded only on output, so rounding
            // cannot split or join runs. A pause equal to `runGap` does not split.
            if (date.secondsSince(previous) > runGap) {
                upload.runs.push_back({.start = millisecondsOf(start.micros), .end = millisecondsOf(previous.micros)});
                start = date;
            }
            previous = date;
        }
        // Closes the run still open after the loop; a single event gives a run whose start and end
        // are equal.
        upload.runs.push_back({.start = millisecondsOf(start.micros), .end = millisecondsOf(previous.micros)});
    }
    return upload;
}

QByteArray AgentSessionUpload::json() const
{
    // `fromJson` has to use the same coding options, or it may not read back what this writes.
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
    // Keeps the first 12 bytes of the hash, which gives 24 lower-case hex digits.
    return QString::fromLatin1(hash.first(12).toHex());
}

} // namespace QuorvelKit
