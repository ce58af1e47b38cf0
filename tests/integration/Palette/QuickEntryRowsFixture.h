#pragma once

// The palette's rows over the app's tracker: a small workspace on the
// stand-in (an archived project, a done task, a project without client and
// one whose client is missing, an archived client), the palette made over the
// app model and the desktop controller, a clock the test sets, the desktop's
// own split advisor and the desktop harness's applier, which the test
// answers for.

#include "integration/Palette/QuickEntryHarness.h"

#include "Palette/QuickEntryRows.h"
#include "Records/TaskResponse.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Time/UserTime.h"

#include <QSignalSpy>

namespace QuickEntryRowsTesting {

using Quorvel::QuickAction;
using Quorvel::QuickEntry;
using Quorvel::QuickEntryRows;
using Quorvel::QuickRow;
using Quorvel::QuickSection;
using Quorvel::SplitOffer;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::SplitPart;
using QuorvelKit::SplitSuggestion;
using QuorvelKit::Tracker;
using QuorvelKit::UserTime;
using QuorvelTest::at;
using QuickEntryTesting::ids;
using QuickEntryTesting::runUntil;
using QuickEntryTesting::sectionIds;
using QuickEntryTesting::sectionOf;
using QuickEntryTesting::titles;
namespace EntrySentence = QuorvelKit::EntrySentence;

inline QuorvelAPI::TaskResponse task(const char* id, const char* project, const char* name, bool done = false)
{
    QuorvelAPI::TaskResponse t;
    t.id = QString::fromUtf8(id);
    t.projectId = QString::fromUtf8(project);
    t.name = QString::fromUtf8(name);
    t.isDone = done;
    return t;
}

inline QuorvelAPI::ProjectResponse project(const char* id, const char* name, std::optional<QString> client,
                                           bool billable, const char* color)
{
    QuorvelAPI::ProjectResponse p;
    p.id = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.clientId = std::move(client);
    p.isBillable = billable;
    p.color = QString::fromUtf8(color);
    return p;
}

// Acme (client Globex, billable) with an open and a done task; Beta without
// a client; Old, archived; Orphan, whose client the catalog does not hold.
inline std::vector<QuorvelAPI::ProjectResponse> catalogProjects()
{
    auto acme = project("p1", "Acme", QStringLiteral("c1"), true, "#4A90D9");
    acme.tasks = {task("t1", "p1", "Design"), task("t2", "p1", "Legacy", true)};
    auto beta = project("p2", "Beta", std::nullopt, false, "#E5484D");
    auto old = project("p3", "Old", std::nullopt, false, "#30A46C");
    old.archivedAt = QuorvelTest::at(2029, 6, 1);
    auto orphan = project("p4", "Orphan", QStringLiteral("c9"), false, "#8E4EC6");
    return {acme, beta, old, orphan};
}

inline std::vector<QuorvelAPI::ClientResponse> catalogClients()
{
    QuorvelAPI::ClientResponse globex{QStringLiteral("c1"), QStringLiteral("Globex")};
    QuorvelAPI::ClientResponse initech{QStringLiteral("c2"), QStringLiteral("Initech")};
    initech.archivedAt = QuorvelTest::at(2029, 6, 1);
    QuorvelAPI::ClientResponse umbrella{QStringLiteral("c3"), QStringLiteral("Umbrella")};
    return {globex, initech, umbrella};
}

inline std::vector<QuorvelAPI::TagResponse> catalogTags()
{
    return {{QStringLiteral("g1"), QStringLiteral("ux")},
            {QStringLiteral("g2"), QStringLiteral("backend")},
            {QStringLiteral("g3"), QStringLiteral("Accessibility")}};
}

inline QuorvelAPI::WorkspaceSettingsResponse openSettings()
{
    QuorvelAPI::WorkspaceSettingsResponse s;
    s.name = QStringLiteral("Work");
    s.currency = QStringLiteral("EUR");
    return s;
}

// The split applier's text for a change (the desktop harness's applier).
inline const QString appliedSummary = QStringLiteral("Acme until 10:30, then Beta");

class QuickEntryRowsFixture : public QuickEntryTesting::QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        // Monday 7 January 2030, 16:44:10 in Berlin.
        now = at(2030, 1, 7, 16, 44, 10);
        projects = catalogProjects();
        clients = catalogClients();
        tags = catalogTags();
    }

    // Puts this week's entries, the running one and the settings on the
    // stand-in and starts the app and the palette over them; a 12-hour
    // clock when `hour12`.
    void open(std::vector<TimeEntryResponse> given = {}, std::optional<TimeEntryResponse> running = std::nullopt,
              std::optional<QuorvelAPI::WorkspaceSettingsResponse> rules = openSettings(), bool hour12 = false)
    {
        entries = std::move(given);
        runningEntry = std::move(running);
        settings = std::move(rules);
        // A running app only fetches what changed; the clock's format and the
        // user's role come with a new start.
        if (model && twelveHours == hour12 && startedRole == role) {
            putCatalog();
            putSettings();
            putEntries();
            refresh();
        } else {
            twelveHours = hour12;
            startedRole = role;
            putEntries();
            startApp();
            if (::testing::Test::HasFatalFailure()) return;
        }
        makePalette();
        // The desktop's stored offer.
        desktop->splits()->setOffer(storedOffer);
    }

    QuickEntryRows rows() const { return QuickEntryRows{quick.get(), tracker, now}; }
    std::vector<QuickSection> sections() const { return rows().sections(); }
    const QuickSection* section(const QString& id)
    {
        listed = sections();
        return sectionOf(listed, id);
    }
    std::optional<QuickRow> rowWithId(const QString& id)
    {
        for (const QuickSection& s : sections())
            for (const QuickRow& row : s.rows)
                if (row.id == id) return row;
        return std::nullopt;
    }

    // Runs the action as the palette does and waits for its outcome.
    void act(const QuickRow& row, const QuickAction& action)
    {
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(row, action);
        ASSERT_TRUE(runUntil([&] { return ended.count() >= 1; }));
    }
    void act(const QuickRow& row) { act(row, row.primary); }

    // Types into the field with the caret at the end.
    void type(const QString& text)
    {
        quick->setQuery(text);
        quick->setCaret(int(text.size()));
    }

    // Without a description the entry keeps the fixed "Work on " and its id.
    TimeEntryResponse entry(const QString& id, Instant start, std::optional<Instant> stop,
                            std::optional<QString> description = std::nullopt,
                            std::optional<QString> projectId = std::nullopt)
    {
        TimeEntryResponse e = QuorvelTest::timeEntry(id, start, stop);
        e.workspaceId = workspace;
        if (description) e.description = *description;
        e.projectId = std::move(projectId);
        return e;
    }

    // The entries the desktop's split advisor dismissed, as "entry|workspace".
    QStringList dismissed() const
    {
        QStringList list;
        for (const QString& id : desktop->splits()->dismissed()) list.append(id + u'|' + workspace);
        return list;
    }

    std::optional<SplitOffer> storedOffer;
    QuorvelAPI::WorkspaceRole startedRole = QuorvelAPI::WorkspaceRole::member;
    std::vector<QuickSection> listed;
};

} // namespace QuickEntryRowsTesting
