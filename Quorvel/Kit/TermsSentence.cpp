/*
 * Turns a lead and up to two addresses into a sentence with links, or into a plain one when an
 * address fails the check. The markup and the token lookup must agree on the two token words, as a
 * clicked link comes back as its token alone.
 */
#include "Kit/TermsSentence.h"

#include "Kit/StyledText.h"

namespace Quorvel {

namespace {

std::optional<QUrl> linkable(const QString& address)
{
    // Strict parsing rejects a malformed address instead of repairing it, so the check judges the
    // address as it was given.
    const QUrl url(address, QUrl::StrictMode);
    if (!TermsSentence::isLinkable(url)) return std::nullopt;
    return url;
}

} // namespace

bool TermsSentence::isLinkable(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

TermsSentence TermsSentence::make(const QString& lead, const QString& termsUrl, const std::optional<QString>& privacyUrl)
{
    TermsSentence sentence;
    const std::optional<QUrl> terms = linkable(termsUrl);
    const std::optional<QUrl> privacy = privacyUrl ? linkable(*privacyUrl) : std::nullopt;
    // A bad privacy address also drops a good terms link; a privacy address that was not given
    // does not.
    if (!terms || (privacyUrl && !privacy)) {
        sentence.text = styledTextPiece(lead) + QStringLiteral(" the terms of service.");
        return sentence;
    }
    sentence.hasLinks = true;
    sentence.terms = *terms;
    sentence.text = styledTextPiece(lead) + QStringLiteral(" the <a href=\"terms\">terms of service</a>");
    if (privacy) {
        sentence.privacy = *privacy;
        sentence.text += QStringLiteral(" and the <a href=\"privacy\">privacy policy</a>");
    }
    sentence.text += QLatin1Char('.');
    return sentence;
}

std::optional<QUrl> TermsSentence::url(const QString& token) const
{
    if (!hasLinks) return std::nullopt;
    if (token == QLatin1String("terms")) return terms;
    // Without a privacy link the stored URL is empty, and the token then counts as unknown.
    if (token == QLatin1String("privacy") && !privacy.isEmpty()) return privacy;
    return std::nullopt;
}

} // namespace Quorvel
