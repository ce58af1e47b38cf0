#pragma once

#include "Coding/Instant.h"
#include "Coding/Record.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Time/AppClock.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {

// A proposal of an agent that waits for the user: a new entry, or (with
// `entryId`) a change of an existing one.
//
// Records of the codec: equality and qHash walk each table in order (texts
// canonically equivalent, `original` by the entry request's own table). The
// JSON form is the app's own, keys as the members are named, absent
// optionals left out and missing or null read as absent; write and read it
// with `CodingOptions::localDocument()`, so a date keeps its microseconds.
// A required key that is missing or of the wrong kind fails the whole record.
struct AgentProposal {
    // The proposed project, task, billable flag and split, which change
    // together. `shares` is empty for work on one project, else two or more;
    // "shares" is required in the JSON form (an empty list for no split).
    struct Work {
        std::optional<QString> projectId;
        std::optional<QString> taskId;
        bool isBillable{};
        std::vector<SplitPart> shares;

        static constexpr auto fields()
        {
            using S = Work;
            return std::tuple{QuorvelAPI::field("projectId", &S::projectId), QuorvelAPI::field("taskId", &S::taskId),
                              QuorvelAPI::field("isBillable", &S::isBillable),
                              QuorvelAPI::field("shares", &S::shares)};
        }
        QUORVEL_RECORD(Work)

        // The shares when there are two or more; else one part of 100 % with
        // the work's project, task and billable flag and no description.
        std::vector<SplitPart> parts() const;
    };

    // The proposed values; an absent one leaves the entry's value as it is.
    // With nothing set it writes as {}.
    struct Fields {
        std::optional<QuorvelAPI::Instant> start;
        std::optional<QuorvelAPI::Instant> stop;
        std::optional<QString> description;
        std::optional<Work> work;

        static constexpr auto fields()
        {
            using S = Fields;
            return std::tuple{QuorvelAPI::field("start", &S::start), QuorvelAPI::field("stop", &S::stop),
                              QuorvelAPI::field("description", &S::description), QuorvelAPI::field("work", &S::work)};
        }
        QUORVEL_RECORD(Fields)
    };

    QString id;
    QString workspaceId;
    std::optional<QString> entryId;       // absent for a new entry
    std::optional<EntryRequest> original; // the entry when the change was proposed
    Fields fields;
    QString reason;
    std::optional<QString> client; // the proposing agent client
    QuorvelAPI::Instant proposedAt;

    // Named fieldTable: `fields` is a member here.
    static constexpr auto fieldTable()
    {
        using S = AgentProposal;
        return std::tuple{QuorvelAPI::field("id", &S::id),
                          QuorvelAPI::field("workspaceId", &S::workspaceId),
                          QuorvelAPI::field("entryId", &S::entryId),
                          QuorvelAPI::field("original", &S::original),
                          QuorvelAPI::field("fields", &S::fields),
                          QuorvelAPI::field("reason", &S::reason),
                          QuorvelAPI::field("client", &S::client),
                          QuorvelAPI::field("proposedAt", &S::proposedAt)};
    }
    QUORVEL_RECORD(AgentProposal)

    // What the entry will be once the proposal is taken, laid over `entry` as
    // the tracker holds it now (none for a new entry, and for a change whose
    // entry the tracker does not hold; `original` plays no part):
    //  1. the entry's details, start and stop; or the empty details, the
    //     proposed start (else `now`) and the proposed stop;
    //  2.–3. a proposed start or stop replaces the one there; a running entry
    //     stays running unless a stop is proposed;
    //  4. a proposed description (also "") replaces the description, and the
    //     shares lose their own descriptions;
    //  5. a proposed work sets project, task and billable flag and its parts
    //     (EntryDetails::applyingParts); description and tags stay;
    //  6. with two shares or more `describeParts` says whether any share has a
    //     description of its own; if one has, the others get "" and the
    //     description becomes SplitMath::joinDescriptions of the shares.
    //     Fewer shares leave it unset.
    // Pure.
    EntryRequest entryRequest(std::optional<QuorvelAPI::TimeEntryResponse> entry,
                              QuorvelAPI::Instant now = AppClock::now()) const;
};

} // namespace QuorvelKit
