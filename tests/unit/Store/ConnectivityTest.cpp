// The connectivity monitor's state over a fake reachability source.
#include "QtReachabilitySource.h"
#include "Sync/Connectivity.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using QuorvelKit::Connectivity;
using QuorvelKit::ReachabilitySource;

namespace {

// Reports what a test tells it to; "unknown" is a report never made.
class FakeSource final : public ReachabilitySource {
public:
    // Counting the calls lets a test check that the monitor starts its source exactly once.
    void start() override { ++starts; }
    void report(bool online) { emit reported(online); }
    int starts = 0;
};

void deliverReports()
{
    QCoreApplication::processEvents();
}

// Checks that the signal fires on a change of state and not on each report. The monitor counts as
// online until a report says otherwise, so a first report of true is no change.
TEST(ConnectivityTest, SaysOnlineOnlyWhenTheNetworkReturns)
{
    struct Case {
        const char* name;
        std::vector<std::optional<bool>> reports;   // none: the source cannot tell
        bool finallyOnline;
        int onlineSignals;
        int changes;
    };
    // In the fifth row the second false repeats the state, so five reports give four changes, two
    // of them to online.
    const Case cases[] = {
        {"up at start", {true}, true, 0, 0},
        {"down, then up", {false, true}, true, 1, 2},
        {"two online reports after a loss", {false, true, true}, true, 1, 2},
        {"unknown changes nothing", {std::nullopt, false, std::nullopt}, false, 0, 1},
        {"down twice, up twice", {false, false, true, false, true}, true, 2, 4},
        {"nothing reported", {}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<FakeSource>();
        Connectivity connectivity(source);
        EXPECT_EQ(source->starts, 1);
        EXPECT_TRUE(connectivity.isOnline());
        int calls = 0;
        // Adding the bool counts only the changes to online, while the spy below counts changes in
        // both directions.
        QObject::connect(&connectivity, &Connectivity::isOnlineChanged, [&](bool online) { calls += online; });
        QSignalSpy changes(&connectivity, &Connectivity::isOnlineChanged);
        for (const auto& report : c.reports)
            if (report) source->report(*report);
        // Reports are queued, so without this the checks below would still see the starting state.
        deliverReports();
        EXPECT_EQ(connectivity.isOnline(), c.finallyOnline);
        EXPECT_EQ(calls, c.onlineSignals);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

// Queued reports must not be merged into the latest one. The first and last are both false, yet
// listeners see all three changes.
TEST(ConnectivityTest, ReportsArriveInOrderOnTheObjectsThread)
{
    auto source = std::make_shared<FakeSource>();
    Connectivity connectivity(source);
    std::vector<bool> seen;
    QObject::connect(&connectivity, &Connectivity::isOnlineChanged, [&](bool online) { seen.push_back(online); });
    source->report(false);
    EXPECT_TRUE(connectivity.isOnline()) << "applied from the event loop, not inside the report";
    source->report(true);
    source->report(false);
    deliverReports();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

// The destroyed monitor must receive neither a report still in the queue nor one made afterwards.
TEST(ConnectivityTest, AReportAfterDestructionDoesNothing)
{
    auto source = std::make_shared<FakeSource>();
    int calls = 0;
    {
        Connectivity connectivity(source);
        QObject::connect(&connectivity, &Connectivity::isOnlineChanged, [&](bool online) { calls += online; });
        // Goes offline first, so that the later true would be a real change and would raise the
        // count if it were delivered.
        source->report(false);
        deliverReports();
        source->report(true);   // queued, not yet delivered
    }
    source->report(true);
    deliverReports();
    EXPECT_EQ(calls, 0);
}

TEST(ConnectivityTest, WithoutAReachabilityBackendTheAppStaysOnline)
{
    Connectivity connectivity(std::make_shared<QuorvelPlatform::QtReachabilitySource>());
    // Qt returns null here when no backend is loaded. With a backend the result would depend on
    // the machine's network, so the test is skipped.
    if (QNetworkInformation::instance()) GTEST_SKIP() << "a reachability backend is loaded here";
    QSignalSpy changes(&connectivity, &Connectivity::isOnlineChanged);
    deliverReports();
    EXPECT_TRUE(connectivity.isOnline());
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
