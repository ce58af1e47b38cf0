#pragma once

#include "Sync/Connectivity.h"

#include <QNetworkInformation>

#include <optional>

namespace QuorvelPlatform {

// Network reports from Qt's reachability backend (NetworkManager on Linux).
// "Online", "Site" and "Local" count as online (a server on the local
// network is reachable; a send attempt decides), "Disconnected" as offline;
// "Unknown" reports nothing. Where no backend loads (containers), it never
// reports, so the app stays online.
class QtReachabilitySource final : public QuorvelKit::ReachabilitySource {
    Q_OBJECT
public:
    using ReachabilitySource::ReachabilitySource;
    void start() override;

    // What a reachability reports: online, offline or nothing.
    static std::optional<bool> onlineOf(QNetworkInformation::Reachability reachability);
};

} // namespace QuorvelPlatform
