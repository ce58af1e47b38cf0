#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace QuorvelKit {

// Base64url (RFC 4648 section 5) with "=" padding restored before reading:
// no value when the text is not base64 after the swap, white space included.
std::optional<QByteArray> readBase64URL(const QString& text);
// Base64url without padding.
QString base64URL(const QByteArray& bytes);

} // namespace QuorvelKit
