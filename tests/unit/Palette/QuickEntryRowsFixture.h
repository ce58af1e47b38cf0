/*
 * Builds a palette over saved data instead of hand-set state. Free functions make catalog records
 * whose ids refer to each other, and open() encodes them into a snapshot, saves it and lets a new
 * tracker restore it. The palette then talks to the fixture through callbacks. Some of these read
 * members that a test may change at any moment, such as `now`, `suggestion` and `storedOffer`;
 * others record what the palette did in `opened`, `announced`, `edited`, `dismissed` and two
 * counters. A test calls open() before it types, acts or asks for rows, since these use the
 * palette and tracker created there.
 */
#pragma once

// The palette's rows over a real tracker: a snapshot of a small workspace
// (an archived project, a done task, a project without client and one whose
// client is missing) stored in an in-memory store and restored, an outbox
// that sends nothing, the palette's model on top, a clock the test sets and
// a split advisor the test answers for.

#include "Kit/Notices/Notices.h"
#include "Palette/QuickEntry.h"
#include "Palette/QuickEntryRows.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"
#include "Workspace/TrackerSnapshot.h"
#include "support/Async.h"
#include "support/TimeEntries.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace QuickEntryRowsTesting {

using Quorvel::QuickAction;
using Quorvel::QuickEntry;
using Quorvel::QuickEntryContext;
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
namespace EntrySentence = QuorvelKit::EntrySentence;

// The task carries its project's id itself, so pass the id of the project whose `tasks` it goes
// into, as catalogProjects() does with "p1".
inline QuorvelAPI::TaskResponse task(const char* id, const char* project, const char* name, bool done = false)
{
    QuorvelAPI::TaskResponse t;
    t.id = QString::fromUtf8(id);
    t.projectId = QString::fromUtf8(project);
    t.name = QString::fromUtf8(name);
    t.isDone = done;
    return t;
}

// Sets neither `tasks` nor `archivedAt`; catalogProjects() adds them where a project needs them. A
// client of std::nullopt means the project has none, which differs from an id that finds no
// client.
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
    // "c1" has to match Globex in catalogClients(), or Acme would become a second project with a
    // missing client.
    auto acme = project("p1", "Acme", QStringLiteral("c1"), true, "#4A90D9");
    acme.tasks = {task("t1", "p1", "Design"), task("t2", "p1", "Legacy", true)};
    auto beta = project("p2", "Beta", std::nullopt, false, "#E5484D");
    auto old = project("p3", "Old", std::nullopt, false, "#30A46C");
    // Seven months before the fixture's `now`, so the project counts as archived at the time the
    // tests run in.
    old.archivedAt = at(2029, 6, 1);
    auto orphan = project("p4", "Orphan", QStringLiteral("c9"), false, "#8E4EC6");
    return {acme, beta, old, orphan};
}

// Initech is archived and Umbrella is active, but catalogProjects() refers to neither. "c9" must
// stay out of this list, because Orphan depends on it being missing.
inline std::vector<QuorvelAPI::ClientResponse> catalogClients()
{
    QuorvelAPI::ClientResponse globex{QStringLiteral("c1"), QStringLiteral("Globex")};
    QuorvelAPI::ClientResponse initech{QStringLiteral("c2"), QStringLiteral("Initech")};
    initech.archivedAt = at(2029, 6, 1);
    QuorvelAPI::ClientResponse umbrella{QStringLiteral("c3"), QStringLiteral("Umbrella")};
    return {globex, initech, umbrella};
}

// The names are neither in alphabetical order nor in one letter case, so stored order and sorted
// order differ, and so do searches that respect or ignore case.
inline std::vector<QuorvelAPI::TagResponse> catalogTags()
{
    return {{QStringLiteral("g1"), QStringLiteral("ux")},
            {QStringLiteral("g2"), QStringLiteral("backend")},
            {QStringLiteral("g3"), QStringLiteral("Accessibility")}};
}

// Fields not set here keep the record's own defaults. Pass std::nullopt to open() instead for a
// snapshot without settings.
inline QuorvelAPI::WorkspaceSettingsResponse openSettings()
{
    QuorvelAPI::WorkspaceSettingsResponse s;
    s.name = QStringLiteral("Work");
    s.currency = QStringLiteral("EUR");
    return s;
}

// Checks the condition before the deadline, so one that already holds succeeds even with a timeout
// of 0, and one that comes true in the last round still counts. Returns false once the time is up.
inline bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Queued signals and timers of this thread are delivered here; merely sleeping between
        // checks would leave the awaited work standing still.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Keeps order and duplicates, as do titles() and sectionIds(), so comparing with an expected list
// also checks sequence and count.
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

// Returns the first match, or nullptr if there is none. The pointer leads into the vector passed
// in, so that vector must outlive it and stay unchanged; never pass a temporary.
inline const QuickSection* sectionOf(const std::vector<QuickSection>& sections, const QString& id)
{
    for (const QuickSection& section : sections)
        if (section.id == id) return &section;
    return nullptr;
}

class QuickEntryRowsFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Users go before what they use: the palette reaches the tracker through its context, and
        // the tracker holds a plain pointer to the outbox.
        quick.reset();
        tracker.reset();
        outbox.reset();
    }

    // Stores a snapshot of this week with these entries and opens the
    // tracker and the palette over it.
    void open(std::vector<TimeEntryResponse> entries = {}, std::optional<TimeEntryResponse> running = std::nullopt,
              std::optional<QuorvelAPI::WorkspaceSettingsResponse> settings = openSettings(),
              UserTime time = QuorvelTest::userTime())
    {
        // A test may call open() again. The old palette and tracker have to go before the outbox
        // is replaced below, since the tracker points to it without owning it.
        quick.reset();
        tracker.reset();
        Tracker::Snapshot snapshot;
        // Worked out from `now` as it stands at this call, so set another date before open(). It
        // also has to come before `time` is moved into the tracker.
        snapshot.weekStart = time.startOfDay(time.startOfWeek(now));
        snapshot.entries = std::move(entries);
        snapshot.running = std::move(running);
        snapshot.settings = std::move(settings);
        snapshot.projects = catalogProjects();
        snapshot.clients = catalogClients();
        snapshot.tags = catalogTags();
        // The save is awaited and uses the same workspace id as the tracker below; otherwise the
        // restore would find nothing under its key.
        QuorvelTest::waitFor(store->saveDocumentData(snapshot.encoded(), Tracker::Snapshot::documentKey(workspace)));
        outbox = QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store));
        tracker = std::make_unique<Tracker>(nullptr, outbox.get(), store,
                                            QuorvelAPI::WorkspaceSummary{workspace, QStringLiteral("o1"),
                                                                         QStringLiteral("Work"), role},
                                            std::move(time));
        // Reads `now` at each call, so moving it later moves the tracker's time as well. Set
        // before the restore, so that the restore too runs on the test's time.
        tracker->setClock([this] { return now; });
        QuorvelTest::waitFor(tracker->restoreSnapshot());

        QuickEntryContext c;
        // Looks the tracker up at each call instead of keeping a pointer to it.
        c.tracker = [this]() -> Tracker* { return tracker.get(); };
        c.me = [] { return std::optional<QuorvelAPI::MeResponse>(); };
        c.workspaceId = [this] { return std::optional(workspace); };
        c.defaults = defaults;
        c.notices = &notices;
        c.openEditor = [this](Quorvel::EntryEditing editing) { opened.push_back(std::move(editing)); };
        c.announce = [this](const QString& summary) { announced.append(summary); };
        c.showMainWindow = [this] { ++shownMain; };
        c.editSplitOffer = [this](const SplitOffer& offer) { edited.append(offer.entry.id); };
        // Gives the same text for whatever offer comes in, so expected summaries don't depend on
        // the offer's parts.
        c.splitSummary = [](const SplitOffer&, const QuorvelKit::Catalog&, const UserTime&) {
            return QStringLiteral("Acme until 15:00, then Beta");
        };
        // Ignores the entry, time, projects and instant it is given and answers with whatever the
        // test put in `suggestion`, or with none.
        c.splitSuggestion = [this](const TimeEntryResponse&, const UserTime&,
                                   const std::vector<QuorvelAPI::ProjectResponse>&, Instant) { return suggestion; };
        c.splitOffer = [this] { return storedOffer; };
        // Joins both ids into one string, so dismissing "e1" in the default workspace is recorded
        // as "e1|w1".
        c.dismissSuggestion = [this](const QString& id, const QString& ws) { dismissed.append(id + u'|' + ws); };
        c.clock = [this] { return now; };
        quick = std::make_unique<QuickEntry>(std::move(c));
        quick->setClose([this] { ++closes; });
    }

    // Made anew at each call from the present palette, tracker and `now`. It is given plain
    // pointers, so don't keep it across another open().
    QuickEntryRows rows() const { return QuickEntryRows{quick.get(), tracker.get(), now}; }
    std::vector<QuickSection> sections() const { return rows().sections(); }
    // Stores the list in `listed` because the returned pointer leads into it. The next call
    // replaces that list, so finish with one section before asking for another.
    const QuickSection* section(const QString& id)
    {
        listed = sections();
        return sectionOf(listed, id);
    }
    // Returns a copy, which outlives the temporary list searched here. If an id occurs in several
    // sections, the first one in display order wins.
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
        // The spy has to listen before run(), or an action that ends at once would go unseen and
        // the wait would time out. A failed assertion leaves this method but not the calling test.
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(row, action);
        ASSERT_TRUE(runUntil([&] { return ended.count() >= 1; }));
    }
    void act(const QuickRow& row) { act(row, row.primary); }

    // Types into the field with the caret at the end.
    void type(const QString& text)
    {
        quick->setQuery(text);
        // Counted in UTF-16 units as QString does: 5 for "fix 5", but 2 for a single emoji.
        quick->setCaret(int(text.size()));
    }

    // Without a description the entry keeps the fixed "Work on " and its id.
    TimeEntryResponse entry(const QString& id, Instant start, std::optional<Instant> stop,
                            std::optional<QString> description = std::nullopt,
                            std::optional<QString> projectId = std::nullopt)
    {
        TimeEntryResponse e = QuorvelTest::timeEntry(id, start, stop);
        if (description) e.description = *description;
        // Set even when absent, so the entry has no project unless the test names one.
        e.projectId = std::move(projectId);
        return e;
    }

    // Monday 7 January 2030, 16:44:10 in Berlin.
    Instant now = at(2030, 1, 7, 16, 44, 10);
    QString workspace = QStringLiteral("w1");
    QuorvelAPI::WorkspaceRole role = QuorvelAPI::WorkspaceRole::member;
    // Belongs to one test, because gtest creates a new fixture object for each, but survives
    // repeated calls of open() within it.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox;
    std::unique_ptr<Tracker> tracker;
    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    Quorvel::Notices notices;
    std::unique_ptr<QuickEntry> quick;
    std::optional<SplitSuggestion> suggestion;
    std::optional<SplitOffer> storedOffer;
    // Backs the pointer that section() returns.
    std::vector<QuickSection> listed;
    std::vector<Quorvel::EntryEditing> opened;
    QStringList announced;
    QStringList edited;
    QStringList dismissed;
    int shownMain = 0;
    int closes = 0;
};

} // namespace QuickEntryRowsTesting
