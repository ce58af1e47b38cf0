#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Quorvel {

// The sentence that binds a person to a server's terms, as styled text
// (Text.StyledText) whose links are the tokens "terms" and "privacy", never
// the addresses: Qt hands a link's href over raw, and an address the server
// chose must not shape the markup. `lead` begins the sentence ("I agree to",
// "By continuing, you agree to"):
//
//   lead + " the <a href="terms">terms of service</a>" [+ " and the <a href="privacy">privacy policy</a>"] + "."
//
// Only an absolute http or https address with a host makes a link. When the
// terms address, or a privacy address that is given, is anything else
// (relative, "file:", "javascript:", unreadable), the sentence is the plain
// lead + " the terms of service." without links.
struct TermsSentence {
    QString text;
    bool hasLinks = false;
    QUrl terms;   // set only with links
    QUrl privacy; // set only with a privacy link

    static TermsSentence make(const QString& lead, const QString& termsUrl, const std::optional<QString>& privacyUrl);

    // The address behind a link token; none for any other token.
    std::optional<QUrl> url(const QString& token) const;

    // An absolute http or https address with a host.
    static bool isLinkable(const QUrl& url);
};

} // namespace Quorvel
