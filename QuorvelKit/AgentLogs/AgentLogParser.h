#pragma once

#include "Activity/AgentSession.h"
#include "Activity/AgentSource.h"
#include "AgentLogs/AgentLogRecords.h"
#include "Coding/Instant.h"
#include "Support/PlistValue.h"
#include "Support/TextSet.h"
#include "Support/UnicodeText.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace QuorvelKit {

// The state of one agent log file: the sessions its lines named so far, and
// what the next lines need to continue them. A plain value: copy it, store
// it with `toStored`, and feed the lines that follow to a copy or a restored
// parser alike.
struct AgentLogParser {
    using ToolCall = AgentLogRecords::ToolCall;
    using Record = AgentLogRecords::Record;
    using Message = AgentLogRecords::Message;
    using Payload = AgentLogRecords::Payload;
    using Git = AgentLogRecords::Git;
    using Source = AgentLogRecords::Source;
    using Loose = AgentLogRecords::Loose;
    using Content = AgentLogRecords::Content;
    using Block = AgentLogRecords::Block;
    using PromptRecord = AgentLogRecords::PromptRecord;
    using CodexIndexRow = AgentLogRecords::CodexIndexRow;
    using CopilotEvent = AgentLogRecords::CopilotEvent;
    using CopilotData = AgentLogRecords::CopilotData;
    using CopilotContext = AgentLogRecords::CopilotContext;
    template <typename Value>
    using TextMap = std::unordered_map<QString, Value, UnicodeTextHash, UnicodeTextEqual>;

    // The stretch of agent work that one touch started.
    struct Turn {
        qint64 touch = 0;          // index of the touch in the session's events
        bool callsOnlyOwn = false; // only the tracker's own tools called so far
        std::optional<QString> title; // the title its prompt gave the session

        friend bool operator==(const Turn& a, const Turn& b);
    };

    AgentSource source = AgentSource::claude;
    TextMap<AgentSession> sessions;
    std::optional<QString> currentID; // Codex and Copilot: the session of lines without one
    TextSet titleFinished;            // Codex: titles no longer follow message items
    TextMap<QString> customTitles;    // Claude Code: titles the user gave, cut to 80
    TextMap<Turn> turns;              // the open turn of each session
    bool readsQuickly = true;         // offer lines to the quick scan first; not stored

    explicit AgentLogParser(AgentSource source = AgentSource::claude) : source(source) {}

    // One line, without its line feed. A line that cannot be used changes
    // nothing.
    void consume(QByteArrayView line);

    // Every session, with its custom title in place of its own when it has
    // one; in no particular order.
    std::vector<AgentSession> collectSessions() const;
    // The same, by identifier.
    std::vector<AgentSession> sortedSessions() const;
    // Approximate memory cost; 512 for a fresh parser.
    qint64 cacheCost() const;

    PlistValue toStored() const;
    // None when a required key is missing or a value is not of its kind.
    static std::optional<AgentLogParser> fromStored(const PlistValue& stored);

    // ISO 8601 with "T", ":" and "-": with a fraction (to the microsecond)
    // and a zone "Z", "±hhmm" or "±hh:mm"; without one and a zone "Z" or
    // "±hh:mm". Anything else gives none.
    static std::optional<QuorvelAPI::Instant> parseTimestamp(const std::optional<QString>& text);
    static std::optional<QuorvelAPI::Instant> parseTimestamp(QStringView text);
    static std::optional<QuorvelAPI::Instant> parseTimestamp(const QString& text)
    {
        return parseTimestamp(QStringView(text));
    }

    // The session under `id`, added with `cwd` when missing.
    AgentSession& ensureSession(const QString& id, const QString& cwd);
    void startTurn(qint64 index, const QString& id, std::optional<QString> title);
    void recordToolCall(ToolCall call, const QString& sessionID);

    static QString firstLineTitle(const QString& text) { return AgentLogRecords::firstLineTitle(text); }
    static ToolCall classifyToolCall(const std::optional<QString>& name, const std::optional<QString>& namespace_,
                                     const std::optional<QString>& callType, const std::optional<QString>& input)
    {
        return AgentLogRecords::classifyToolCall(name, namespace_, callType, input);
    }
    static ToolCall classifyExecCode(const QString& code) { return AgentLogRecords::classifyExecCode(code); }
    static ToolCall copilotToolCall(const std::optional<AgentLogRecords::CopilotData>& data)
    {
        return AgentLogRecords::copilotToolCall(data);
    }

    // Settles the line from its bytes and answers true, or answers false and
    // leaves the state untouched. Claude Code and Codex only.
    bool consumeQuickly(QByteArrayView line);

    // Equal stored fields (`readsQuickly` is not compared).
    friend bool operator==(const AgentLogParser& a, const AgentLogParser& b);

private:
    void consumeClaude(const Record& record);
    void consumeCodex(const Record& record, QByteArrayView line);
    void consumeCopilot(QByteArrayView line);
};

} // namespace QuorvelKit
