/*
 * Converts between bytes and base64url text, written without padding; malformed text reads as
 * nullopt, not as partial bytes.
 */
#include "Connection/Base64URL.h"

namespace QuorvelKit {

std::optional<QByteArray> readBase64URL(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('-', '+').replace('_', '/');
    // Pads to a multiple of four: 6 bytes gain two "=", 8 gain none; 5 gain three, which the
    // strict decoder rejects.
    bytes.append(QByteArray((4 - bytes.size() % 4) % 4, '='));
    // The strict decoder: the lenient one skips white space and odd lengths.
    auto result = QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::move(result.decoded);
}

QString base64URL(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace QuorvelKit
