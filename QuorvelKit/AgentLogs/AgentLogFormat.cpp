/*
 * Describes, for each coding agent, where its logs lie under a home folder or fixture root, which
 * files count as logs and which logs belong together. The constructor fills the fields for one
 * source, and the path, filter and grouping methods work from those fields alone. One shared table
 * holds the formats, and the display names are looked up there. Paths are handled purely as text,
 * without asking the file system.
 */
#include "AgentLogs/AgentLogFormat.h"

#include <QStringList>

namespace QuorvelKit {

namespace {

const QLatin1StringView logExtension(".jsonl");

// Avoids a doubled separator: "/" and ".claude" give "/.claude", while "/home/a" and ".claude"
// give "/home/a/.claude".
QString joined(const QString& folder, const QString& component)
{
    if (folder.endsWith(u'/')) return folder + component;
    return folder + u'/' + component;
}

} // namespace

AgentLogFormat::AgentLogFormat(AgentSource source) : source(source)
{
    switch (source) {
    case AgentSource::claude:
        label = QStringLiteral("Claude Code");
        shortLabel = QStringLiteral("Claude");
        folder = QStringLiteral(".claude");
        fixtureFolder = QStringLiteral("claude");
        logs = QStringLiteral("projects");
        levels = {0, unlimited};
        grouping = Grouping::projectSession;
        break;
    case AgentSource::codex:
        label = QStringLiteral("Codex");
        shortLabel = QStringLiteral("Codex");
        folder = QStringLiteral(".codex");
        fixtureFolder = QStringLiteral("codex");
        logs = QStringLiteral("sessions");
        prefix = QStringLiteral("rollout-");
        levels = {0, unlimited};
        grouping = Grouping::log;
        titleIndex = QStringLiteral("session_index.jsonl");
        break;
    case AgentSource::copilot:
        label = QStringLiteral("GitHub Copilot CLI");
        shortLabel = QStringLiteral("Copilot");
        folder = QStringLiteral(".copilot");
        fixtureFolder = QStringLiteral("copilot");
        logs = QStringLiteral("session-state");
        name = QStringLiteral("events.jsonl");
        // Exactly one "/" is allowed: "abc/events.jsonl" is a log, but "events.jsonl" and
        // "abc/x/events.jsonl" are not.
        levels = {1, 1};
        grouping = Grouping::log;
        break;
    }
}

const std::array<AgentLogFormat, 3>& AgentLogFormat::all()
{
    // Built on the first call, which the language makes safe between threads. The order has to
    // match the numeric values of `AgentSource`, because `label` and `shortLabel` use them as
    // indexes.
    static const std::array<AgentLogFormat, 3> formats{AgentLogFormat(AgentSource::claude),
                                                       AgentLogFormat(AgentSource::codex),
                                                       AgentLogFormat(AgentSource::copilot)};
    return formats;
}

QString AgentLogFormat::root(const QString& home, const std::optional<QString>& fixtureRoot) const
{
    return fixtureRoot ? joined(*fixtureRoot, fixtureFolder) : joined(home, folder);
}

QString AgentLogFormat::logsFolder(const QString& home, const std::optional<QString>& fixtureRoot) const
{
    return joined(root(home, fixtureRoot), logs);
}

std::optional<QString> AgentLogFormat::titleIndexPath(const QString& home,
                                                      const std::optional<QString>& fixtureRoot) const
{
    if (!titleIndex) return std::nullopt;
    return joined(root(home, fixtureRoot), *titleIndex);
}

bool AgentLogFormat::accepts(QStringView relativePath) const
{
    if (!levels.contains(relativePath.count(u'/'))) return false;
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    const QStringView last = slash < 0 ? relativePath : relativePath.sliced(slash + 1);
    // A fixed name replaces the tests of prefix and extension. Without one both must hold, so for
    // Codex "2025/rollout-a.jsonl" passes and "2025/a.jsonl" does not.
    if (name) return last == *name;
    return last.startsWith(prefix) && last.endsWith(logExtension);
}

// Puts a session's own log and the logs in its folder under one key: "proj/abc.jsonl" and
// "proj/abc/sub/x.jsonl" both give "proj/abc".
QString AgentLogFormat::groupKey(const QString& relativePath) const
{
    if (grouping == Grouping::log) return relativePath;
    // The first two pieces between "/", empty pieces left out.
    QStringView pieces[2];
    int found = 0;
    qsizetype start = 0;
    const QStringView path(relativePath);
    while (found < 2 && start <= path.size()) {
        qsizetype end = path.indexOf(u'/', start);
        if (end < 0) end = path.size();
        // An empty piece has `end` equal to `start` and is skipped, so "a//b.jsonl" gives "a/b".
        if (end > start) pieces[found++] = path.sliced(start, end - start);
        start = end + 1;
    }
    // A log lying directly in the logs folder has no project piece and forms its own group, with
    // its extension kept.
    if (found < 2) return relativePath;
    QStringView session = pieces[1];
    if (session.endsWith(logExtension)) session.chop(logExtension.size());
    return pieces[0].toString() + u'/' + session.toString();
}

QString AgentLogFormat::displayPath() const { return QStringLiteral("~/") + folder + u'/' + logs; }

QString AgentLogFormat::labelList()
{
    const auto& formats = all();
    QStringList first;
    // Stops before the last label, which is joined with "and" instead of a comma.
    for (std::size_t i = 0; i + 1 < formats.size(); ++i) first.append(formats[i].label);
    return first.join(QStringLiteral(", ")) + QStringLiteral(" and ") + formats.back().label;
}

namespace AgentSources {

// The enum value is used as an index without a bounds check, so a new source needs its entry in
// `all` first.
QString label(AgentSource source) { return AgentLogFormat::all()[static_cast<std::size_t>(source)].label; }

QString shortLabel(AgentSource source) { return AgentLogFormat::all()[static_cast<std::size_t>(source)].shortLabel; }

} // namespace AgentSources

} // namespace QuorvelKit
