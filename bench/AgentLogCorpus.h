#pragma once

// A deterministic corpus of agent logs for the log-reading benchmarks:
// Claude Code, Codex and GitHub Copilot CLI trees laid out as a fixture root.
// Its lines have the texture of real ones: escaped quotes and backslashes,
// "\n" and "\uXXXX" escapes, multi-byte UTF-8 in prompts and tool output,
// long tool results, and the record kinds in about their real shares.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace AgentLogCorpus {

struct Options {
    qint64 totalBytes = 300LL * 1024 * 1024; // about, over all files
    int files = 2000;
    quint64 seed = 20250301;
    bool hugeLines = true; // a few multi-MiB lines
    // Only Claude Code logs, laid out as in a home folder (".claude/projects")
    // rather than as a fixture root: what other readers of the same logs find.
    bool claudeHome = false;
};

struct Written {
    QString root;
    std::vector<QString> files;
    qint64 bytes = 0;
    qint64 lines = 0;
};

// The seven days the events fall on: 2025-03-01 … 2025-03-07 (UTC).
inline constexpr qint64 firstDaySeconds = 1740787200;

// Writes the trees under `root` (which must exist), or with `claudeHome` the
// Claude Code tree of a home folder `root`.
Written write(const QString& root, const Options& options);

// One more log line of the given agent, for appends; `serial` varies it.
QByteArray line(const QString& path, quint64 serial);

// A Claude Code log with a prompt and then one assistant line of `bytes`.
void writeOpenTurn(const QString& path, qint64 bytes);
// A log that is one line of `bytes` without structure.
void writeOneLine(const QString& path, qint64 bytes);

} // namespace AgentLogCorpus
