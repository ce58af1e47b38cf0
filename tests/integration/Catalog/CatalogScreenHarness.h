#pragma once

// The projects, clients and tags screens' models against the stateful
// stand-in: a signed-in facade, a tracker of workspace "w1" with the
// user's role, the app's notices and the web app's addresses.

#include "integration/AuthHarness.h"
#include "integration/EventLoopWait.h"

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Connection/QuorvelClient.h"
#include "Kit/Notices/Notices.h"
#include "Records/WorkspaceSummary.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinWorkspace.h"
#include "support/TimeEntries.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace CatalogScreenTesting {

using QuorvelAPI::WorkspaceRole;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinCatalog;

using QuorvelTest::processEventsUntil;

class CatalogScreenHarness : public QuorvelTest::AuthHarness {
protected:
    static inline const QString w1 = QStringLiteral("w1");

    void SetUp() override
    {
        AuthHarness::SetUp();
        now = QuorvelAPI::Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
        server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("pw"));
        server.timeEntries();
        server.catalog();
        server.workspace();
        server.account();
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        client = std::make_shared<QuorvelKit::QuorvelClient>(session.get(), transport);
    }
    void TearDown() override
    {
        server.settle(30);
        tracker.reset();
        client.reset();
        AuthHarness::TearDown();
    }

    StandinCatalog& catalog() { return server.catalog(); }

    // The tracker for "w1" with the role; its catalog loaded from the
    // stand-in, the request log cleared.
    void open(WorkspaceRole role = WorkspaceRole::admin)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(client, nullptr, nullptr,
                                                        QuorvelAPI::WorkspaceSummary{w1, "o1", "Work", role},
                                                        QuorvelTest::userTime());
        reload();
    }

    void reload()
    {
        QuorvelTest::waitFor(tracker->refreshCatalog(false));
        server.settle(20);
        server.clearRequests();
    }

    Quorvel::CatalogScreenContext context()
    {
        return {tracker.get(), client, &notices, [](const QString& path) {
                    return QUrl(QStringLiteral("https://app.example/") + path);
                }};
    }

    QString noticeText() const { return notices.current() ? notices.current()->text() : QString(); }
    bool noticeIsError() const { return notices.current() && notices.current()->isError(); }
    bool waitForNotice(const QString& text) { return processEventsUntil([&] { return noticeText() == text; }); }

    // "METHOD path" of every request since the log was cleared.
    QStringList log() const
    {
        QStringList lines;
        for (const auto& r : server.requests()) lines.append(QString::fromUtf8(r.method + ' ' + r.path));
        return lines;
    }

    QJsonObject lastBody(const QByteArray& method, const QByteArray& path) const
    {
        QJsonObject body;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path) body = QJsonDocument::fromJson(r.body).object();
        return body;
    }

    std::shared_ptr<QuorvelKit::QuorvelClient> client;
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    Quorvel::Notices notices{Quorvel::Notices::Durations{std::chrono::minutes(1), std::chrono::minutes(1),
                                                          std::chrono::minutes(1)}};
};

inline QJsonObject clientJson(const QString& id, const QString& name, bool archived = false)
{
    return StandinCatalog::client(id, name, archived);
}

inline QJsonObject tagJson(const QString& id, const QString& name)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace CatalogScreenTesting
