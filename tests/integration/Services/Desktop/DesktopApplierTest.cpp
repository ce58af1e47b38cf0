// The controller with the app's own split applier: a taken split offer is
// saved on the stand-in as separate entries cut where the work moved, and
// Undo leaves the one original entry. The default services give the advisor
// the settings and the watcher.
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "integration/Services/Desktop/ServerRow.h"

#include <tuple>

namespace {

using namespace DesktopTesting;

using QuorvelTest::ServerRow;

class DesktopApplierTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        realApplier = true;
    }

    // The server's entries of the workspace, by start.
    std::vector<ServerRow> serverRows()
    {
        std::vector<ServerRow> rows;
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            rows.emplace_back(e.value(QStringLiteral("id")).toString(), e.value(QStringLiteral("projectId")).toString(),
                              e.value(QStringLiteral("start")).toString(), e.value(QStringLiteral("stop")).toString());
        std::sort(rows.begin(), rows.end(),
                  [](const ServerRow& a, const ServerRow& b) { return std::get<2>(a) < std::get<2>(b); });
        return rows;
    }
};

TEST_F(DesktopApplierTest, ATakenSplitOfferIsSavedAsSeparateEntriesAndUndoPutsTheEntryBack)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Review"), at(7, 0), at(8, 30), QStringLiteral("p1"));
    startOffers();
    ASSERT_EQ(applier, nullptr);
    countTasks();
    activation->active = true;
    const TimeEntryResponse before = *entry(QStringLiteral("e1"));

    desktop->takeSplitOffer(splitOffer(before, at(7, 45)));
    ASSERT_TRUE(waitForTask(1));
    EXPECT_EQ(lastNotice(), QStringLiteral("Split saved"));
    EXPECT_TRUE(shown.back().undo);
    ASSERT_TRUE(desktop->lastTake());
    ASSERT_EQ(desktop->lastTake()->changes.size(), 1u);
    const SavedChange change = desktop->lastTake()->changes[0].change;
    EXPECT_EQ(change.before, before);
    ASSERT_EQ(change.added.size(), 1u);
    const QString piece = change.added[0];

    // The entry keeps the last piece; the first is a new entry.
    const std::vector<ServerRow> split{{piece, QStringLiteral("p1"), isoText(at(7, 0)), isoText(at(7, 45))},
                                       {QStringLiteral("e1"), QStringLiteral("p2"), isoText(at(7, 45)), isoText(at(8, 30))}};
    ASSERT_TRUE(runUntil([&] { return serverRows() == split; }));
    ASSERT_TRUE(entry(piece));
    EXPECT_EQ(entry(piece)->description, QStringLiteral("Review"));
    EXPECT_EQ(entry(QStringLiteral("e1"))->projectId, std::optional(QStringLiteral("p2")));

    desktop->undoLastTake();
    ASSERT_TRUE(waitForTask(2));
    EXPECT_EQ(lastNotice(), QStringLiteral("Undone"));
    const std::vector<ServerRow> back{{QStringLiteral("e1"), QStringLiteral("p1"), isoText(at(7, 0)), isoText(at(8, 30))}};
    ASSERT_TRUE(runUntil([&] { return serverRows() == back; }));
    EXPECT_FALSE(entry(piece));
    const std::optional<TimeEntryResponse> after = entry(QStringLiteral("e1"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->start, before.start);
    EXPECT_EQ(after->stop, before.stop);
    EXPECT_EQ(after->projectId, before.projectId);
    EXPECT_EQ(after->description, before.description);
}

TEST_F(DesktopApplierTest, TheDefaultServicesGiveTheAdvisorTheSettingsAndTheWatcher)
{
    model = makeModel();
    Desktop::Services services = Desktop::defaultServices(*model, settings);
    ASSERT_TRUE(services.applier && services.splitAdvisor);
    // The advisor reads the revision of the watcher the controller watches with.
    EXPECT_EQ(services.splitAdvisor->watcherRevision(), services.activityChanges->revision());

    settings.setActivitySources({QuorvelKit::AgentSource::codex});
    settings.setUseAgentLogs(false);
    EXPECT_FALSE(services.splitAdvisor->isEnabled());
    settings.setUseAgentLogs(true);
    EXPECT_TRUE(services.splitAdvisor->isEnabled());
    EXPECT_EQ(services.splitAdvisor->sources(), std::set<QuorvelKit::AgentSource>{QuorvelKit::AgentSource::codex});
}

} // namespace
