#pragma once

#include "Coding/Record.h"
#include "Records/AgentRepositoryDto.h"
#include "Records/AgentRunDto.h"

namespace QuorvelAPI {

// The summary of one coding-agent session that goes to the account: times,
// repository, branches and (when shared) the title; never prompts.
struct AgentSessionUpload {
    QString source; // "claude", "codex" or "copilot"
    QString sessionId;
    std::optional<QString> parentSessionId; // the session that started this one
    std::optional<AgentRepositoryDto> repository;
    std::optional<QString> title;
    std::vector<QString> branches;
    std::vector<qint64> touches; // prompts, in milliseconds since 1970
    std::vector<AgentRunDto> runs;
    qint32 parserVersion{};

    static constexpr auto fields()
    {
        using S = AgentSessionUpload;
        return std::tuple{field("source", &S::source),
                          field("sessionId", &S::sessionId),
                          field("parentSessionId", &S::parentSessionId),
                          field("repository", &S::repository),
                          field("title", &S::title),
                          field("branches", &S::branches),
                          field("touches", &S::touches),
                          field("runs", &S::runs),
                          field("parserVersion", &S::parserVersion)};
    }
    QUORVEL_RECORD(AgentSessionUpload)
};

} // namespace QuorvelAPI
