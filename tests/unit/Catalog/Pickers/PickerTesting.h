/*
 * Builds catalog records from plain literals, and a workspace whose tracker runs on a local store
 * and outbox. A test makes the workspace with a role, then loads settings if it needs them, since
 * the constructor sets none.
 */
#pragma once

// A workspace tracker without a server (an in-memory store, no facade),
// with a catalog and settings a test sets.

#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include <memory>

namespace PickerTesting {

using QuorvelAPI::ClientResponse;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TaskResponse;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSettingsResponse;

// Only stores the project id; nothing checks it against the project that the task is put into, so
// pass the same id to both.
inline TaskResponse task(const char* id, const char* project, const char* name, bool done = false)
{
    TaskResponse t;
    t.id = QString::fromUtf8(id);
    t.projectId = QString::fromUtf8(project);
    t.name = QString::fromUtf8(name);
    t.isDone = done;
    return t;
}

// Without a client id the project belongs to no client.
inline ProjectResponse project(const char* id, const char* name, std::optional<QString> clientId = std::nullopt,
                               std::vector<TaskResponse> tasks = {})
{
    ProjectResponse p;
    p.id = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.clientId = std::move(clientId);
    p.color = QStringLiteral("#4A90D9");
    p.tasks = std::move(tasks);
    return p;
}

inline ClientResponse client(const char* id, const char* name)
{
    ClientResponse c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    return c;
}

inline TagResponse tag(const char* id, const char* name)
{
    return TagResponse{.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)};
}

class Workspace {
public:
    explicit Workspace(WorkspaceRole role = WorkspaceRole::member)
    {
        // The store already exists here, because its member initializer runs before this body. The
        // outbox is opened asynchronously, so this waits for it before the tracker takes a raw
        // pointer to it.
        outbox = QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store));
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), role},
            QuorvelTest::userTime());
    }

    // Loads settings in which members may (or may not) create.
    void loadSettings(bool onlyAdminsCreate = false)
    {
        WorkspaceSettingsResponse settings;
        // One argument sets both limits, so projects and tags are restricted or open together.
        settings.onlyAdminsCreateProjects = onlyAdminsCreate;
        settings.onlyAdminsCreateTags = onlyAdminsCreate;
        QuorvelTest::probe(*tracker).setSettings(settings);
    }

    // The order of these members matters: they are destroyed from last to first, so the tracker
    // goes before the outbox it points to.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox;
    std::unique_ptr<QuorvelKit::Tracker> tracker;
};

} // namespace PickerTesting
