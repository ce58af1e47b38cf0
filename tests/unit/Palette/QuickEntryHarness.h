/*
 * Gives tests a fixture and coroutine helpers for driving the palette's model step by step. SetUp
 * fills a tracker; a test then sets fields such as now, workspace or rows and calls open, which
 * builds the model, and quick is null until then. The callbacks handed to the model read those
 * fields when they are called, so changes made after open count too. What the model calls in
 * return is kept in counters and lists for the test to compare, and runUntil processes events
 * while asynchronous work goes on.
 */
#pragma once

// The palette's model over a tracker with no server (its catalog and running
// entry set directly), user defaults and notices in memory, a clock the test
// moves, and rows the test gives. Actions can wait until the test releases
// them.

#include "Kit/Notices/Notices.h"
#include "Palette/QuickEntry.h"
#include "Palette/SplitDraft.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/PendingAnswer.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace QuickEntryTesting {

using Quorvel::QuickAction;
using Quorvel::QuickEntry;
using Quorvel::QuickEntryContext;
using Quorvel::QuickRow;
using Quorvel::QuickSection;
using Quorvel::SplitDraft;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::SplitPart;
using QuorvelKit::Tracker;
using QuorvelTest::PendingAnswer;
namespace EntrySentence = QuorvelKit::EntrySentence;

// Processes events until the condition holds, and gives false when the time is up first. The
// condition is tested before the deadline, so it is asked at least once, even with a timeout of 0,
// and a result that arrives with the last events still counts.
inline bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Ends when the test answers; fails without a description for false.
inline QCoro::Task<void> waitOn(QCoro::Task<bool> answer)
{
    const bool succeeded = co_await std::move(answer);
    if (!succeeded) throw std::runtime_error("");
}

// The co_return is not reached but makes this function a coroutine. Without it the exception would
// leave the call itself instead of being kept in the task and thrown where the task is awaited.
inline QCoro::Task<void> failWith(QString description)
{
    throw std::runtime_error(description.toStdString());
    co_return;
}

inline QCoro::Task<void> nothing() { co_return; }

// Project ids count from p1, so the first two parts point at the projects that SetUp puts in the
// catalog; a third part gets p3, which has no project there.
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

// Keeps the order of the parts, so a test can compare the result with a plain list of numbers.
inline std::vector<qint64> percents(const std::vector<SplitPart>& list)
{
    std::vector<qint64> found;
    for (const auto& p : list) found.push_back(p.percent);
    return found;
}

class QuickEntryHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker = std::make_unique<Tracker>(nullptr, nullptr, nullptr,
                                            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"),
                                                                         QStringLiteral("Work"),
                                                                         QuorvelAPI::WorkspaceRole::member},
                                            QuorvelTest::userTime());
        // Reads now at each call, so assigning a new value to the field moves the tracker's clock.
        tracker->setClock([this] { return now; });
        QuorvelAPI::ProjectResponse acme;
        acme.id = QStringLiteral("p1");
        acme.name = QStringLiteral("Acme Corp");
        acme.isBillable = true;
        acme.tasks.push_back({QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("Login page")});
        QuorvelAPI::ProjectResponse beta;
        beta.id = QStringLiteral("p2");
        beta.name = QStringLiteral("Beta");
        tracker->catalog().setProjects({acme, beta});
        tracker->catalog().setClients({{QStringLiteral("c1"), QStringLiteral("Globex")}});
        tracker->catalog().setTags({{QStringLiteral("g1"), QStringLiteral("ux")}});
    }

    // Callbacks capture the fixture and look at its fields when called. Setting withTracker to
    // false makes the tracker vanish for the model, and clearing workspace does the same for the
    // workspace id, without building a new context.
    QuickEntryContext context()
    {
        QuickEntryContext c;
        c.tracker = [this]() -> Tracker* { return withTracker ? tracker.get() : nullptr; };
        c.me = [] { return std::optional<QuorvelAPI::MeResponse>(); };
        c.workspaceId = [this] { return workspace; };
        c.defaults = defaults;
        // A plain pointer to a member, so the fixture must outlive the model that gets this
        // context.
        c.notices = &notices;
        c.openEditor = [this](Quorvel::EntryEditing editing) { opened.push_back(std::move(editing)); };
        c.announce = [this](const QString& summary) { announced.append(summary); };
        c.showMainWindow = [this] { ++shownMain; };
        c.editSplitOffer = [this](const Quorvel::SplitOffer& offer) { edited.append(offer.entry.id); };
        c.clearOffers = [this](const QString& id) { cleared.append(id); };
        c.clock = [this] { return now; };
        return c;
    }

    // Calling it again replaces the model, while defaults, counters and recorded lists stay as
    // they were, so a test can look at what a second palette finds.
    void open()
    {
        quick = std::make_unique<QuickEntry>(context());
        quick->setClose([this] { ++closes; });
        quick->setRowsSource([this](QuickEntry&, Tracker&, Instant) {
            // One instant is noted per call, so built shows both how often rows were asked for and
            // at what time on the test's clock. The section gets a copy of rows, so a later change
            // shows at the next call.
            built.append(now);
            return std::vector<QuickSection>{QuickSection{QStringLiteral("s"), std::nullopt, rows}};
        });
    }

    // The title is the id, so a test can use one string to filter rows and to name the one it
    // expects.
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
    // The action starts waiting when it is run, not when the row is made. Answering true ends it
    // normally, and false makes it fail through waitOn.
    static QuickAction released(PendingAnswer<bool> answer, bool keepOpen = false)
    {
        return action([answer] { return waitOn(answer.wait()); }, keepOpen);
    }
    // Replaces the list with rows that have no action set; a row that should do something needs
    // row with a primary action.
    void setRows(const QStringList& ids)
    {
        rows.clear();
        for (const QString& id : ids) rows.push_back(row(id));
    }
    // An empty string means that no row is selected, so tests can compare without unpacking an
    // optional.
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
        // The page and the caller share this draft, so a test can change or read the parts that
        // the page shows. open must have been called before, because push goes through quick.
        auto draft = std::make_shared<SplitDraft>(entry, parts(shares));
        quick->push(QuickEntry::SplitPage{draft});
        rows.clear();
        // The ids follow the parts the draft holds, counted from 0: two shares kept as two parts
        // give part:0 and part:1. The fixture's earlier rows are gone after this.
        for (std::size_t i = 0; i < draft->parts().size(); ++i) rows.push_back(row(QStringLiteral("part:%1").arg(i)));
        return draft;
    }
    // Sets the running entry directly through the probe, so no request has to be answered first.
    void run(const TimeEntryResponse& entry) { QuorvelTest::probe(*tracker).setServerRunning(entry); }

    Instant now = QuorvelTest::at(2030, 1, 7, 10, 0);
    std::unique_ptr<Tracker> tracker;
    bool withTracker = true;
    std::optional<QString> workspace = QStringLiteral("w1");
    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    Quorvel::Notices notices;
    std::vector<QuickRow> rows;
    // Declared after tracker, notices and rows, so it is destroyed before them and the pointers
    // and callbacks that lead there stay valid while the model is taken down.
    std::unique_ptr<QuickEntry> quick;
    int closes = 0;
    int shownMain = 0;
    QList<Instant> built;
    std::vector<Quorvel::EntryEditing> opened;
    QStringList announced;
    QStringList edited;
    QStringList cleared;
};

} // namespace QuickEntryTesting
