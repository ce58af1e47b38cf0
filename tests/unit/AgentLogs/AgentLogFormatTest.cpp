/*
 * Checks the rules that tell the agents' log files apart: which relative paths count as logs,
 * which files belong to one group, and where each agent keeps its folders. An AgentLogFormat is
 * built from a source and answers these questions from text alone, so no files are needed here.
 * The tables work on paths relative to the logs folder.
 */
#include "AgentLogs/AgentLogFormat.h"

#include <gtest/gtest.h>

using QuorvelKit::AgentLogFormat;
using QuorvelKit::AgentSource;

TEST(AgentLogFormat, Accepts)
{
    struct Case {
        AgentSource source;
        const char* path;
        bool accepted;
    };
    // Claude logs may lie at any depth and need just the .jsonl ending, in lower case. Codex also
    // requires a name that starts with rollout-, which keeps session_index.jsonl out. Copilot
    // takes events.jsonl exactly one folder down.
    const Case cases[] = {
        {AgentSource::claude, "a.jsonl", true},
        {AgentSource::claude, "p/s/subagents/agent-1.jsonl", true},
        {AgentSource::claude, "p/notes.txt", false},
        {AgentSource::claude, "p/x.JSONL", false},
        {AgentSource::claude, "", false},
        {AgentSource::codex, "2025/01/31/rollout-x.jsonl", true},
        {AgentSource::codex, "rollout-x.jsonl", true},
        {AgentSource::codex, "2025/01/31/other.jsonl", false},
        {AgentSource::codex, "2025/01/31/rollout-x.json", false},
        {AgentSource::codex, "session_index.jsonl", false},
        {AgentSource::copilot, "abc/events.jsonl", true},
        {AgentSource::copilot, "events.jsonl", false},
        {AgentSource::copilot, "abc/def/events.jsonl", false},
        {AgentSource::copilot, "abc/other.jsonl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(QuorvelKit::AgentSources::name(c.source).toStdString()) + " '" + c.path + "'");
        EXPECT_EQ(AgentLogFormat(c.source).accepts(QString::fromUtf8(c.path)), c.accepted);
    }
}

TEST(AgentLogFormat, GroupKey)
{
    struct Case {
        AgentSource source;
        const char* path;
        const char* key;
    };
    // A Claude subagent log gets the key of its session: "p/s/subagents/a.jsonl" and "p/s.jsonl"
    // both give "p/s". Empty path parts are dropped, one .jsonl ending is removed, and a path of a
    // single part stays as it is. For the other two sources the path is its own key.
    const Case cases[] = {
        {AgentSource::claude, "p/s.jsonl", "p/s"},
        {AgentSource::claude, "p/s/subagents/a.jsonl", "p/s"},
        {AgentSource::claude, "p//s.jsonl", "p/s"},
        {AgentSource::claude, "/p/s.jsonl", "p/s"},
        {AgentSource::claude, "p/s.jsonl.jsonl", "p/s.jsonl"},
        {AgentSource::claude, "s.jsonl", "s.jsonl"},
        {AgentSource::claude, "", ""},
        {AgentSource::codex, "2025/01/31/rollout-x.jsonl", "2025/01/31/rollout-x.jsonl"},
        {AgentSource::copilot, "abc/events.jsonl", "abc/events.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AgentLogFormat(c.source).groupKey(QString::fromUtf8(c.path)), QString::fromUtf8(c.key));
    }
}

TEST(AgentLogFormat, FoldersAndLabels)
{
    const AgentLogFormat codex(AgentSource::codex);
    // The second argument replaces the home folder, and the agent's folder then has no leading
    // dot.
    EXPECT_EQ(codex.root("/home/u", QStringLiteral("/tmp/fx")), "/tmp/fx/codex");
    EXPECT_EQ(codex.root("/home/u"), "/home/u/.codex");
    EXPECT_EQ(codex.logsFolder("/home/u/"), "/home/u/.codex/sessions");
    EXPECT_EQ(codex.titleIndexPath("/home/u"), QStringLiteral("/home/u/.codex/session_index.jsonl"));
    EXPECT_EQ(AgentLogFormat(AgentSource::claude).titleIndexPath("/home/u"), std::nullopt);
    EXPECT_EQ(AgentLogFormat(AgentSource::copilot).logsFolder("/h", QStringLiteral("/fx")), "/fx/copilot/session-state");

    EXPECT_EQ(AgentLogFormat::labelList(), "Claude Code, Codex and GitHub Copilot CLI");
    EXPECT_EQ(AgentLogFormat(AgentSource::claude).displayPath(), "~/.claude/projects");
    EXPECT_EQ(AgentLogFormat(AgentSource::copilot).displayPath(), "~/.copilot/session-state");
    EXPECT_EQ(QuorvelKit::AgentSources::shortLabel(AgentSource::copilot), "Copilot");
    EXPECT_EQ(QuorvelKit::AgentSources::label(AgentSource::copilot), "GitHub Copilot CLI");

    const auto& all = AgentLogFormat::all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].id(), "codex");
    // The same address both times, so all() hands out one shared list and does not build a new
    // one.
    EXPECT_EQ(&all, &AgentLogFormat::all());
    EXPECT_EQ(all[0].levels.upper, std::numeric_limits<qint64>::max());
    // Equal bounds of 1 fit the accepted form abc/events.jsonl, with one folder above the file.
    EXPECT_EQ(all[2].levels, (AgentLogFormat::Levels{1, 1}));
}
