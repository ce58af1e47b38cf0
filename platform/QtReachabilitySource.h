#pragma once

#include "Sync/Connectivity.h"

namespace QuorvelPlatform {

// Network reports from Qt's reachability backend (NetworkManager on Linux).
// "Online" and "Site" count as online, "Disconnected" and "Local" as
// offline; "Unknown" reports nothing. Where no backend loads (containers),
// it never reports, so the app stays online.
class QtReachabilitySource final : public QuorvelKit::ReachabilitySource {
    Q_OBJECT
public:
    using ReachabilitySource::ReachabilitySource;
    void start() override;
};

} // namespace QuorvelPlatform
