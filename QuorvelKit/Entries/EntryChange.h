#pragma once

#include "Coding/Record.h"
#include "Entries/EntryRequest.h"
#include "Records/TimeEntryResponse.h"

#include <QJsonValue>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace QuorvelKit {

// One change to one time entry that the server has not accepted yet: what the
// outbox stores, merges, sends and lays over the server's entries.
//
// Stored form: an object with one key, the case ("create", "update", "stop",
// "delete"), holding the case's fields under the keys of its field table; an
// absent version is left out, and reads back from a missing or null key.
// Dates follow the caller's coding options (the outbox uses
// CodingOptions::localDocument(), seconds since 2001).
struct EntryChange {
    // A new entry under the client-made `id`.
    struct CreateChange {
        EntryRequest request;
        QString id;
        QString workspaceId;

        static constexpr auto fields()
        {
            using S = CreateChange;
            return std::tuple{QuorvelAPI::field("_0", &S::request), QuorvelAPI::field("id", &S::id),
                              QuorvelAPI::field("workspaceId", &S::workspaceId)};
        }
        QUORVEL_RECORD(CreateChange)
    };
    // The entry's details, start, stop and split replaced by the request's.
    struct UpdateChange {
        EntryRequest request;
        QString id;
        QString workspaceId;
        std::optional<QString> version; // the entry's version when the change was made

        static constexpr auto fields()
        {
            using S = UpdateChange;
            return std::tuple{QuorvelAPI::field("_0", &S::request), QuorvelAPI::field("id", &S::id),
                              QuorvelAPI::field("workspaceId", &S::workspaceId),
                              QuorvelAPI::field("version", &S::version)};
        }
        QUORVEL_RECORD(UpdateChange)
    };
    // The running entry stopped at `at`.
    struct StopChange {
        QuorvelAPI::Instant at;
        QString id;
        QString workspaceId;
        std::optional<QString> version;

        static constexpr auto fields()
        {
            using S = StopChange;
            return std::tuple{QuorvelAPI::field("at", &S::at), QuorvelAPI::field("id", &S::id),
                              QuorvelAPI::field("workspaceId", &S::workspaceId),
                              QuorvelAPI::field("version", &S::version)};
        }
        QUORVEL_RECORD(StopChange)
    };
    struct DeleteChange {
        QString id;
        QString workspaceId;
        std::optional<QString> version;

        static constexpr auto fields()
        {
            using S = DeleteChange;
            return std::tuple{QuorvelAPI::field("id", &S::id), QuorvelAPI::field("workspaceId", &S::workspaceId),
                              QuorvelAPI::field("version", &S::version)};
        }
        QUORVEL_RECORD(DeleteChange)
    };

    using Case = std::variant<CreateChange, UpdateChange, StopChange, DeleteChange>;
    Case value;

    static EntryChange create(EntryRequest request, QString id, QString workspaceId);
    static EntryChange update(EntryRequest request, QString id, QString workspaceId, std::optional<QString> version);
    static EntryChange stop(QuorvelAPI::Instant at, QString id, QString workspaceId, std::optional<QString> version);
    static EntryChange delete_(QString id, QString workspaceId, std::optional<QString> version);

    template <class C>
    bool is() const { return std::holds_alternative<C>(value); }

    // The entry the change is about, and its workspace.
    const QString& entryId() const;
    const QString& workspaceId() const;
    // The base version; absent for a create.
    std::optional<QString> version() const;
    // The same change with `version` as its base version; a create unchanged.
    EntryChange withVersion(std::optional<QString> version) const;

    // Folds `newer`, a later change of the same entry, into this queued one.
    // Neither identifiers nor workspaces are compared. Three answers:
    //   std::nullopt                     the two cannot merge: queue `newer` behind;
    //   an empty optional inside         nothing is left to send (create, then delete);
    //   a change inside                  it takes this change's place in the queue.
    // The merged change carries this change's version, so the server always
    // sees the base version of the first change of a chain.
    std::optional<std::optional<EntryChange>> merging(const EntryChange& newer) const;

    // What the user sees: the server's entries and running entry with the
    // pending changes (oldest first) laid over them.
    struct Overlay {
        std::vector<QuorvelAPI::TimeEntryResponse> entries; // of the wanted workspace
        std::optional<QuorvelAPI::TimeEntryResponse> running; // of any workspace
    };
    // The billable flag of a new entry whose details leave it open, by its
    // project (the tracker asks its catalog).
    using BillableDefault = std::function<bool(const std::optional<QString>& projectId)>;

    // One pass over the entries and one over the changes, no sorting: server
    // entries keep the server's order (the first of a repeated id wins), and
    // entries brought in by changes follow in the order of their changes.
    static Overlay applyPending(const std::vector<EntryChange>& changes,
                                const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                const std::optional<QuorvelAPI::TimeEntryResponse>& running,
                                const QString& workspace, const BillableDefault& billableDefault);

    // Whether the server's entry already holds what this change asks for:
    // for an update, the update laid over the entry alone gives back the
    // entry itself, field for field; for a stop, the entry is stopped at the
    // stop's instant. False for a create and a delete.
    bool matches(const QuorvelAPI::TimeEntryResponse& entry) const;

    // The stored form. Reading throws QuorvelAPI::DecodingError: "Invalid
    // number of keys found, expected one." unless exactly one case key is
    // present, else the codec's error with its key path ("update._0.start").
    QJsonValue toJson(const QuorvelAPI::CodingOptions& options) const;
    static EntryChange fromJson(const QJsonValue& json, const QuorvelAPI::CodingOptions& options);

    // Same case and equal fields in order.
    friend bool operator==(const EntryChange& a, const EntryChange& b) { return a.value == b.value; }
};

// The case's index (create 0 … delete 3), then its fields in order.
size_t qHash(const EntryChange& change, size_t seed = 0);

} // namespace QuorvelKit
