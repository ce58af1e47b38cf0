#include "AgentLogs/RepositoryIdentity.h"

#include "Support/UnicodeCharacters.h"

#include <QMessageAuthenticationCode>

namespace QuorvelKit::RepositoryIdentity {

QString hash(const QString& identity, const QString& account)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(identity.toUtf8(), UnicodeCharacters::lowercased(account).toUtf8(),
                                                            QCryptographicHash::Sha256);
    return hexBytes(mac).join(QString());
}

QStringList hexBytes(const QByteArray& mac)
{
    static constexpr char digits[] = "0123456789abcdef";
    QStringList out;
    out.reserve(mac.size());
    for (const char byte : mac) {
        const auto b = static_cast<unsigned char>(byte);
        const char pair[2] = {digits[b >> 4], digits[b & 0xF]};
        out.append(QString::fromLatin1(pair, 2));
    }
    return out;
}

} // namespace QuorvelKit::RepositoryIdentity
