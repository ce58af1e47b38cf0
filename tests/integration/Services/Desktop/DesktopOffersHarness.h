#pragma once

// The desktop controller with two projects (Acme p1, Beta p2) on the
// stand-in, the split advisor enabled, and helpers that make offers of the
// tracker's entries and record every in-app notice shown.

#include "integration/Services/Desktop/DesktopHarness.h"

#include "Entries/SplitPart.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "standin/StandinCatalog.h"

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

    // Starts the app model and the controller with the advisor enabled.
    void startOffers(bool live = true)
    {
        start(live);
        if (advisor) advisor->enabled = true;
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

    std::vector<ShownNotice> shown;
    int tasks = 0;
};

} // namespace DesktopTesting
