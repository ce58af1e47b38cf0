#pragma once

#include "Coding/Instant.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// A proposal of an agent that waits for the user: a new entry, or (with
// `entryId`) a change of an existing one.
struct AgentProposal {
    // The proposed project, task, billable flag and split, which change
    // together. `shares` is empty for work on one project, else two or more.
    struct Work {
        std::optional<QString> projectId;
        std::optional<QString> taskId;
        bool isBillable = false;
        std::vector<SplitPart> shares;

        friend bool operator==(const Work&, const Work&) = default;
    };
    // The proposed values; an absent one leaves the entry's value as it is.
    struct Fields {
        std::optional<QuorvelAPI::Instant> start;
        std::optional<QuorvelAPI::Instant> stop;
        std::optional<QString> description;
        std::optional<Work> work;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    QString id;
    QString workspaceId;
    std::optional<QString> entryId;       // absent for a new entry
    std::optional<EntryRequest> original; // the entry when the change was proposed
    Fields fields;
    QString reason;
    std::optional<QString> client; // the proposing agent client
    QuorvelAPI::Instant proposedAt;

    friend bool operator==(const AgentProposal&, const AgentProposal&) = default;
};

} // namespace QuorvelKit
