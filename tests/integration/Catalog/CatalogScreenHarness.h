#pragma once

// The projects, clients and tags screens' models as the app wires them: the
// app model signed in against the stateful stand-in, its tracker of
// workspace "w1" with the user's role, and each screen's `app` and
// `tracker` inputs set as its view sets them. The app model's notices, and
// its web app's addresses (the stand-in's own, as for any server but the
// hosted one).

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Kit/Notices/Notices.h"
#include "Records/WorkspaceSummary.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "integration/EventLoopWait.h"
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

class CatalogScreenHarness : public AppModelTesting::AppModelHarness {
protected:
    static inline const QString w1 = QStringLiteral("w1");

    void SetUp() override
    {
        AppModelHarness::SetUp();
        now = QuorvelAPI::Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
        storeSignIn();
    }
    void TearDown() override
    {
        server.settle(30);
        tracker = nullptr;
        AppModelHarness::TearDown();
    }

    StandinCatalog& catalog() { return server.catalog(); }

    // Starts the app with the user in "w1" with the role (again, when it
    // runs already: a screen made before holds the earlier app's objects);
    // its tracker's catalog loaded from the stand-in, the request log cleared.
    void open(WorkspaceRole role = WorkspaceRole::admin)
    {
        tracker = nullptr;
        if (model && model->hasAccount())
            OutboxTesting::runUntil(
                [&] { return model->account()->liveSync().state() != QuorvelKit::LiveSync::State::connecting; },
                2000);
        model.reset();
        server.account().setWorkspaces(
            email, {{w1, QStringLiteral("Work"), role == WorkspaceRole::admin ? QStringLiteral("admin")
                                                                               : QStringLiteral("member")}});
        model = makeModel();
        startOnline();
        tracker = model->tracker();
        ASSERT_EQ(tracker->workspace().role, role);
        reload();
    }

    void reload()
    {
        QuorvelTest::waitFor(tracker->refreshCatalog(false));
        server.settle(20);
        server.clearRequests();
    }

    Quorvel::AppModel* app() const { return model.get(); }

    // The workspace's settings on the stand-in, the usual ones with
    // `changes` laid over; read again by the tracker when the app runs.
    void workspaceSettings(const QJsonObject& changes)
    {
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        for (auto it = changes.begin(); it != changes.end(); ++it) settings.insert(it.key(), it.value());
        server.workspace().setSettings(w1, settings);
        if (tracker) QuorvelTest::waitFor(tracker->load());
    }

    // A screen's model with its inputs set as its view sets them
    // (`app: ScreenEnvironment.app; tracker: root.tracker`).
    template <class Screen>
    Screen& wire(Screen& screen)
    {
        screen.setApp(app());
        screen.setTracker(tracker);
        return screen;
    }

    // The web app's address of a path, as the app model makes it for the stand-in.
    QUrl webAddress(const QString& path) const { return server.url(QStringLiteral("/") + path); }

    Quorvel::Notices& notices() const { return *model->notices(); }
    QString noticeText() const { return notices().current() ? notices().current()->text() : QString(); }
    bool noticeIsError() const { return notices().current() && notices().current()->isError(); }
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

    // The app model's tracker of "w1".
    QuorvelKit::Tracker* tracker = nullptr;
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
