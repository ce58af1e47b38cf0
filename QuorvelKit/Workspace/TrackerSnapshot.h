#pragma once

#include "Coding/Record.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Workspace/Tracker.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// The document a workspace opens from before any request: the server's
// entries of the week that was current when it was written (without queued
// changes), the server's running entry, the settings and the catalog.
//
// Stored as compact JSON under "workspace:" + the workspace's id, dates as
// seconds since 2001 (CodingOptions::localDocument()). "running" and
// "settings" are left out when absent and read back from a missing or null
// key; every other key is required, and a record that does not read means
// there is no snapshot.
struct Tracker::Snapshot {
    QuorvelAPI::Instant weekStart;
    std::vector<QuorvelAPI::TimeEntryResponse> entries;
    std::optional<QuorvelAPI::TimeEntryResponse> running;
    std::optional<QuorvelAPI::WorkspaceSettingsResponse> settings;
    std::vector<QuorvelAPI::ProjectResponse> projects;
    std::vector<QuorvelAPI::ClientResponse> clients;
    std::vector<QuorvelAPI::TagResponse> tags;

    static constexpr auto fields()
    {
        using S = Snapshot;
        using QuorvelAPI::field;
        return std::tuple{field("weekStart", &S::weekStart), field("entries", &S::entries),
                          field("running", &S::running),     field("settings", &S::settings),
                          field("projects", &S::projects),   field("clients", &S::clients),
                          field("tags", &S::tags)};
    }
    QUORVEL_RECORD(Snapshot)

    // "workspace:" + the id.
    static QString documentKey(const QString& workspaceId);

    // The stored form. Throws QuorvelAPI::EncodingError (a non-finite real).
    QByteArray encoded() const;
    // None when the bytes do not read as a snapshot.
    static std::optional<Snapshot> decoded(const QByteArray& bytes);
};

} // namespace QuorvelKit
