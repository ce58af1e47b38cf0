#include "QtReachabilitySource.h"

#include <QNetworkInformation>

namespace QuorvelPlatform {

namespace {

std::optional<bool> onlineOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return false;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

void QtReachabilitySource::start()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return;
    const auto report = [this](QNetworkInformation::Reachability reachability) {
        if (const auto online = onlineOf(reachability)) emit reported(*online);
    };
    connect(information, &QNetworkInformation::reachabilityChanged, this, report);
    report(information->reachability());
}

} // namespace QuorvelPlatform
