// The card of one proposal over a tracker's entries and catalog: its title,
// project line, change lines, times and buttons.
#include "AgentProposals/ProposalRowModel.h"

#include "Proposals/AgentProposal.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelAPI::ClientResponse;
using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TaskResponse;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSummary;
using QuorvelTest::at;
using Issue = AgentProposals::Issue;
namespace ProposalRow = Quorvel::ProposalRowModel;

namespace {

// Serves both as the tracker's clock and as the now passed to make, so the two can't disagree
// about when an entry without times starts.
const Instant cardNow = at(2030, 1, 7, 12, 0);
const Instant cardNine = at(2030, 1, 7, 9, 0);

ProjectResponse cardProject(const char* id, const char* name, const char* color, std::vector<TaskResponse> tasks = {},
                            std::optional<QString> clientId = std::nullopt)
{
    ProjectResponse p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(name);
    p.color = QString::fromLatin1(color);
    p.tasks = std::move(tasks);
    p.clientId = std::move(clientId);
    return p;
}

// A null project id makes a part without a project. An omitted description stays nullopt, which
// the card treats differently from an empty one.
SplitPart cardPart(const char* projectId, qint64 percent, std::optional<QString> description = std::nullopt)
{
    return SplitPart{.projectId = projectId ? std::optional(QString::fromLatin1(projectId)) : std::nullopt,
                     .percent = percent,
                     .description = std::move(description)};
}

// Sets up a tracker with two projects and two entries over an in-memory store, then turns
// proposals into rows through row. A test that needs another clock calls openTracker again.
class ProposalRowModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // waitFor must deliver the outbox before openTracker runs, which passes its raw pointer on
        // to the tracker.
        outbox = QuorvelTest::waitFor(Outbox::init(nullptr, store));
        openTracker(QuorvelTest::userTime());
    }

    // Fills the catalog and entries here rather than in SetUp because they belong to the tracker:
    // a second call, as in the test of the user's clock, replaces it, and the new one needs them
    // again.
    void openTracker(UserTime time)
    {
        tracker = std::make_unique<Tracker>(nullptr, outbox.get(), store,
                                            WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"),
                                                             QStringLiteral("Work"), WorkspaceRole::member},
                                            std::move(time));
        tracker->setClock([] { return cardNow; });
        TaskResponse task;
        task.id = QStringLiteral("t1");
        task.projectId = QStringLiteral("pa");
        task.name = QStringLiteral("Review");
        ClientResponse client;
        client.id = QStringLiteral("c1");
        client.name = QStringLiteral("Acme");
        tracker->catalog().setClients({client});
        // Website has the client and the task, Backend neither. The ids must match those set
        // above, as the card finds the client's name through c1.
        tracker->catalog().setProjects({cardProject("pa", "Website", "#4A90D9", {task}, QStringLiteral("c1")),
                                        cardProject("pb", "Backend", "#D94A4A")});
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
        TimeEntryResponse e = QuorvelTest::timeEntry(QStringLiteral("e1"), cardNine, at(2030, 1, 7, 10, 0));
        e.description = QStringLiteral("Review");
        e.projectId = QStringLiteral("pa");
        // Running, with an empty description and no project: the old side for the lines that read
        // "now" and "No description".
        TimeEntryResponse running = QuorvelTest::timeEntry(QStringLiteral("e2"), cardNine, std::nullopt);
        running.description = QString();
        // e1 has to stay first, since ChangeLines edits index 0 as e1.
        QuorvelTest::probe(*tracker).setServerEntries({e, running});
    }

    static AgentProposal newEntry(AgentProposal::Fields fields)
    {
        return AgentProposal{.id = QStringLiteral("p1"), .workspaceId = QStringLiteral("w1"), .fields = std::move(fields),
                             .reason = QStringLiteral("From the session")};
    }
    // The entry id alone turns a new entry into a change. It needn't name a held entry, which the
    // test of a missing entry uses.
    static AgentProposal change(const char* entryId, AgentProposal::Fields fields)
    {
        AgentProposal p = newEntry(std::move(fields));
        p.entryId = QString::fromLatin1(entryId);
        return p;
    }
    // Issues and busy are handed in, not worked out from the proposal, so a test can pair a plain
    // proposal with a blocking issue.
    ProposalRow::Row row(const AgentProposal& p, std::vector<Issue> issues = {}, bool busy = false)
    {
        return ProposalRow::make(*tracker, p, issues, busy, cardNow);
    }

    std::shared_ptr<LocalStore> store{LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<Outbox> outbox;
    // Declared after the outbox, whose raw pointer it was built with, so that it is destroyed
    // first.
    std::unique_ptr<Tracker> tracker;
};

TEST_F(ProposalRowModelTest, ANewEntryWithoutIssues)
{
    const ProposalRow::Row r = row(newEntry({.start = at(2030, 1, 7, 9, 40), .stop = at(2030, 1, 7, 11, 5),
                                             .description = QStringLiteral("Fix login"),
                                             .work = AgentProposal::Work{.projectId = QStringLiteral("pa"),
                                                                         .taskId = QStringLiteral("t1")}}));
    EXPECT_FALSE(r.isChange);
    EXPECT_TRUE(r.changes.empty());
    EXPECT_EQ(r.title, QStringLiteral("Fix login"));
    EXPECT_EQ(r.projectLine, ProposalRow::ProjectLine::project);
    EXPECT_EQ(r.projectName, QStringLiteral("Website"));
    EXPECT_EQ(r.taskName, QStringLiteral("Review"));
    EXPECT_EQ(r.clientName, QStringLiteral("Acme"));
    EXPECT_EQ(r.accentColor, QStringLiteral("#4A90D9"));
    // The card's range has spaces around its dash; the Time change line further down has none.
    EXPECT_EQ(r.rangeText, QStringLiteral("09:40 – 11:05"));
    // 09:40 to 11:05 is 85 minutes, shown with seconds in the format of the fixture's first
    // tracker.
    EXPECT_EQ(r.durationText, QStringLiteral("1:25:00"));
    EXPECT_EQ(r.takeTitle, QStringLiteral("Add"));
    EXPECT_TRUE(r.takeEnabled);
    EXPECT_EQ(r.takeHelp, QStringLiteral("Save it as proposed"));
    EXPECT_TRUE(r.editEnabled);
    EXPECT_TRUE(r.discardEnabled);
    EXPECT_EQ(r.reason, QStringLiteral("From the session"));
}

TEST_F(ProposalRowModelTest, ChangeLines)
{
    struct Case {
        const char* name;
        const char* entryId;
        AgentProposal::Fields fields;
        std::vector<ProposalRow::ChangeLine> lines;
    };
    const AgentProposal::Work samePlace{.projectId = QStringLiteral("pa")};
    const AgentProposal::Work split{.projectId = QStringLiteral("pa"),
                                    .shares = {cardPart("pa", 60), cardPart("pb", 40)}};
    // A proposed time or description gets its line even when it equals the entry's, but the same
    // place gets no Project line. The missing half of a time comes from the entry: a start of
    // 08:30 over e1 reads 08:30–10:00. The Description line quotes just the old text, as the new
    // one is the card's title.
    const Case cases[] = {
        {"an equal start still shows Time", "e1", {.start = cardNine},
         {{QStringLiteral("Time"), QStringLiteral("09:00–10:00 → 09:00–10:00")}}},
        {"a new start", "e1", {.start = at(2030, 1, 7, 8, 30)},
         {{QStringLiteral("Time"), QStringLiteral("09:00–10:00 → 08:30–10:00")}}},
        {"a stop for a running entry", "e2", {.stop = at(2030, 1, 7, 11, 0)},
         {{QStringLiteral("Time"), QStringLiteral("09:00–now → 09:00–11:00")}}},
        {"an empty description proposed", "e2", {.description = QString()},
         {{QStringLiteral("Description"), QStringLiteral("was “No description”")}}},
        {"the same project shows no Project", "e1", {.work = samePlace}, {}},
        {"a project to a split", "e1", {.work = split},
         {{QStringLiteral("Project"), QStringLiteral("Website · Review → Website 60%, Backend 40%")}}},
        {"an equal description still shows", "e1", {.description = QStringLiteral("Review")},
         {{QStringLiteral("Description"), QStringLiteral("was “Review”")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // e1 has task t1 on the entry side for the Project line.
        if (QString::fromLatin1(c.entryId) == QStringLiteral("e1")) {
            // The changed copy goes back through the probe. The task then stays on e1 for the
            // later rows, and setting it again changes nothing.
            auto entries = tracker->serverEntries();
            entries[0].taskId = QStringLiteral("t1");
            QuorvelTest::probe(*tracker).setServerEntries(entries);
        }
        AgentProposal::Fields fields = c.fields;
        // samePlace must name the task e1 now has, or the work would differ from the entry and the
        // row would no longer test an equal place. The split isn't equal to samePlace and passes
        // through unchanged.
        if (fields.work == samePlace) fields.work->taskId = QStringLiteral("t1");
        EXPECT_EQ(row(change(c.entryId, fields)).changes, c.lines);
    }
}

TEST_F(ProposalRowModelTest, AChangeWhoseEntryIsMissing)
{
    // No entry has this id, so there is no old side to compare with and no change lines. As no
    // work is proposed either, there is no project or colour. Applying stays possible while
    // editing is off.
    const ProposalRow::Row r = row(change("gone", {.description = QStringLiteral("Other")}));
    EXPECT_TRUE(r.isChange);
    EXPECT_EQ(r.takeTitle, QStringLiteral("Apply"));
    EXPECT_TRUE(r.takeEnabled);
    EXPECT_FALSE(r.editEnabled);
    EXPECT_TRUE(r.changes.empty());
    EXPECT_EQ(r.projectLine, ProposalRow::ProjectLine::none);
    EXPECT_EQ(r.accentColor, QString());
}

TEST_F(ProposalRowModelTest, IssuesAndBusy)
{
    const AgentProposal p = newEntry({.start = cardNine, .stop = at(2030, 1, 7, 10, 0)});
    // The flag marks a blocking issue. Two block and one warns: the help quotes the first blocking
    // text, while the row keeps all three. Editing stays open, being the way out that the help
    // names.
    const ProposalRow::Row blocked = row(p, {Issue{QStringLiteral("Overlaps Review"), true},
                                             Issue{QStringLiteral("Second"), true},
                                             Issue{QStringLiteral("Long"), false}});
    EXPECT_TRUE(blocked.blocked);
    EXPECT_FALSE(blocked.takeEnabled);
    EXPECT_EQ(blocked.takeHelp, QStringLiteral("Edit it first: Overlaps Review"));
    EXPECT_TRUE(blocked.editEnabled);
    EXPECT_TRUE(blocked.discardEnabled);
    EXPECT_EQ(blocked.issues.size(), 3u);

    const ProposalRow::Row warned = row(p, {Issue{QStringLiteral("Long"), false}});
    EXPECT_FALSE(warned.blocked);
    EXPECT_TRUE(warned.takeEnabled);

    // Busy closes all three buttons, where a blocking issue closes just the first.
    const ProposalRow::Row busy = row(p, {}, true);
    EXPECT_FALSE(busy.takeEnabled);
    EXPECT_FALSE(busy.editEnabled);
    EXPECT_FALSE(busy.discardEnabled);
}

TEST_F(ProposalRowModelTest, PartLinesWhenAnyShareHasADescription)
{
    // One described part is enough to switch the whole card to part lines, which also hides its
    // title. The other part has neither project nor description and shows the placeholders.
    const AgentProposal::Work described{.projectId = QStringLiteral("pa"),
                                        .shares = {cardPart("pa", 60, QStringLiteral("Login")), cardPart(nullptr, 40)}};
    const ProposalRow::Row r = row(newEntry({.start = cardNine, .stop = at(2030, 1, 7, 10, 0), .work = described}));
    EXPECT_FALSE(r.showsTitle);
    EXPECT_EQ(r.projectLine, ProposalRow::ProjectLine::parts);
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0], (ProposalRow::PartLine{QStringLiteral("#4A90D9"), QStringLiteral("Website"),
                                                 QStringLiteral("60%"), QStringLiteral("Login"), true}));
    // The last field is false because the text is a placeholder, which tells it from a part
    // described in just those words.
    EXPECT_EQ(r.parts[1], (ProposalRow::PartLine{QString(), QStringLiteral("No project"), QStringLiteral("40%"),
                                                 QStringLiteral("No description"), false}));

    // An empty description counts as one.
    const AgentProposal::Work emptyOnly{.projectId = QStringLiteral("pa"),
                                        .shares = {cardPart("pa", 50, QString()), cardPart("pb", 50)}};
    // Were QString() treated like nullopt, this would be the plain split line.
    EXPECT_EQ(row(newEntry({.start = cardNine, .work = emptyOnly})).projectLine, ProposalRow::ProjectLine::parts);

    // Without descriptions: the title and the split's line.
    const AgentProposal::Work plain{.projectId = QStringLiteral("pa"),
                                    .shares = {cardPart("pa", 70), cardPart("pb", 30)}};
    const ProposalRow::Row s = row(newEntry({.start = cardNine, .description = QString(), .work = plain}));
    EXPECT_TRUE(s.showsTitle);
    EXPECT_EQ(s.title, QStringLiteral("No description"));
    EXPECT_TRUE(s.titleIsEmpty);
    EXPECT_EQ(s.projectLine, ProposalRow::ProjectLine::split);
    ASSERT_EQ(s.splitParts.size(), 2);
    EXPECT_EQ(s.splitParts[0].toMap().value(QStringLiteral("projectId")), QStringLiteral("pa"));
    EXPECT_EQ(s.splitParts[0].toMap().value(QStringLiteral("percent")), 70);
    EXPECT_EQ(s.splitParts[1].toMap().value(QStringLiteral("projectId")), QStringLiteral("pb"));
    EXPECT_EQ(s.splitParts[1].toMap().value(QStringLiteral("percent")), 30);
}

// What an agent wrote is drawn, never obeyed: bidi controls and invisible
// characters in its description, reason, part descriptions and the entry's
// old description become U+FFFD; markup stays text.
TEST_F(ProposalRowModelTest, AnAgentsTextIsShownWithItsControlsVisible)
{
    // U+202E is the right-to-left override, which would draw gnp.exe as exe.png; U+200B is a space
    // without width. Both are replaced one for one, so the text keeps its length.
    const QString hostile = QStringLiteral("<b>Fix</b> \u202Egnp.exe\u200B");
    const QString shown = QStringLiteral("<b>Fix</b> \uFFFDgnp.exe\uFFFD");
    AgentProposal proposal = newEntry({.start = cardNine, .stop = at(2030, 1, 7, 10, 0), .description = hostile});
    proposal.reason = hostile;
    const ProposalRow::Row r = row(proposal);
    EXPECT_EQ(r.title, shown);
    EXPECT_EQ(r.reason, shown);

    const AgentProposal::Work parts{.projectId = QStringLiteral("pa"),
                                    .shares = {cardPart("pa", 60, hostile), cardPart("pb", 40)}};
    EXPECT_EQ(row(newEntry({.start = cardNine, .work = parts})).parts.at(0).description, shown);

    const ProposalRow::Row c = row(change("e1", {.description = hostile}));
    ASSERT_FALSE(c.changes.empty());
    EXPECT_EQ(c.changes.back().value, QStringLiteral("was “Review”"));
    // In a change the proposed text is the title, while the change line quotes the entry's
    // "Review".
    EXPECT_EQ(c.title, shown);
}

TEST_F(ProposalRowModelTest, TimesInTheUsersClock)
{
    // A stop before the start: zero seconds.
    const ProposalRow::Row backwards = row(newEntry({.start = at(2030, 1, 7, 11, 0), .stop = at(2030, 1, 7, 10, 0)}));
    EXPECT_EQ(backwards.durationText, QStringLiteral("0:00:00"));

    // No times at all: it starts now and runs.
    const ProposalRow::Row open = row(newEntry({}));
    EXPECT_EQ(open.rangeText, QStringLiteral("12:00 – now"));
    // Start and now are both noon, hence zero.
    EXPECT_EQ(open.durationText, QStringLiteral("0:00:00"));

    const auto zone = UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin"));
    const UserTime twelve(*zone, 1, true, Durations::Format::hm);
    // Called directly, rangeText joins without spaces, unlike the card's text below. The expected
    // strings go through formatDate, so the test doesn't fix how AM and PM are written.
    EXPECT_EQ(ProposalRow::rangeText(cardNine, std::nullopt, twelve),
              twelve.formatDate(cardNine, QStringLiteral("h:mm a")) + QStringLiteral("–now"));
    // The fixture's tracker still has the first clock, so it must be replaced before row is
    // called.
    openTracker(twelve);
    const ProposalRow::Row r = row(newEntry({.start = at(2030, 1, 7, 9, 40), .stop = at(2030, 1, 7, 13, 5)}));
    EXPECT_EQ(r.rangeText, twelve.formatDate(at(2030, 1, 7, 9, 40), QStringLiteral("h:mm a")) + QStringLiteral(" – ")
                               + twelve.formatDate(at(2030, 1, 7, 13, 5), QStringLiteral("h:mm a")));
    // 09:40 to 13:05 is 3 hours 25 minutes; the hm format leaves out the seconds.
    EXPECT_EQ(r.durationText, QStringLiteral("3:25"));
}

} // namespace
