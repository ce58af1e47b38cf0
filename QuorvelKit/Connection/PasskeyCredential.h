#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace QuorvelKit {

// The credential JSON that goes to the server after a passkey ceremony:
// compact, every byte string in base64url without padding.
namespace PasskeyCredential {

QString assertion(const QByteArray& credentialID, const QByteArray& clientDataJSON,
                  const QByteArray& authenticatorData, const QByteArray& signature, const QByteArray& userID);
QString registration(const QByteArray& credentialID, const QByteArray& clientDataJSON,
                     const QByteArray& attestationObject);
// The outer object around a ceremony's response object.
QString json(const QByteArray& credentialID, const QJsonObject& response);

} // namespace PasskeyCredential

} // namespace QuorvelKit
