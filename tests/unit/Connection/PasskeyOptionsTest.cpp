// Passkey option decoders, credential writers and the passkey error texts.
#include "Coding/DecodingError.h"
#include "Connection/PasskeyAssertionOptions.h"
#include "Connection/PasskeyCredential.h"
#include "Connection/PasskeyError.h"
#include "Connection/PasskeyRegistrationOptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PasskeyOptionsTests {

using namespace QuorvelKit;

namespace {

// 16 bytes 0x00..0x0f in base64url: 22 characters.
const char* const challenge16 = "AAECAwQFBgcICQoLDA0ODw";

// The values go into the JSON text as they are, with no escaping. A backslash and an "n" in the
// challenge therefore reach the decoder as a JSON escape, and the text stays well formed. A caller
// that passes its own rest replaces the default rpId and has to supply one if the case needs it.
QString assertionJson(const QString& challenge, const char* rest = R"("rpId":"quorvel.example")")
{
    return QStringLiteral(R"({"challenge":"%1",%2})").arg(challenge, QString::fromUtf8(rest));
}

// invalidOptions means the JSON could be read but a value in it was refused. readerError means the
// reading itself failed: broken JSON, a missing member or one of the wrong type.
enum class DecodeOutcome { ok, invalidOptions, readerError };

// Turns the way decode ends into a value, so that one table can hold good and bad inputs. A
// PasskeyError other than invalidOptions still returns invalidOptions, but the check before it
// records a failure. An exception of another type passes through to GoogleTest, which fails the
// test.
DecodeOutcome outcomeOf(const std::function<void()>& decode)
{
    try {
        decode();
        return DecodeOutcome::ok;
    } catch (const PasskeyError& e) {
        EXPECT_EQ(e, PasskeyError::invalidOptions());
        return DecodeOutcome::invalidOptions;
    } catch (const QuorvelAPI::DecodingError&) {
        return DecodeOutcome::readerError;
    }
}

TEST(PasskeyAssertionOptions, Decodes)
{
    // The members besides challenge and rpId must not make the decoder refuse the options.
    const auto options = PasskeyAssertionOptions::decode(assertionJson(QString::fromLatin1(challenge16),
        R"("rpId":"quorvel.example","timeout":60000,"userVerification":"required","allowCredentials":[])"));
    QByteArray expected;
    // Builds the bytes 0 to 15 by hand, so the expected value does not depend on a base64 decoder.
    for (char i = 0; i < 16; ++i) expected.append(i);
    EXPECT_EQ(options.challenge, expected);
    EXPECT_EQ(options.relyingParty, QStringLiteral("quorvel.example"));
}

TEST(PasskeyAssertionOptions, ChallengeAndRelyingPartyChecks)
{
    struct Case {
        const char* name;
        QString json;
        DecodeOutcome expected;
    };
    const QString c16 = QString::fromLatin1(challenge16);
    // Each base64 character carries 6 bits. 22 characters give 132 bits, which is 16 bytes and 4
    // spare bits; 20 give 120 bits, or 15 bytes, which is one too few. 21 characters leave a
    // single one after five groups of four, and its 6 bits cannot fill a byte. The space and the
    // line break would leave a good challenge if the decoder skipped them, so these cases pin that
    // it does not.
    const std::vector<Case> cases{
        {"22 characters, 16 bytes", assertionJson(c16), DecodeOutcome::ok},
        {"padding already there", assertionJson(c16 + QStringLiteral("==")), DecodeOutcome::ok},
        {"url alphabet", assertionJson(QStringLiteral("-_-_-_-_-_-_-_-_-_-_-w")), DecodeOutcome::ok},
        {"20 characters, 15 bytes", assertionJson(c16.left(20)), DecodeOutcome::invalidOptions},
        {"21 characters", assertionJson(c16.left(21)), DecodeOutcome::invalidOptions},
        {"a space", assertionJson(c16.left(11) + QLatin1Char(' ') + c16.mid(11)), DecodeOutcome::invalidOptions},
        {"a line break", assertionJson(c16.left(11) + QStringLiteral("\\n") + c16.mid(11)), DecodeOutcome::invalidOptions},
        {"outside the alphabet", assertionJson(c16.left(21) + QLatin1Char('*')), DecodeOutcome::invalidOptions},
        {"empty rpId", assertionJson(c16, R"("rpId":"")"), DecodeOutcome::invalidOptions},
        {"missing rpId", assertionJson(c16, R"("rp":"x")"), DecodeOutcome::readerError},
        {"rpId not text", assertionJson(c16, R"("rpId":1)"), DecodeOutcome::readerError},
        {"not JSON", QStringLiteral("{"), DecodeOutcome::readerError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcomeOf([&] { PasskeyAssertionOptions::decode(c.json); }), c.expected) << c.name;
}

// Here the relying party is an object with its own id, unlike the flat rpId of the assertion
// options. The one call of arg() fills all four places in a single pass, so a "%" followed by a
// digit in one value is not replaced by the next.
QString registrationJson(const char* userID, const char* userName = "ann@example.com", const char* rpID = "quorvel.example")
{
    return QStringLiteral(R"({"challenge":"%1","rp":{"id":"%2","name":"Quorvel"},)"
                          R"("user":{"id":"%3","name":"%4","displayName":"Ann"},"pubKeyCredParams":[],"timeout":1})")
        .arg(QString::fromLatin1(challenge16), QString::fromUtf8(rpID), QString::fromUtf8(userID),
             QString::fromUtf8(userName));
}

TEST(PasskeyRegistrationOptions, DecodesAndChecks)
{
    // "dXNlcg" is "user" in base64url, without its "==" padding.
    const auto options = PasskeyRegistrationOptions::decode(registrationJson("dXNlcg"));
    EXPECT_EQ(options.challenge.size(), 16);
    EXPECT_EQ(options.relyingParty, QStringLiteral("quorvel.example"));
    EXPECT_EQ(options.userID, QByteArray("user"));
    EXPECT_EQ(options.userName, QStringLiteral("ann@example.com"));

    struct Case {
        const char* name;
        QString json;
        DecodeOutcome expected;
    };
    // The user name may be empty, but the user id and the relying party id may not. Leaving out
    // the whole user object is a reading failure, even though the challenge and the rp id are
    // good.
    const std::vector<Case> cases{
        {"empty user name", registrationJson("dXNlcg", ""), DecodeOutcome::ok},
        {"empty user id", registrationJson(""), DecodeOutcome::invalidOptions},
        {"user id not base64", registrationJson("d X"), DecodeOutcome::invalidOptions},
        {"empty rp id", registrationJson("dXNlcg", "ann", ""), DecodeOutcome::invalidOptions},
        {"missing user", QStringLiteral(R"({"challenge":"AAECAwQFBgcICQoLDA0ODw","rp":{"id":"q"}})"),
         DecodeOutcome::readerError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcomeOf([&] { PasskeyRegistrationOptions::decode(c.json); }), c.expected) << c.name;
}

// Checks that the writer's JSON is compact before parsing it. Text that does not parse gives an
// empty object, so the value checks of the caller fail then. The check fits only values that hold
// no spaces themselves, as here.
QJsonObject objectOf(const QString& text)
{
    EXPECT_FALSE(text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\n'))) << text.toStdString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

TEST(PasskeyCredential, WritesAssertion)
{
    // Bytes whose standard base64 holds "+", "/" and "=".
    const QByteArray id("\xfb\xff\xfe\x01", 4);
    const auto json = objectOf(PasskeyCredential::assertion(id, "{\"type\":\"webauthn.get\"}", "auth", "sig?",
                                                            QByteArray("\xff", 1)));
    const QString idText = json.value(QStringLiteral("id")).toString();
    // In standard base64 the four bytes are "+//+AQ==". The url alphabet turns "+" into "-" and
    // "/" into "_", and the padding is dropped.
    EXPECT_EQ(idText, QStringLiteral("-__-AQ"));
    EXPECT_EQ(json.value(QStringLiteral("rawId")).toString(), idText);
    EXPECT_EQ(json.value(QStringLiteral("type")).toString(), QStringLiteral("public-key"));
    EXPECT_EQ(json.value(QStringLiteral("authenticatorAttachment")).toString(), QStringLiteral("platform"));
    // toObject() also gives an empty object for a missing member, so the emptiness check alone
    // would pass if the member were never written.
    EXPECT_TRUE(json.value(QStringLiteral("clientExtensionResults")).isObject());
    EXPECT_TRUE(json.value(QStringLiteral("clientExtensionResults")).toObject().isEmpty());
    const auto response = json.value(QStringLiteral("response")).toObject();
    // keys() returns the names sorted, so the expected list is alphabetical. Comparing the whole
    // list also catches a member that should not be there.
    EXPECT_EQ(response.keys(), (QStringList{QStringLiteral("authenticatorData"), QStringLiteral("clientDataJSON"),
                                            QStringLiteral("signature"), QStringLiteral("userHandle")}));
    EXPECT_EQ(response.value(QStringLiteral("clientDataJSON")).toString(),
              QStringLiteral("eyJ0eXBlIjoid2ViYXV0aG4uZ2V0In0"));
    EXPECT_EQ(response.value(QStringLiteral("signature")).toString(), QStringLiteral("c2lnPw"));
    // The single byte 0xff is not valid UTF-8, so this shows that the handle is encoded as raw
    // bytes and not passed through text first.
    EXPECT_EQ(response.value(QStringLiteral("userHandle")).toString(), QStringLiteral("_w"));
}

TEST(PasskeyCredential, WritesRegistration)
{
    const auto json = objectOf(PasskeyCredential::registration("id", "{}", "att"));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("aWQ"));
    const auto response = json.value(QStringLiteral("response")).toObject();
    // A registration carries an attestationObject where an assertion has its authenticatorData and
    // signature.
    EXPECT_FALSE(response.contains(QStringLiteral("authenticatorData")));
    EXPECT_EQ(response.value(QStringLiteral("attestationObject")).toString(), QStringLiteral("YXR0"));
    EXPECT_EQ(response.value(QStringLiteral("transports")).toArray(), QJsonArray{QStringLiteral("internal")});
}

TEST(PasskeyError, Descriptions)
{
    EXPECT_EQ(PasskeyError::invalidOptions().errorDescription(),
              QStringLiteral("The passkey request was invalid. Please try again."));
    EXPECT_EQ(PasskeyError::unavailable().errorDescription(),
              QStringLiteral("Passkeys are unavailable. Check that this app can access passkeys for Quorvel, or sign "
                             "in with your password."));
    EXPECT_EQ(PasskeyError::cancelled().errorDescription(),
              QStringLiteral("The passkey request was cancelled. You can try again."));
    EXPECT_EQ(PasskeyError::busy().errorDescription(), QStringLiteral("A passkey request is already in progress."));
    // outcomeOf() relies on this comparison: if all errors were equal, its check for
    // invalidOptions could not fail.
    EXPECT_NE(PasskeyError::busy(), PasskeyError::cancelled());
}

} // namespace

} // namespace PasskeyOptionsTests
