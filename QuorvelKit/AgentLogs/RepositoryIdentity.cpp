/*
 * Computes a keyed hash of an identity under an account, writes it as hex text, and recognises
 * text of that form.
 */
#include "AgentLogs/RepositoryIdentity.h"

#include "Support/UnicodeCharacters.h"

#include <QMessageAuthenticationCode>

#include <algorithm>

namespace QuorvelKit::RepositoryIdentity {

QString hash(const QString& identity, const QString& account)
{
    // The identity is the message and the account the key; lower-casing makes "AB1" and "ab1" the
    // same key.
    const QByteArray mac = QMessageAuthenticationCode::hash(identity.toUtf8(), UnicodeCharacters::lowercased(account).toUtf8(),
                                                            QCryptographicHash::Sha256);
    return hexBytes(mac).join(QString());
}

bool isHash(QStringView text)
{
    if (text.size() != 64) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f');
    });
}

QStringList hexBytes(const QByteArray& mac)
{
    static constexpr char digits[] = "0123456789abcdef";
    QStringList out;
    out.reserve(mac.size());
    for (const char byte : mac) {
        // Where char is signed, 0xA7 would be negative and index outside the table; as unsigned it
        // picks digits 10 and 7, giving "a7".
        const auto b = static_cast<unsigned char>(byte);
        const char pair[2] = {digits[b >> 4], digits[b & 0xF]};
        out.append(QString::fromLatin1(pair, 2));
    }
    return out;
}

} // namespace QuorvelKit::RepositoryIdentity
