// The tray item's label over the real app model on the stateful stand-in,
// with the desktop controller's fake advisor and inbox: its title, its
// accessibility label and tooltip, the marker, and one performance event per
// evaluation.

#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Proposals/AgentProposal.h"
#include "Support/Performance.h"
#include "Timer/MenuBarTimer/MenuBarLabel.h"

#include <QLoggingCategory>

using namespace DesktopTesting;
using Quorvel::MenuBarLabel;
using QuorvelKit::SplitSuggestion;

namespace {

class MenuBarLabelTest : public DesktopOffersHarness {
protected:
    void TearDown() override
    {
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

    // A suggestion of the entry; strong: full coverage, two prompts and
    // more than 600 s for each part.
    static SplitSuggestion suggestion(const TimeEntryResponse& entry, bool strong)
    {
        SplitSuggestion s = splitOffer(entry).suggestion;
        s.coverage = strong ? 1.0 : 0.3;
        for (SplitSuggestion::Part& part : s.parts) {
            part.attention = 900;
            for (int i = 0; i < 2; ++i) s.prompts.push_back({part.target, *entry.start.addingSeconds(60 * i)});
        }
        return s;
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
        inbox->waiting = c.waiting;
        label->evaluate();
        EXPECT_EQ(label->title(), c.title);
        EXPECT_EQ(label->accessibleLabel(), c.spoken);
        EXPECT_EQ(label->text(), c.spoken);
        EXPECT_EQ(label->marked(), !c.title.isEmpty());
    }
}

TEST_F(MenuBarLabelTest, ARunningTimerShowsItsClockAndTheMarkerOnlyForAStrongSuggestionOrADrift)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), *now.addingSeconds(-2530), std::nullopt, QStringLiteral("p1"));
    open();
    const TimeEntryResponse entry = *running();
    ASSERT_TRUE(runUntil([&] { return label->title() == QStringLiteral("0:42:10"); }));

    struct Case {
        const char* name;
        std::optional<SplitSuggestion> suggested;
        bool drift;
        QString title;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, false, QStringLiteral("0:42:10")},
        {"a strong suggestion", suggestion(entry, true), false, QStringLiteral("0:42:10 \u2726")},
        {"only a weak suggestion", suggestion(entry, false), false, QStringLiteral("0:42:10")},
        {"a weak suggestion and a drift", suggestion(entry, false), true, QStringLiteral("0:42:10 \u2726")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        advisor->suggested = c.suggested;
        if (c.drift)
            advisor->drifted = quietDrift(entry, at(8, 50));
        else
            advisor->drifted.reset();
        label->evaluate();
        EXPECT_EQ(label->title(), c.title);
        EXPECT_EQ(label->text(), c.title);
    }
}

TEST_F(MenuBarLabelTest, WithoutATrackerTheMarkAloneEvenWithProposalsLoaded)
{
    open();
    inbox->waiting = {proposal(workspace)};
    label->evaluate();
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
    QuorvelKit::Performance::setRecorder([&](const QuorvelKit::Performance::Mark& mark) {
        if (mark.kind == QuorvelKit::Performance::Mark::Kind::event
            && QByteArray(mark.name) == QuorvelKit::PerformanceNames::menuBarLabelDrawn)
            ++drawn;
    });
    for (int i = 1; i <= 3; ++i) {
        label->evaluate();
        EXPECT_EQ(drawn, i);
    }
    QuorvelKit::Performance::setRecorder({});
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=false"));
}

} // namespace
