#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

class QVariant;

// The built-in server, web app and former server addresses, and the reading
// of an own-server address the user typed. The built-in values come from the
// app's information keys ("QuorvelServerURL", "QuorvelWebURL",
// "QuorvelFormerServerURLs"), each read once, on first use.
namespace Quorvel::ServerAddress {

// Why a typed address was refused; description() is the sentence the sign-in
// screens show.
class OwnServerError : public std::exception {
public:
    enum class Kind { notAnAddress, needsHTTPS };

    explicit OwnServerError(Kind kind);
    Kind kind() const { return m_kind; }
    QString description() const;
    const char* what() const noexcept override;

private:
    Kind m_kind;
    QByteArray m_what;
};

// A built-in address: a text, trimmed of spaces and tabs (not line breaks),
// read strictly, with the scheme "https" or "http" and a host; the path is kept.
// None for anything else, a value that is not a text included.
std::optional<QUrl> infoURL(const QVariant& value);

// A server address from the settings or the environment (a stored own
// server, the "QuorvelServerURL" override): infoURL, and plain http only to a
// host isLocalHost accepts, as for a typed address. None otherwise.
std::optional<QUrl> serverURL(const QVariant& value);

// Addresses separated by spaces: each read by infoURL, only the https ones
// kept, in their order. Empty for a value that is not a text.
QList<QUrl> serverList(const QVariant& value);

// The address the user typed, rebuilt from its scheme, lower-cased host and
// port ("https://" when no scheme is typed). Throws OwnServerError: notAnAddress
// for text that is no http or https address with a host, needsHTTPS for plain
// http to a host that is not local.
QUrl parseOwnServer(const QString& text);

// Whether plain http may go to this host (already lower-cased): "localhost",
// names ending in ".local", names without a dot, private and loopback IPv4
// addresses (10/8, 127/8, 172.16/12, 192.168/16), and of IPv6 literals only
// loopback (::1), link-local (fe80::/10) and unique-local (fc00::/7).
bool isLocalHost(const QString& lowerCaseHost);

// The hosted server; none when "QuorvelServerURL" gives no usable address
// (serverURL: plain http only to a local host).
std::optional<QUrl> cloud();
// The hosted web app (serverURL of "QuorvelWebURL"); the hosted server's
// address when that gives none. The built web app belongs to the built
// server: while the environment points "QuorvelServerURL" at another
// address and leaves "QuorvelWebURL" as built, the web app is that server's.
// Call only when cloud() has a value.
QUrl cloudWebApp();
// Whether `address` is the hosted server the environment put in place of
// the built one: a server the app names by its host, not "Quorvel Cloud".
bool isReplacedCloud(const QUrl& address);
// The addresses the hosted server had before.
QList<QUrl> formerServers();

} // namespace Quorvel::ServerAddress
