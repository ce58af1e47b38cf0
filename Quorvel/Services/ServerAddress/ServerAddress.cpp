#include "Services/ServerAddress/ServerAddress.h"

#include "AppInfo.h"
#include "Kit/PlatformWords.h"
#include "Support/Trimming.h"

#include <QHostAddress>
#include <QStringList>
#include <QVariant>

namespace Quorvel::ServerAddress {

namespace {

const QString https = QStringLiteral("https");
const QString http = QStringLiteral("http");

bool isWebScheme(const QString& scheme) { return scheme == https || scheme == http; }

// An IPv6 literal may go over plain http only to this computer or the local
// link or site: ::1, fe80::/10 and fc00::/7.
bool isLocalIPv6(const QString& host)
{
    QHostAddress address;
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    return address == QHostAddress(QHostAddress::LocalHostIPv6)
        || address.isInSubnet(QHostAddress(QStringLiteral("fe80::")), 10)
        || address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7);
}

// A piece of a dotted name read as a decimal whole number (ASCII digits).
std::optional<qint64> decimalNumber(const QString& piece)
{
    if (piece.isEmpty() || piece.size() > 18) return std::nullopt;
    qint64 number = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

} // namespace

OwnServerError::OwnServerError(Kind kind) : m_kind(kind), m_what(description().toUtf8()) {}

QString OwnServerError::description() const
{
    switch (m_kind) {
    case Kind::notAnAddress:
        return QStringLiteral("Enter the server's address, e.g. quorvel.example.com.");
    case Kind::needsHTTPS:
        return PlatformWords::text(
            QStringLiteral("Use an https address. Only a server on this Mac or the local network can be plain http."));
    }
    return {};
}

const char* OwnServerError::what() const noexcept { return m_what.constData(); }

std::optional<QUrl> infoURL(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString) return std::nullopt;
    const QString text = QuorvelKit::trimmingWhitespace(value.toString());
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url.scheme()) || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> serverURL(const QVariant& value)
{
    std::optional<QUrl> url = infoURL(value);
    if (url && url->scheme() == http && !isLocalHost(url->host().toLower())) return std::nullopt;
    return url;
}

QList<QUrl> serverList(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString) return {};
    QList<QUrl> servers;
    for (const QString& piece : value.toString().split(u' ', Qt::SkipEmptyParts)) {
        const std::optional<QUrl> url = infoURL(piece);
        if (url && url->scheme() == https) servers.append(*url);
    }
    return servers;
}

QUrl parseOwnServer(const QString& typed)
{
    using Kind = OwnServerError::Kind;
    QString text = QuorvelKit::trimmingWhitespaceAndNewlines(typed);
    if (!text.contains(u"://")) text.prepend(u"https://");
    const QUrl read(text, QUrl::StrictMode);
    if (!read.isValid()) throw OwnServerError(Kind::notAnAddress);
    const QString host = read.host().toLower();
    if (host.isEmpty()) throw OwnServerError(Kind::notAnAddress);
    const QString scheme = read.scheme();
    if (!isWebScheme(scheme)) throw OwnServerError(Kind::notAnAddress);

    QUrl address;
    address.setScheme(scheme);
    address.setHost(host, QUrl::StrictMode);
    address.setPort(read.port());
    if (!address.isValid() || address.host().isEmpty()) throw OwnServerError(Kind::notAnAddress);
    if (scheme == http && !isLocalHost(host)) throw OwnServerError(Kind::needsHTTPS);
    return address;
}

bool isLocalHost(const QString& host)
{
    if (host == u"localhost" || host.endsWith(u".local")) return true;
    if (host.contains(u':')) return isLocalIPv6(host);
    if (!host.contains(u'.')) return true;

    const QStringList pieces = host.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 4) return false;
    qint64 numbers[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<qint64> number = decimalNumber(pieces[i]);
        if (!number) return false;
        numbers[i] = *number;
    }
    return numbers[0] == 10 || numbers[0] == 127 || (numbers[0] == 172 && numbers[1] >= 16 && numbers[1] <= 31)
        || (numbers[0] == 192 && numbers[1] == 168);
}

std::optional<QUrl> cloud()
{
    static const std::optional<QUrl> url =
        serverURL(QuorvelPlatform::AppInfo::value(QStringLiteral("QuorvelServerURL")));
    return url;
}

namespace {

// Whether "QuorvelServerURL" comes from the environment with another address
// than the build's; read once, with cloud().
bool cloudReplaced()
{
    static const bool replaced = [] {
        const QString key = QStringLiteral("QuorvelServerURL");
        return QuorvelPlatform::AppInfo::isOverridden(key)
            && serverURL(QuorvelPlatform::AppInfo::builtValue(key)) != cloud();
    }();
    return replaced;
}

} // namespace

QUrl cloudWebApp()
{
    static const QUrl url = [] {
        const QString key = QStringLiteral("QuorvelWebURL");
        const std::optional<QUrl> web = cloudReplaced() && !QuorvelPlatform::AppInfo::isOverridden(key)
            ? std::nullopt
            : serverURL(QuorvelPlatform::AppInfo::value(key));
        return web.value_or(cloud().value_or(QUrl()));
    }();
    return url;
}

bool isReplacedCloud(const QUrl& address) { return cloud() && address == *cloud() && cloudReplaced(); }

QList<QUrl> formerServers()
{
    static const QList<QUrl> servers =
        serverList(QuorvelPlatform::AppInfo::value(QStringLiteral("QuorvelFormerServerURLs")));
    return servers;
}

} // namespace Quorvel::ServerAddress
