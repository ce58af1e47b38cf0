#pragma once

// The palette's model as the app makes it: over the app model signed in on
// the stand-in and the desktop controller (with the desktop harness's fake
// split advisor and applier), handed the app model's tracker. The stand-in
// holds a small catalog (Acme Corp with a task, Beta, the client Globex, the
// tag ux); what the tracker shows is changed on the stand-in and refreshed.
// The clock is the harness's `now`; rows can be the ones the test gives, and
// actions can wait until the test releases them.

#include "integration/Services/Desktop/DesktopHarness.h"

#include "Coding/Codec.h"
#include "Kit/Notices/Notices.h"
#include "Palette/QuickEntry.h"
#include "Palette/SplitDraft.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Services/Notifier/Notifier.h"
#include "Support/UserDefaults.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinWorkspace.h"
#include "support/Async.h"
#include "support/PendingAnswer.h"
#include "support/TimeEntries.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace QuickEntryTesting {

using Quorvel::QuickAction;
using Quorvel::QuickEntry;
using Quorvel::QuickRow;
using Quorvel::QuickSection;
using Quorvel::SplitDraft;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::SplitPart;
using QuorvelKit::Tracker;
using QuorvelTest::PendingAnswer;
namespace EntrySentence = QuorvelKit::EntrySentence;

using DesktopTesting::runUntil;

// Ends when the test answers; fails without a description for false.
inline QCoro::Task<void> waitOn(QCoro::Task<bool> answer)
{
    const bool succeeded = co_await std::move(answer);
    if (!succeeded) throw std::runtime_error("");
}

inline QCoro::Task<void> failWith(QString description)
{
    throw std::runtime_error(description.toStdString());
    co_return;
}

inline QCoro::Task<void> nothing() { co_return; }

inline std::vector<SplitPart> parts(std::initializer_list<qint64> percents)
{
    std::vector<SplitPart> list;
    int i = 0;
    for (qint64 p : percents) {
        SplitPart part;
        part.projectId = QStringLiteral("p%1").arg(++i);
        part.percent = p;
        list.push_back(part);
    }
    return list;
}

inline std::vector<qint64> percents(const std::vector<SplitPart>& list)
{
    std::vector<qint64> found;
    for (const auto& p : list) found.push_back(p.percent);
    return found;
}

// A record as the stand-in keeps it: its JSON without the empty fields.
template <class Record>
QJsonObject recordJson(const Record& record)
{
    QJsonObject object = QuorvelAPI::json::encode(record, QuorvelAPI::CodingOptions::rest()).toObject();
    for (auto it = object.begin(); it != object.end();)
        it = it->isNull() ? object.erase(it) : std::next(it);
    return object;
}

// What the palette lists, by id or title.
inline QStringList ids(const std::vector<QuickRow>& rows)
{
    QStringList list;
    for (const QuickRow& row : rows) list.append(row.id);
    return list;
}

inline QStringList titles(const std::vector<QuickRow>& rows)
{
    QStringList list;
    for (const QuickRow& row : rows) list.append(row.title);
    return list;
}

inline QStringList sectionIds(const std::vector<QuickSection>& sections)
{
    QStringList list;
    for (const QuickSection& section : sections) list.append(section.id);
    return list;
}

inline const QuickSection* sectionOf(const std::vector<QuickSection>& sections, const QString& id)
{
    for (const QuickSection& section : sections)
        if (section.id == id) return &section;
    return nullptr;
}

inline QuorvelAPI::ProjectResponse catalogProject(const QString& id, const QString& name, bool billable = false,
                                                  const QString& color = QString())
{
    QuorvelAPI::ProjectResponse p;
    p.id = id;
    p.name = name;
    p.isBillable = billable;
    p.color = color;
    return p;
}

class QuickEntryHarness : public DesktopTesting::DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        now = QuorvelTest::at(2030, 1, 7, 10, 0);
        auto acme = catalogProject(QStringLiteral("p1"), QStringLiteral("Acme Corp"), true);
        acme.tasks.push_back({QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("Login page")});
        projects = {acme, catalogProject(QStringLiteral("p2"), QStringLiteral("Beta"))};
        clients = {{QStringLiteral("c1"), QStringLiteral("Globex")}};
        tags = {{QStringLiteral("g1"), QStringLiteral("ux")}};
    }

    void TearDown() override
    {
        quick.reset();
        DesktopHarness::TearDown();
    }

    // A wall-clock time in Berlin, where the stand-in's user lives.
    static Instant at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        return QuorvelTest::at(year, month, day, hour, minute, second);
    }

    // ---- The app and the palette ----

    // Puts the catalog and the workspace's settings on the stand-in and
    // starts the app model and the desktop controller (again, when they run).
    void startApp()
    {
        quick.reset();
        desktop.reset();
        if (model && model->hasAccount())
            runUntil([&] { return model->account()->liveSync().state() != QuorvelKit::LiveSync::State::connecting; },
                     2000);
        model.reset();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), roleName()},
                                               {QStringLiteral("w2"), QStringLiteral("Other")}});
        if (twelveHours) setPreferences(QJsonObject{{QStringLiteral("timeFormat"), QStringLiteral("12h")}});
        putCatalog();
        putSettings();
        // As the desktop harness starts, over a store whose writes the test
        // may refuse.
        model = makeModel(std::nullopt, [faults = storeFaults](const QUrl& server, const QString& user) {
            return std::make_shared<QuorvelKit::LocalStore>(
                QuorvelKit::LocalStore::fileURL(server, user),
                QuorvelKit::LocalStore::Options{.faultHook = OutboxTesting::StoreFaults::hook(faults)});
        });
        startOnline();
        if (::testing::Test::HasFatalFailure()) return;
        // The week before too, as after "Load the Week Before": the tests'
        // entries of last week reach the palette.
        QuorvelTest::waitFor(model->tracker()->loadMore());
        makeDesktop(true);
        ASSERT_TRUE(runUntil([&] { return desktop->ticks() >= 1; }));
        tracker = model->tracker();
        notices = model->notices();
        shownBefore = int(activation->activations.size());
        QObject::connect(model.get(), &Quorvel::AppModel::editingChanged, model.get(), [this] {
            if (model->editing()) opened.push_back(*model->editing());
        });
    }

    // The palette as its controller makes it (its tracker none when
    // `withTracker` is off).
    void makePalette()
    {
        quick = std::make_unique<QuickEntry>();
        quick->setApp(model.get());
        quick->setDesktop(desktop.get());
        quick->setTracker(withTracker ? model->tracker() : nullptr);
        quick->setClose([this] { ++closes; });
    }

    // Takes the palette's tracker away (as when no workspace is open) or
    // hands it back.
    void setWithTracker(bool given)
    {
        withTracker = given;
        if (quick) quick->setTracker(withTracker ? tracker : nullptr);
    }

    // The palette over the app, listing the rows the test gives.
    void open()
    {
        if (!model) startApp();
        if (::testing::Test::HasFatalFailure()) return;
        makePalette();
        quick->setRowsSource([this](QuickEntry&, Tracker&, Instant) {
            built.append(now);
            return std::vector<QuickSection>{QuickSection{QStringLiteral("s"), std::nullopt, rows}};
        });
    }

    // ---- What the stand-in holds ----

    void putCatalog()
    {
        QJsonArray p, c, t;
        for (const auto& project : projects) {
            QJsonObject json = QuorvelStandin::StandinCatalog::project(project.id, project.name);
            const QJsonObject given = recordJson(project);
            for (auto it = given.begin(); it != given.end(); ++it) json.insert(it.key(), it.value());
            p.append(json);
        }
        for (const auto& client : clients) c.append(recordJson(client));
        for (const auto& tag : tags) t.append(recordJson(tag));
        server.catalog().setProjects(workspace, p);
        server.catalog().setClients(workspace, c);
        server.catalog().setTags(workspace, t);
    }

    // The settings given, over the stand-in's usual ones; none leaves the
    // stand-in's as they are.
    void putSettings()
    {
        if (!settings) return;
        QJsonObject json = QuorvelStandin::StandinWorkspace::defaultSettings();
        const QJsonObject given = recordJson(*settings);
        for (auto it = given.begin(); it != given.end(); ++it) json.insert(it.key(), it.value());
        server.workspace().setSettings(workspace, json);
    }

    // The stand-in's entries become `entries` and the running one.
    void putEntries()
    {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        for (TimeEntryResponse e : entries) {
            e.workspaceId = workspace;
            server.timeEntries().put(workspace, recordJson(e));
        }
        if (runningEntry) {
            TimeEntryResponse e = *runningEntry;
            e.workspaceId = workspace;
            e.stop.reset();
            server.timeEntries().put(workspace, recordJson(e));
        }
    }

    // The account's outbox sent every change.
    void settled()
    {
        ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingChanges().empty(); }));
    }

    // The stand-in's copy of an entry.
    std::optional<QJsonObject> serverEntry(const QString& id)
    {
        return server.timeEntries().entry(workspace, id);
    }

    QList<QJsonObject> serverEntries() { return server.timeEntries().entries(workspace); }

    // The tracker fetches what the stand-in holds now.
    void refresh()
    {
        if (!model || !model->tracker()) return;
        QuorvelTest::waitFor(model->tracker()->refresh());
    }

    void setProjects(std::vector<QuorvelAPI::ProjectResponse> list)
    {
        projects = std::move(list);
        putCatalog();
        refresh();
    }
    void setClients(std::vector<QuorvelAPI::ClientResponse> list)
    {
        clients = std::move(list);
        putCatalog();
        refresh();
    }
    void setTags(std::vector<QuorvelAPI::TagResponse> list)
    {
        tags = std::move(list);
        putCatalog();
        refresh();
    }
    void setRules(QuorvelAPI::WorkspaceSettingsResponse given)
    {
        settings = std::move(given);
        putSettings();
        refresh();
    }
    // The entries of the week on the stand-in (the running one stays).
    void setServerEntries(std::vector<TimeEntryResponse> list)
    {
        entries = std::move(list);
        putEntries();
        refresh();
    }
    // The entry runs on the stand-in, in place of any other.
    void run(const TimeEntryResponse& entry)
    {
        runningEntry = entry;
        putEntries();
        refresh();
        ASSERT_TRUE(model->tracker()->running());
        ASSERT_EQ(model->tracker()->running()->id, entry.id);
    }

    // Nothing runs on the stand-in any more.
    void stopRunning()
    {
        runningEntry.reset();
        putEntries();
        refresh();
    }

    // ---- What the app shows ----

    // The summaries of the palette's system notifications, in order.
    QStringList announced() const
    {
        QStringList list;
        for (const auto& request : added(Quorvel::Notifier::name(Quorvel::Notifier::Kind::quickEntry)))
            list.append(request.title);
        return list;
    }
    // How often the app was brought forward for its main window.
    int shownMain() const { return int(activation->activations.size()) - shownBefore; }

    // ---- Rows ----

    static QuickRow row(const QString& id, QuickAction primary = {})
    {
        QuickRow r;
        r.id = id;
        r.title = id;
        r.primary = std::move(primary);
        return r;
    }
    static QuickAction action(std::function<QCoro::Task<void>()> run, bool keepOpen = false)
    {
        return QuickAction{QStringLiteral("Go"), keepOpen, std::move(run)};
    }
    static QuickAction released(PendingAnswer<bool> answer, bool keepOpen = false)
    {
        return action([answer] { return waitOn(answer.wait()); }, keepOpen);
    }
    void setRows(const QStringList& ids)
    {
        rows.clear();
        for (const QString& id : ids) rows.push_back(row(id));
    }
    QString selectedId() const
    {
        const auto r = quick->selectedRow();
        return r ? r->id : QString();
    }
    // A split page over an entry with these parts.
    std::shared_ptr<SplitDraft> openSplit(std::initializer_list<qint64> shares,
                                          const QString& description = QStringLiteral("Fix login"))
    {
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("e1"), now, std::nullopt);
        entry.description = description;
        auto draft = std::make_shared<SplitDraft>(entry, parts(shares));
        quick->push(QuickEntry::SplitPage{draft});
        rows.clear();
        for (std::size_t i = 0; i < draft->parts().size(); ++i) rows.push_back(row(QStringLiteral("part:%1").arg(i)));
        return draft;
    }

    QString roleName() const
    {
        return role == QuorvelAPI::WorkspaceRole::admin ? QStringLiteral("admin") : QStringLiteral("member");
    }

    // What the stand-in is given at the next start.
    std::vector<QuorvelAPI::ProjectResponse> projects;
    std::vector<QuorvelAPI::ClientResponse> clients;
    std::vector<QuorvelAPI::TagResponse> tags;
    std::optional<QuorvelAPI::WorkspaceSettingsResponse> settings;
    std::vector<TimeEntryResponse> entries;
    std::optional<TimeEntryResponse> runningEntry;
    QuorvelAPI::WorkspaceRole role = QuorvelAPI::WorkspaceRole::member;
    bool twelveHours = false;

    std::shared_ptr<OutboxTesting::StoreFaults> storeFaults = std::make_shared<OutboxTesting::StoreFaults>();
    // The app model's, once it started.
    Tracker* tracker = nullptr;
    Quorvel::Notices* notices = nullptr;
    bool withTracker = true;
    std::vector<QuickRow> rows;
    std::unique_ptr<QuickEntry> quick;
    int closes = 0;
    int shownBefore = 0;
    QList<Instant> built;
    // The entry editings the app model was given, in order.
    std::vector<Quorvel::EntryEditing> opened;
};

} // namespace QuickEntryTesting
