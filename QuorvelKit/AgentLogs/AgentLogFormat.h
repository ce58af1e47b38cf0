#pragma once

#include "Activity/AgentSource.h"

#include <QString>
#include <QStringView>

#include <array>
#include <limits>
#include <optional>

namespace QuorvelKit {

// Where one coding agent keeps its JSON-lines logs and which files of that
// folder are logs. Folders are absolute local paths.
struct AgentLogFormat {
    enum class Grouping { log, projectSession };

    // Allowed numbers of "/" in a log's path relative to the logs folder;
    // the upper bound is also the listing depth. INT64_MAX: no limit.
    struct Levels {
        qint64 lower = 0;
        qint64 upper = 0;
        bool contains(qint64 n) const { return n >= lower && n <= upper; }
        friend bool operator==(const Levels&, const Levels&) = default;
    };
    static constexpr qint64 unlimited = std::numeric_limits<qint64>::max();

    AgentSource source;
    QString label;
    QString shortLabel;
    QString folder;        // under the home folder
    QString fixtureFolder; // under a fixture root
    QString logs;          // under the base folder
    QString prefix;        // required start of a log's name; empty: any
    std::optional<QString> name; // when set, a log's whole name
    Levels levels;
    Grouping grouping;
    std::optional<QString> titleIndex; // a file in the base folder

    explicit AgentLogFormat(AgentSource source);

    // Claude Code, Codex and GitHub Copilot CLI, in that order.
    static const std::array<AgentLogFormat, 3>& all();

    // The base folder: the fixture root's `fixtureFolder` when a fixture
    // root is given, else the home folder's `folder`.
    QString root(const QString& home, const std::optional<QString>& fixtureRoot = std::nullopt) const;
    QString logsFolder(const QString& home, const std::optional<QString>& fixtureRoot = std::nullopt) const;
    // The title index file, for a format that has one.
    std::optional<QString> titleIndexPath(const QString& home,
                                          const std::optional<QString>& fixtureRoot = std::nullopt) const;

    // Whether a path relative to the logs folder names a log of this agent.
    bool accepts(QStringView relativePath) const;
    // The session group of a log, from its path relative to the logs folder.
    QString groupKey(const QString& relativePath) const;

    // "~/.claude/projects".
    QString displayPath() const;
    QString id() const { return AgentSources::name(source); }

    // "Claude Code, Codex and GitHub Copilot CLI".
    static QString labelList();

    friend bool operator==(const AgentLogFormat&, const AgentLogFormat&) = default;
};

namespace AgentSources {

// The display names of a source's format.
QString label(AgentSource source);
QString shortLabel(AgentSource source);

} // namespace AgentSources

} // namespace QuorvelKit
