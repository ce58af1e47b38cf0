#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace QuorvelPlatform {

// One passkey ceremony as the platform runs it: an assertion (sign in with a
// passkey) or a registration (make a passkey for this computer). User
// verification is always required; a registration asks for no attestation.
struct PasskeyRequest {
    enum class Kind { assertion, registration };

    Kind kind = Kind::assertion;
    QByteArray challenge;
    QString relyingParty;
    QByteArray userID;  // registration only
    QString userName;   // registration only
};

// What the platform answered for a request.
struct PasskeyAnswer {
    struct Assertion {
        QByteArray credentialID;
        QByteArray clientDataJSON;
        QByteArray authenticatorData;
        QByteArray signature;
        QByteArray userID;
    };
    struct Registration {
        QByteArray credentialID;
        QByteArray clientDataJSON;
        // Absent when the platform gave none.
        std::optional<QByteArray> attestationObject;
    };
    // A credential of another kind than asked for.
    struct OtherCredential {};
    // The platform's error code; `cancelledCode` when the user cancelled.
    struct Failure {
        int code = 0;
    };
    static constexpr int cancelledCode = 1001;

    std::variant<Assertion, Registration, OtherCredential, Failure> value;
};

// The platform's passkey sheet. `perform` starts a ceremony under the
// caller's request id; the answer comes through the reply function with that
// id, on the main thread and never inside `perform`. `cancel` closes the
// sheet of that request, which then answers with the cancelled code (or not
// at all when it already answered).
class Authenticator {
public:
    using Reply = std::function<void(QUuid requestID, PasskeyAnswer answer)>;

    virtual ~Authenticator() = default;
    void setReply(Reply reply) { m_reply = std::move(reply); }

    virtual void perform(QUuid requestID, PasskeyRequest request) = 0;
    virtual void cancel(QUuid requestID) = 0;

protected:
    void reply(QUuid requestID, PasskeyAnswer answer)
    {
        if (m_reply) m_reply(requestID, std::move(answer));
    }

private:
    Reply m_reply;
};

} // namespace QuorvelPlatform
