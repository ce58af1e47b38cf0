#pragma once

// A tracker over the outbox harness: a real store file, the signed-in facade
// and the stateful stand-in with the user's workspaces "w1" and "w2". The
// tracker takes the outbox's answers in through its signals; the harness
// records them too.

#include "integration/OutboxHarness.h"

#include "Records/WorkspaceSummary.h"
#include "Workspace/Tracker.h"
#include "Workspace/TrackerSnapshot.h"
#include "standin/StandinAccount.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinWorkspace.h"
#include "support/TimeEntries.h"

#include <QUrlQuery>

namespace TrackerTesting {

using namespace OutboxTesting;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::Tracker;

inline QStringList ids(const std::vector<TimeEntryResponse>& entries)
{
    QStringList list;
    for (const auto& e : entries) list.push_back(e.id);
    return list;
}

inline QStringList ids(const QList<QJsonObject>& entries)
{
    QStringList list;
    for (const auto& e : entries) list.push_back(e.value(QStringLiteral("id")).toString());
    return list;
}

// A query value of a logged request, read as an instant.
inline std::optional<Instant> queryInstant(const RecordedRequest& request, const QString& name)
{
    const QUrlQuery query(QString::fromUtf8(request.query));
    const QDateTime t = QDateTime::fromString(query.queryItemValue(name, QUrl::FullyDecoded), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return Instant::fromMillis(t.toMSecsSinceEpoch());
}

class TrackerHarness : public OutboxHarness {
protected:
    static inline const QString email = QStringLiteral("ann@example.com");
    static inline const QByteArray currentPath = "/api/me/time-entries/current";

    void SetUp() override
    {
        OutboxHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work")}, {QStringLiteral("w2"), QStringLiteral("Other")}});
        server.catalog();
        server.workspace();
        server.clearRequests();
    }

    void TearDown() override
    {
        tracker.reset();
        OutboxHarness::TearDown();
    }

    // A tracker over the harness's outbox; the present moment is an hour
    // after the harness's minute 0 (a Monday morning, in the week from
    // Monday 7 January 2030).
    void openTracker(WorkspaceRole role = WorkspaceRole::member)
    {
        tracker.reset();
        tracker = std::make_unique<Tracker>(client, outbox.get(), store,
                                            WorkspaceSummary{workspace, QStringLiteral("o1"), QStringLiteral("Work"), role},
                                            QuorvelTest::userTime());
        tracker->setClock([this] { return now; });
    }

    // Opens everything again on the same file, as a new start of the app.
    void reopen()
    {
        tracker.reset();
        outbox.reset();
        settle(20);
        store.reset();
        openStore();
        openOutbox();
        openTracker();
    }

    template <class T>
    T run(QCoro::Task<T>&& task)
    {
        return QuorvelTest::waitFor(std::move(task));
    }
    void run(QCoro::Task<void>&& task) { QuorvelTest::waitFor(std::move(task)); }

    std::optional<QByteArray> storedSnapshot()
    {
        const auto rows = QuorvelTest::waitFor(store->execute(QStringLiteral("SELECT value FROM document WHERE key = ?"),
                                                              {QStringLiteral("workspace:") + workspace}));
        if (rows.empty()) return std::nullopt;
        const auto* blob = std::get_if<QByteArray>(&rows.front().front());
        return blob ? std::optional(*blob) : std::nullopt;
    }

    QList<QJsonObject> serverEntries() { return server.timeEntries().entries(workspace); }

    std::unique_ptr<Tracker> tracker;
    Instant now = minute(60);
};

} // namespace TrackerTesting
