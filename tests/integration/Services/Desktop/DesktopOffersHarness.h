#pragma once

// The desktop controller with two projects (Acme p1, Beta p2) on the
// stand-in, the split advisor enabled, and helpers that make offers of the
// tracker's entries and record every in-app notice shown.

#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopHarness.h"

#include "Activity/ActivityRepository.h"

#include "Entries/SplitPart.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "standin/StandinCatalog.h"

#include <cmath>

namespace DesktopTesting {

using Quorvel::ChangeOffer;
using Quorvel::DriftOffer;
using Quorvel::ReviewItem;
using Quorvel::SavedChange;
using Quorvel::SplitOffer;
using QuorvelKit::SplitSuggestion;

// One in-app notice as it was shown.
struct ShownNotice {
    QString text;
    bool error = false;
    bool undo = false;
};

class DesktopOffersHarness : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        server.catalog().setProjects(workspace,
                                     QJsonArray{QuorvelStandin::StandinCatalog::project(QStringLiteral("p1"), QStringLiteral("Acme")),
                                                QuorvelStandin::StandinCatalog::project(QStringLiteral("p2"), QStringLiteral("Beta"))});
    }

    // Starts the app model and the controller with the advisor enabled
    // (reading the harness's log folder unless the test gave one).
    void startOffers(bool live = true)
    {
        if (!agentLogs) readAgentLogs();
        start(live);
        // The start's look at the agents' logs, when one is due, ends before
        // the test counts the controller's tasks.
        if (live && splitAdvisor && settings.agentActivityInUse() && (running() || settings.remindToTrack())
            && !agentLogsGate && !agentLogsFailure)
            runUntil([&] { return splitAdvisor->isKept(model->tracker()->time().dayKey(now)); });
        QObject::connect(model->notices(), &Quorvel::Notices::currentChanged, model.get(), [this] {
            const auto& current = model->notices()->current();
            if (current) shown.push_back({current->text(), current->isError(), current->hasAction()});
        });
    }

    // An entry on the stand-in; split between Acme and Beta when `split`.
    void seedEntry(const QString& id, const QString& description, Instant start, std::optional<Instant> stop,
                   std::optional<QString> project, bool split = false)
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("start"), isoText(start)}};
        QJsonArray shares;
        if (split)
            for (const char* p : {"p1", "p2"})
                shares.append(QJsonObject{{QStringLiteral("projectId"), QString::fromLatin1(p)},
                                          {QStringLiteral("isBillable"), false},
                                          {QStringLiteral("percent"), 50}});
        e.insert(QStringLiteral("shares"), shares);
        if (project) e.insert(QStringLiteral("projectId"), *project);
        if (stop) e.insert(QStringLiteral("stop"), isoText(*stop));
        server.timeEntries().put(workspace, e);
    }

    std::optional<TimeEntryResponse> entry(const QString& id) const { return model->tracker()->entry(id); }

    // A split offer of the entry; with `switchAt` its work switched from
    // Acme to `to` there (two stretches).
    static SplitOffer splitOffer(const TimeEntryResponse& entry, std::optional<Instant> switchAt = std::nullopt,
                                 const QString& to = QStringLiteral("p2"))
    {
        SplitSuggestion suggestion;
        const Instant end = entry.stop.value_or(*entry.start.addingSeconds(8 * 3600));
        suggestion.range = {entry.start, end};
        for (const QString& p : {QStringLiteral("p1"), to}) {
            SplitSuggestion::Part part;
            part.target = SplitSuggestion::Target::project(p);
            part.percent = 50;
            suggestion.parts.push_back(part);
        }
        if (switchAt)
            suggestion.stretches = std::vector<SplitSuggestion::Stretch>{
                {SplitSuggestion::Target::project(QStringLiteral("p1")), {entry.start, *switchAt}},
                {SplitSuggestion::Target::project(to), {*switchAt, end}}};
        return SplitOffer{entry, suggestion};
    }

    // A drift of the split entry: Acme has been quiet since `at`.
    static DriftOffer quietDrift(const TimeEntryResponse& entry, Instant at)
    {
        return DriftOffer{entry, QuorvelKit::SplitDrift::Drift::quiet({QStringLiteral("p1")}, at),
                          Quorvel::SplitAdvisor::partsKey(QuorvelKit::splitParts(entry))};
    }

    // Waits for the next task of the controller's offers to end.
    bool waitForTask(int count = 1)
    {
        return runUntil([&] { return tasks >= count; });
    }

    void countTasks()
    {
        QObject::connect(desktop.get(), &Desktop::taskFinished, desktop.get(), [this] { ++tasks; });
    }

    // The advisor holds the statement the drift is of, as a tick records it
    // for a running split entry.
    void state(const DriftOffer& drift)
    {
        desktop->splits()->recordStatement(drift.entry.id, Quorvel::SplitAdvisor::Statement{drift.statement, drift.entry.start});
    }
    // The entry's statement was answered.
    bool answered(const QString& entryId) const
    {
        const auto& statements = desktop->splits()->statements();
        const auto found = statements.find(entryId);
        return found != statements.end() && found->second.answered;
    }

    bool noticeShown(const QString& text) const
    {
        for (const ShownNotice& notice : shown)
            if (notice.text == text) return true;
        return false;
    }
    QString lastNotice() const { return shown.empty() ? QString() : shown.back().text; }

    // The server's copy of an entry, or an empty object.
    QJsonObject serverEntry(const QString& id)
    {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (e.value(QStringLiteral("id")).toString() == id) return e;
        return {};
    }

    // ---- Agent work, as the agents' logs tell it ----

    // The desktop's own advisor reads the agents' logs in `logFolders`, with
    // agent activity in use; before start().
    void readAgentLogs()
    {
        logFolders = std::make_unique<AgentLogFolders>();
        agentLogs = logFolders->logs();
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
    }
    // Links the checkouts, web to Acme and api to Beta; after start().
    void linkCheckouts()
    {
        splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(logFolders->web, QStringLiteral("web"),
                                                                     QStringLiteral("https://example.com/acme/web.git"),
                                                                     true),
                                     QStringLiteral("p1"));
        splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(logFolders->api, AgentLogFolders::apiName,
                                                                     QStringLiteral("https://example.com/acme/api.git"),
                                                                     true),
                                     QStringLiteral("p2"));
    }
    // The agents worked in web (Acme) from `from`, then in api (Beta) from
    // `switchAt` until `to`: an entry over that time is suggested Acme until
    // about `switchAt`, then Beta.
    void agentsSwitched(Instant from, Instant switchAt, Instant to)
    {
        logFolders->work(logFolders->web, *from.addingSeconds(120), *switchAt.addingSeconds(-120));
        logFolders->work(logFolders->api, switchAt, *to.addingSeconds(-60));
    }
    // The agents worked in web (Acme), then api (Beta), then web again, a
    // third of the time from `from` to `to` each: an entry over that time is
    // suggested a split into shares, not into stretches of time.
    void agentsAlternated(Instant from, Instant to)
    {
        const double third = to.secondsSince(from) / 3;
        agentsSwitched(from, *from.addingSeconds(third), *from.addingSeconds(2 * third));
        logFolders->work(logFolders->web, *from.addingSeconds(2 * third), *to.addingSeconds(-60));
    }
    // The agents worked in web (Acme) and api (Beta) from `from`; in web
    // until `quietAt`, in api until `to`: a split of the two running since
    // `from` has Acme quiet since about `quietAt`.
    void agentsLeftAcme(Instant from, Instant quietAt, Instant to)
    {
        // Lines come every two minutes and hold the attention until the
        // next: web's last is a minute before `quietAt`, and api has one at it.
        const double span = quietAt.secondsSince(from);
        const Instant webFrom = *from.addingSeconds(60 + std::fmod(span - 120, 120));
        logFolders->work(logFolders->web, webFrom, *quietAt.addingSeconds(-60));
        logFolders->work(logFolders->api, *from.addingSeconds(std::fmod(span, 120)), to);
    }
    // The advisor read the logs of the days (the harness's today when none)
    // as the controller's refresh does; false when it kept none of them.
    bool logsRead(std::vector<QuorvelKit::DayKey> days = {})
    {
        if (days.empty()) days.push_back(model->tracker()->time().dayKey(now));
        QuorvelTest::waitFor(splitAdvisor->refresh(days, model->tracker()));
        return runUntil([&] {
            return std::all_of(days.begin(), days.end(), [&](const QuorvelKit::DayKey& day) {
                return splitAdvisor->isKept(day);
            });
        });
    }

    std::unique_ptr<AgentLogFolders> logFolders;
    std::vector<ShownNotice> shown;
    int tasks = 0;
};

} // namespace DesktopTesting
