// The tray item's label over the real app model on the stateful stand-in,
// with the desktop controller's own advisor reading agent logs and a fake
// inbox: its title, its accessibility label and tooltip, the marker, and one
// performance event per evaluation.

#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Proposals/AgentProposal.h"
#include "Support/Performance.h"
#include "Timer/MenuBarTimer/MenuBarLabel.h"

#include <QLoggingCategory>

using namespace DesktopTesting;
using Quorvel::MenuBarLabel;
using QuorvelKit::SplitSuggestion;

namespace {

// Drives the tray label against the harness's real app model and desktop controller and checks
// what it shows without a timer, with a running timer and after the account closes. A test seeds
// entries, agent logs or waiting proposals, calls open() to start both and put the label over
// them, then changes the inbox or the clock and calls evaluate() by hand. The label's title, text
// and marker are read back after that. Entries and logs are seeded before open(), so that the
// start reads them.
class MenuBarLabelTest : public DesktopOffersHarness {
protected:
    void TearDown() override
    {
        // The label was built on plain pointers to the model and the desktop, so it has to go
        // before the harness takes those down.
        label.reset();
        DesktopOffersHarness::TearDown();
    }

    void open()
    {
        startOffers(false);
        label = std::make_unique<MenuBarLabel>(model.get(), desktop.get());
    }

    static QuorvelKit::AgentProposal proposal(const QString& workspaceId)
    {
        QuorvelKit::AgentProposal p;
        p.id = QStringLiteral("a1");
        p.workspaceId = workspaceId;
        p.client = QStringLiteral("Codex");
        return p;
    }

    std::unique_ptr<MenuBarLabel> label;
};

TEST_F(MenuBarLabelTest, WithoutATimerTheMarkAloneOrTheMarkerForProposalsOfThisWorkspace)
{
    open();
    struct Case {
        const char* name;
        std::vector<QuorvelKit::AgentProposal> waiting;
        QString title;
        QString spoken;
    };
    const Case cases[] = {
        {"nothing waiting", {}, QString(), QStringLiteral("Quorvel")},
        {"a proposal here", {proposal(workspace)}, QStringLiteral("\u2726"), QStringLiteral("Quorvel, proposals to review")},
        {"a proposal of another workspace", {proposal(QStringLiteral("w2"))}, QString(), QStringLiteral("Quorvel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The waiting list is swapped in place and evaluated at once, so each round starts from
        // what the previous one left; the last case also shows that an earlier marker goes away
        // again.
        inbox->waiting = c.waiting;
        label->evaluate();
        EXPECT_EQ(label->title(), c.title);
        EXPECT_EQ(label->accessibleLabel(), c.spoken);
        EXPECT_EQ(label->text(), c.spoken);
        // With no clock to show, the title is either empty or the marker alone, so an empty title
        // and an unmarked label must agree.
        EXPECT_EQ(label->marked(), !c.title.isEmpty());
    }
}

// The agents worked on Acme, then on Beta, for the timer's first 40
// minutes: the suggestion of that split is strong while the timer is young
// and weak once their work covers too little of it.
TEST_F(MenuBarLabelTest, ARunningTimerShowsItsClockAndTheMarkerOnlyForAStrongSuggestion)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(9, 0), std::nullopt, QStringLiteral("p1"));
    readAgentLogs();
    agentsSwitched(at(9, 0), at(9, 20), at(9, 40));
    // The entry started at 9:00:00, so this clock makes the title 0:42:10.
    now = *at(9, 42).addingSeconds(10);
    open();
    linkCheckouts();
    // The plain clock is awaited before the logs are read; afterwards the marker would already be
    // in the title and this would never match.
    ASSERT_TRUE(runUntil([&] { return label->title() == QStringLiteral("0:42:10"); })) << "no mark before a read";
    ASSERT_TRUE(logsRead());

    struct Case {
        const char* name;
        Instant at;
        bool weak;
        QString title;
    };
    // The agents' 40 minutes fill nearly all of the first 42, but only a third of the two hours
    // reached at 11:00, which is what turns the same suggestion weak.
    const Case cases[] = {
        {"a strong suggestion", *at(9, 42).addingSeconds(10), false, QStringLiteral("0:42:10 \u2726")},
        {"only a weak suggestion", at(11, 0), true, QStringLiteral("2:00:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.at;
        const auto suggested = desktop->splits()->suggestion(*running(), model->tracker()->time(),
                                                             model->tracker()->catalog().projects(), now);
        // Checked on the advisor first, so that a missing or wrongly graded suggestion is not
        // mistaken for a fault of the label.
        ASSERT_TRUE(suggested) << "no suggestion from the logs";
        ASSERT_EQ(suggested->isWeak(), c.weak);
        // The app model's clock follows at its next second.
        EXPECT_TRUE(runUntil([&] {
            label->evaluate();
            return label->title() == c.title;
        })) << label->title().toStdString();
        EXPECT_EQ(label->text(), c.title);
    }
}

// A running split whose Acme part the agents left: its drift marks the clock.
TEST_F(MenuBarLabelTest, ARunningSplitShowsTheMarkerForItsDrift)
{
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(9, 0), std::nullopt, std::nullopt, true);
    readAgentLogs();
    agentsLeftAcme(at(9, 0), at(9, 5), at(9, 50));
    now = at(9, 50);
    open();
    linkCheckouts();
    ASSERT_TRUE(runUntil([&] { return label->title() == QStringLiteral("0:50:00"); }));
    state(quietDrift(*running(), at(9, 0)));
    ASSERT_TRUE(logsRead());
    // The advisor must see the drift itself before the label is asked, or a missing marker would
    // say nothing about the label.
    ASSERT_TRUE(desktop->splits()->drift(*running(), model->tracker()->time(), model->tracker()->catalog().projects(),
                                         now))
        << "no drift from the logs";
    label->evaluate();
    EXPECT_EQ(label->title(), QStringLiteral("0:50:00 \u2726"));
    EXPECT_EQ(label->text(), QStringLiteral("0:50:00 \u2726"));
}

TEST_F(MenuBarLabelTest, WithoutATrackerTheMarkAloneEvenWithProposalsLoaded)
{
    open();
    inbox->waiting = {proposal(workspace)};
    label->evaluate();
    // The label has to be marked first, otherwise the unmarked label below could not be put down
    // to the closed account. The proposal stays in the inbox throughout.
    ASSERT_TRUE(label->marked());
    model->closeAccount(false);
    ASSERT_FALSE(model->tracker());
    label->evaluate();
    EXPECT_FALSE(label->marked());
    EXPECT_EQ(label->title(), QString());
    EXPECT_EQ(label->text(), QStringLiteral("Quorvel"));
}

TEST_F(MenuBarLabelTest, EachEvaluationMarksOneLabelDrawnEvent)
{
    open();
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    int drawn = 0;
    // The recorder counts only the label's own event, as other marks may pass through it too. It
    // is set after open(), so evaluations made while starting are not counted.
    QuorvelKit::Performance::setRecorder([&](const QuorvelKit::Performance::Mark& mark) {
        if (mark.kind == QuorvelKit::Performance::Mark::Kind::event
            && QByteArray(mark.name) == QuorvelKit::PerformanceNames::menuBarLabelDrawn)
            ++drawn;
    });
    for (int i = 1; i <= 3; ++i) {
        label->evaluate();
        EXPECT_EQ(drawn, i);
    }
    // The recorder holds a reference to the local counter and must be gone before the test
    // returns. The loop uses EXPECT, not ASSERT, so that a failure there still reaches this line.
    QuorvelKit::Performance::setRecorder({});
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=false"));
}

} // namespace
