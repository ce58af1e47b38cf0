#include "QtReachabilitySource.h"

#include <QNetworkInformation>
#include <QTimer>

namespace QuorvelPlatform {

std::optional<bool> QtReachabilitySource::onlineOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Site:
    // Only the local network: the server may well be on it (a send decides).
    case QNetworkInformation::Reachability::Local:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
        return false;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return std::nullopt;
}

void QtReachabilitySource::start()
{
    // Loading the backend (plugins, the system bus) waits from the event
    // loop, not in the start-up that makes the first window.
    QTimer::singleShot(0, this, [this] {
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
        QNetworkInformation* information = QNetworkInformation::instance();
        if (!information) return;
        const auto report = [this](QNetworkInformation::Reachability reachability) {
            if (const auto online = onlineOf(reachability)) emit reported(*online);
        };
        connect(information, &QNetworkInformation::reachabilityChanged, this, report);
        report(information->reachability());
    });
}

} // namespace QuorvelPlatform

#include "moc_QtReachabilitySource.cpp"
