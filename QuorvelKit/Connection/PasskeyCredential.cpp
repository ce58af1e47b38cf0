/*
 * Builds the JSON text of a passkey credential from the raw bytes of a ceremony. The sign-in and
 * registration builders each encode their own response object and hand it to one shared function,
 * which adds the outer members both have in common. No length is checked here.
 */
#include "Connection/PasskeyCredential.h"

#include "Connection/Base64URL.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace QuorvelKit {

namespace PasskeyCredential {

QString json(const QByteArray& credentialID, const QJsonObject& response)
{
    // Encoded once because id and rawId carry the same text: JSON has no raw bytes, so both are
    // base64url.
    const QString id = base64URL(credentialID);
    // WebAuthn's JSON form requires clientExtensionResults, so it is written as an empty object
    // although no results are passed in.
    const QJsonObject credential{
        {QStringLiteral("id"), id},
        {QStringLiteral("rawId"), id},
        {QStringLiteral("type"), QStringLiteral("public-key")},
        {QStringLiteral("authenticatorAttachment"), QStringLiteral("platform")},
        {QStringLiteral("response"), response},
        {QStringLiteral("clientExtensionResults"), QJsonObject()},
    };
    return QString::fromUtf8(QJsonDocument(credential).toJson(QJsonDocument::Compact));
}

QString assertion(const QByteArray& credentialID, const QByteArray& clientDataJSON,
                  const QByteArray& authenticatorData, const QByteArray& signature, const QByteArray& userID)
{
    // userHandle is written in every case; an empty userID does not leave the member out.
    return json(credentialID, QJsonObject{
                                  {QStringLiteral("clientDataJSON"), base64URL(clientDataJSON)},
                                  {QStringLiteral("authenticatorData"), base64URL(authenticatorData)},
                                  {QStringLiteral("signature"), base64URL(signature)},
                                  {QStringLiteral("userHandle"), base64URL(userID)},
                              });
}

QString registration(const QByteArray& credentialID, const QByteArray& clientDataJSON,
                     const QByteArray& attestationObject)
{
    // The transport is fixed to match the platform attachment in the outer object; neither comes
    // from the caller.
    return json(credentialID, QJsonObject{
                                  {QStringLiteral("clientDataJSON"), base64URL(clientDataJSON)},
                                  {QStringLiteral("attestationObject"), base64URL(attestationObject)},
                                  {QStringLiteral("transports"), QJsonArray{QStringLiteral("internal")}},
                              });
}

} // namespace PasskeyCredential

} // namespace QuorvelKit
