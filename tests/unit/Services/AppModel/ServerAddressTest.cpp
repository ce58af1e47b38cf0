// Reading addresses: the built-in ones from the app's information keys and
// the one the user types for an own server, with the rule for plain http.
#include "Services/ServerAddress/ServerAddress.h"

#include "support/QtPrinters.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <optional>

namespace ServerAddressTests {

using namespace Quorvel;
using ErrorKind = ServerAddress::OwnServerError::Kind;

namespace {

// What parseOwnServer gives: the address's text, or the error's kind.
struct Typed {
    const char* text;
    // Empty when the text must be refused; a row sets either this or the error, and the loop
    // relies on that to tell which outcome was wanted.
    std::optional<const char*> address;
    // The default lets accepted rows leave the error out.
    std::optional<ErrorKind> error = std::nullopt;
};

// parseOwnServer() reports a refusal by throwing, so both outcomes are checked in one loop: a
// returned address in the try block, an OwnServerError in the handler.
TEST(ServerAddress, ParseOwnServer)
{
    // In the first row the spaces, path and query go, the host is lower-cased and https is
    // supplied, while port 8443 stays. The plain http rows sit at range edges: 172.16 and 172.31
    // pass, 172.15 and 172.32 need https. Malformed text is notAnAddress, and so is another scheme
    // such as ftp.
    const Typed cases[] = {
        // Rebuilt from scheme, lower-cased host and port; nothing else is kept.
        {" Example.COM:8443/x?y ", "https://example.com:8443"},
        {"\n\texample.com\r\n", "https://example.com"},
        {"user:pw@host/p", "https://host"},
        {"https://example.com/base/#top", "https://example.com"},
        {"HTTPS://Example.com", "https://example.com"},
        {"https://[2001:db8::1]:8443/p", "https://[2001:db8::1]:8443"},
        // Plain http on this computer or the local network.
        {"http://localhost:5000/api", "http://localhost:5000"},
        {"http://printer.local", "http://printer.local"},
        {"http://nas", "http://nas"},
        {"http://10.1.2.3", "http://10.1.2.3"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://172.16.0.1", "http://172.16.0.1"},
        {"http://172.31.255.255", "http://172.31.255.255"},
        {"http://192.168.1.1", "http://192.168.1.1"},
        {"http://[::1]:5000", "http://[::1]:5000"},
        {"http://[fe80::1]", "http://[fe80::1]"},
        {"http://[fd00::1]", "http://[fd00::1]"},
        // Plain http anywhere else.
        {"http://172.15.0.1", std::nullopt, ErrorKind::needsHTTPS},
        {"http://172.32.0.1", std::nullopt, ErrorKind::needsHTTPS},
        {"http://192.169.1.1", std::nullopt, ErrorKind::needsHTTPS},
        {"http://10.0.0.1.example.com", std::nullopt, ErrorKind::needsHTTPS},
        {"http://example.com", std::nullopt, ErrorKind::needsHTTPS},
        {"http://[2001:db8::1]", std::nullopt, ErrorKind::needsHTTPS},
        {"http://[fec0::1]", std::nullopt, ErrorKind::needsHTTPS},
        {"http://[::ffff:10.0.0.1]", std::nullopt, ErrorKind::needsHTTPS},
        // Not an address at all.
        {"ftp://x", std::nullopt, ErrorKind::notAnAddress},
        {"", std::nullopt, ErrorKind::notAnAddress},
        {"   ", std::nullopt, ErrorKind::notAnAddress},
        {"https://", std::nullopt, ErrorKind::notAnAddress},
        {"https://exa mple.com", std::nullopt, ErrorKind::notAnAddress},
        {"https://[::1", std::nullopt, ErrorKind::notAnAddress},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const QUrl address = ServerAddress::parseOwnServer(QString::fromUtf8(c.text));
            // An address returned for a row that expects a refusal stops the test here, before the
            // next line would dereference an empty optional.
            ASSERT_TRUE(c.address) << "accepted as " << address.toString().toStdString();
            EXPECT_EQ(address.toString(QUrl::FullyEncoded), QString::fromUtf8(*c.address));
        } catch (const ServerAddress::OwnServerError& error) {
            // The same guard for the error; what() puts the refusal's message in the failure
            // output.
            ASSERT_TRUE(c.error) << "refused: " << error.what();
            EXPECT_EQ(error.kind(), *c.error);
        }
    }
}

TEST(ServerAddress, OwnServerErrorsSayWhatToType)
{
    const ServerAddress::OwnServerError notAnAddress(ErrorKind::notAnAddress);
    EXPECT_EQ(notAnAddress.description(), QStringLiteral("Enter the server's address, e.g. quorvel.example.com."));
    EXPECT_STREQ(notAnAddress.what(), "Enter the server's address, e.g. quorvel.example.com.");
    const ServerAddress::OwnServerError needsHTTPS(ErrorKind::needsHTTPS);
    EXPECT_EQ(needsHTTPS.description(),
              QStringLiteral("Use an https address. Only a server on this computer or the local network can be plain http."));
    // what() holds the description as UTF-8 bytes, so it is decoded before the two are compared.
    EXPECT_EQ(QString::fromUtf8(needsHTTPS.what()), needsHTTPS.description());
}

TEST(ServerAddress, IsLocalHost)
{
    // The host comes bare, without scheme, port or IPv6 brackets. A name is local when it has no
    // dot or ends in .local, so "local" itself passes. Numbers count as an IPv4 address only with
    // four pieces: "10.0.0" and "10.0.0.1.2" fail, while "10.0.0.1." leaves four once its empty
    // piece is dropped. For IPv6 the edges are febf against fec0 and fdff against fe00; an IPv4
    // address mapped into IPv6 isn't local, even a loopback one.
    const std::pair<const char*, bool> cases[] = {
        {"localhost", true},
        {"printer.local", true},
        {"nas", true},
        {"localhost.example.com", false},
        {"local", true},
        {"printer.local.example.com", false},
        // Four decimal numbers: the private and loopback ranges, and their neighbours.
        {"10.0.0.1", true},
        {"11.0.0.1", false},
        {"9.255.255.255", false},
        {"127.0.0.1", true},
        {"127.255.0.9", true},
        {"172.15.255.255", false},
        {"172.16.0.0", true},
        {"172.31.255.255", true},
        {"172.32.0.0", false},
        {"192.168.0.1", true},
        {"192.167.0.1", false},
        {"192.169.0.1", false},
        {"168.192.0.1", false},
        {"10.0.0.1.", true}, // empty pieces dropped
        {"10.0.0", false},
        {"10.0.0.1.2", false},
        {"10.0.0.1.example.com", false},
        {"10.0.0.x", false},
        {"10.0.0.-1", false}, // a name, not a number
        {"10.0.0.+1", false},
        // IPv6 literals: loopback, link-local and unique-local only.
        {"::1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"fe80::1", true},
        {"febf::1", true},
        {"fec0::1", false},
        {"fc00::1", true},
        {"fdff::1", true},
        {"fe00::1", false},
        {"2001:db8::1", false},
        {"::", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:192.168.1.1", false},
        {"fe80::1%eth0", true},
        {"not:an:address", false},
    };
    for (const auto& [host, local] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(ServerAddress::isLocalHost(QString::fromUtf8(host)), local);
    }
}

// Unlike parseOwnServer(), infoURL() keeps path and query, doesn't add a missing scheme, and
// returns an empty optional instead of throwing.
TEST(ServerAddress, InfoURL)
{
    // Spaces, tabs and no-break spaces are trimmed at the ends. The type matters as well as the
    // content: the same https text is accepted as a QString and refused as a QByteArray or in a
    // QStringList.
    const std::pair<QVariant, std::optional<const char*>> cases[] = {
        {QStringLiteral(" https://x/base "), "https://x/base"}, // path kept
        {QStringLiteral("\thttp://x:8080/\u00A0"), "http://x:8080/"},
        {QStringLiteral("https://x?q=1"), "https://x?q=1"},
        {QStringLiteral("HTTPS://x"), "https://x"},
        // Line breaks are not trimmed, and they make no address.
        {QStringLiteral("https://x\n"), std::nullopt},
        {QStringLiteral("\nhttps://x"), std::nullopt},
        {QStringLiteral("ftp://x"), std::nullopt},
        {QStringLiteral("https://"), std::nullopt},
        {QStringLiteral("x.example.com"), std::nullopt},
        {QStringLiteral("https://x y"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        // Values that are not text.
        {QVariant(), std::nullopt},
        {QVariant(8443), std::nullopt},
        {QVariant(QByteArray("https://x")), std::nullopt},
        {QVariant(QStringList{QStringLiteral("https://x")}), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        // The type name goes into the trace because text and bytes with the same content print
        // alike.
        SCOPED_TRACE(value.toString().toStdString() + " (" + (value.isValid() ? value.typeName() : "none") + ")");
        const std::optional<QUrl> url = ServerAddress::infoURL(value);
        // Fatal, because the next line dereferences expected on the strength of url alone.
        ASSERT_EQ(url.has_value(), expected.has_value());
        if (url) { EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromUtf8(*expected)); }
    }
}

TEST(ServerAddress, ServerList)
{
    // Turns the result into encoded text so that order, paths and repeats can be compared in one
    // go.
    const auto texts = [](const QList<QUrl>& urls) {
        QStringList out;
        for (const QUrl& url : urls) out.append(url.toString(QUrl::FullyEncoded));
        return out;
    };
    // Split at spaces alone; only https addresses stay, in their order.
    EXPECT_EQ(texts(ServerAddress::serverList(QStringLiteral("https://a  http://b   https://c"))),
              (QStringList{QStringLiteral("https://a"), QStringLiteral("https://c")}));
    // Repeats are kept, so the first address comes back a second time at the end; spaces at either
    // end add no entry.
    EXPECT_EQ(texts(ServerAddress::serverList(QStringLiteral(" https://b/old https://a https://b/old "))),
              (QStringList{QStringLiteral("https://b/old"), QStringLiteral("https://a"), QStringLiteral("https://b/old")}));
    // A tab inside a piece makes it unreadable rather than a separator.
    EXPECT_TRUE(ServerAddress::serverList(QStringLiteral("https://a\thttps://b ftp://c nonsense")).isEmpty());
    EXPECT_TRUE(ServerAddress::serverList(QStringLiteral("")).isEmpty());
    // A missing value or a number gives an empty list, so callers need no check of their own for a
    // key that isn't text.
    EXPECT_TRUE(ServerAddress::serverList(QVariant()).isEmpty());
    EXPECT_TRUE(ServerAddress::serverList(QVariant(1)).isEmpty());
}

} // namespace

} // namespace ServerAddressTests
