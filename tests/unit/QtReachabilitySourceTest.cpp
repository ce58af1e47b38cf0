/*
 * Checks how onlineOf turns each listed reachability value into online, offline or undecided,
 * without needing a network. Disconnected alone gives false, while Unknown gives no value, so
 * callers must handle that third answer separately.
 */
#include "QtReachabilitySource.h"

#include <gtest/gtest.h>

namespace {

using Reachability = QNetworkInformation::Reachability;

TEST(QtReachabilitySource, OnlyADisconnectedNetworkIsOffline)
{
    struct Case {
        Reachability reachability;
        std::optional<bool> online;
    };
    const Case cases[] = {
        {Reachability::Online, true},
        {Reachability::Site, true},
        {Reachability::Local, true}, // a server on the local network is reachable
        {Reachability::Disconnected, false},
        {Reachability::Unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reachability));
        EXPECT_EQ(QuorvelPlatform::QtReachabilitySource::onlineOf(c.reachability), c.online);
    }
}

} // namespace
