#pragma once

#include "Support/UnicodeCharacters.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit::AgentLogRecords {

// The class of one tool call: the tracker's own tools, bookkeeping that says
// nothing either way, or real work.
enum class ToolCall { own, neutral, other };

// The text of a value that may not be a string.
struct Loose {
    std::optional<QString> value;

    friend bool operator==(const Loose&, const Loose&) = default;
};

// The digest of a message's content.
struct Content {
    bool isPrompt = false; // typed by a person, not a tool result
    QString title;         // first line, cut; possibly empty
    std::vector<ToolCall> calls;

    friend bool operator==(const Content&, const Content&) = default;
};

// One element of an array content.
struct Block {
    QString type;
    std::optional<QString> text;
    Loose name;

    friend bool operator==(const Block&, const Block&) = default;
};

struct Message {
    std::optional<Content> content;

    friend bool operator==(const Message&, const Message&) = default;
};

struct Git {
    std::optional<QString> branch;

    friend bool operator==(const Git&, const Git&) = default;
};

struct Spawn {
    std::optional<QString> parent_thread_id;

    friend bool operator==(const Spawn&, const Spawn&) = default;
};
struct Subagent {
    std::optional<Spawn> thread_spawn;

    friend bool operator==(const Subagent&, const Subagent&) = default;
};
// How a Codex session was started; only the object form names a sub-agent.
struct Source {
    std::optional<Subagent> subagent;

    // source → subagent → thread_spawn → parent_thread_id, when all there.
    std::optional<QString> parentThreadID() const;

    friend bool operator==(const Source&, const Source&) = default;
};

// The Codex payload of a record.
struct Payload {
    std::optional<QString> id;
    std::optional<QString> cwd;
    std::optional<QString> parent_thread_id;
    std::optional<QString> type;
    std::optional<QString> role;
    std::optional<Content> content;
    std::optional<Git> git;
    std::optional<Source> source;
    Loose name;
    Loose namespace_; // "namespace"
    Loose input;

    friend bool operator==(const Payload&, const Payload&) = default;
};

// One line of a Claude Code or Codex log.
struct Record {
    QString type;
    std::optional<QString> timestamp;
    std::optional<QString> sessionId;
    std::optional<QString> cwd;
    std::optional<QString> gitBranch;
    std::optional<bool> isSidechain;
    std::optional<bool> isMeta;
    std::optional<QString> promptSource;
    std::optional<QString> customTitle;
    std::optional<Message> message;
    std::optional<Payload> payload;

    // None when the line is not one JSON object with a string "type", or a
    // field outside the lenient readers has the wrong kind.
    static std::optional<Record> decode(QByteArrayView line);
    // The same from the line's whole object; `decode` gives what this gives
    // while the decoder skips the members no reader looks at.
    static std::optional<Record> fromObject(const QJsonObject& o);
    friend bool operator==(const Record&, const Record&) = default;
};

// The text of a Codex "user_message" event: payload.message.
struct PromptRecord {
    QString message;

    static std::optional<PromptRecord> decode(QByteArrayView line);
    static std::optional<PromptRecord> fromObject(const QJsonObject& o);
    friend bool operator==(const PromptRecord&, const PromptRecord&) = default;
};

// One row of the Codex title index.
struct CodexIndexRow {
    QString id;
    QString thread_name;

    // None unless "id" and "thread_name" are both strings.
    static std::optional<CodexIndexRow> decode(QByteArrayView line);
    // "codex:" + id, and the name cut to 80 characters.
    QString sessionID() const;
    QString title() const;
};

// GitHub Copilot CLI events.
struct CopilotContext {
    std::optional<QString> cwd;
    std::optional<QString> branch;

    friend bool operator==(const CopilotContext&, const CopilotContext&) = default;
};

struct CopilotData {
    Loose sessionId;
    std::optional<CopilotContext> context;
    std::optional<CopilotContext> directory; // the data object itself, when it has "cwd"
    Loose content;
    Loose source;
    std::optional<bool> isAutopilotContinuation;
    Loose toolName;
    Loose mcpServerName;

    friend bool operator==(const CopilotData&, const CopilotData&) = default;
};

struct CopilotEvent {
    std::optional<QString> type;
    std::optional<QString> timestamp;
    std::optional<QString> agentId;
    std::optional<CopilotData> data;

    // None when the line is not one JSON object, or "type", "timestamp",
    // "agentId" is not a string or "data" not an object (null is absent).
    static std::optional<CopilotEvent> decode(QByteArrayView line);
    static std::optional<CopilotEvent> fromObject(const QJsonObject& o);
    friend bool operator==(const CopilotEvent&, const CopilotEvent&) = default;
};

// The longest title kept from a log, in characters as a reader sees them.
inline constexpr qsizetype maxTitleCharacters = 80;

// The first `count` extended grapheme clusters of `text`.
using UnicodeCharacters::firstCharacters;
// The text after the agents' own elements at its start: what they wrap
// around a user's message of their own accord (the file the IDE has open,
// the selection, reminders, a slash command and its output, shell input and
// output, hook output, Codex's context), each "<name>…</name>" with one of
// their names exactly, optionally after white space; an element left open
// runs to the end. The text itself when it starts with none.
QStringView afterAgentMarkup(QStringView text);
// The user's first words: the first non-empty line (split at LF not preceded
// by CR) after the agents' own elements (and, when there were some, the
// white space after them), cut to 80 characters.
QString firstLineTitle(const QString& text);

// Tool calls (ToolCalls.cpp).
ToolCall classifyToolCall(const std::optional<QString>& name, const std::optional<QString>& namespace_,
                          const std::optional<QString>& callType, const std::optional<QString>& input);
ToolCall classifyExecCode(const QString& code);
ToolCall copilotToolCall(const std::optional<CopilotData>& data);

// The one JSON reader of the logs: the line as an object, or none.
std::optional<QJsonObject> readObject(QByteArrayView line);

} // namespace QuorvelKit::AgentLogRecords
