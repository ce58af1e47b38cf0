#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace QuorvelKit {
struct PasskeyAssertionOptions;
struct PasskeyRegistrationOptions;
} // namespace QuorvelKit

namespace Quorvel {

// Runs the platform's passkey ceremonies: an assertion to sign in and a
// registration to add a passkey, each answering the credential as the JSON
// text the server expects, and every failure as a PasskeyError. It never
// talks to the server. One per app model, main thread only.
//
// The methods are virtual so that tests put a scripted authenticator in its
// place. This one has no authenticator: both refuse with
// PasskeyError::unavailable().
class PasskeyAuthorization : public QObject {
    Q_OBJECT
public:
    explicit PasskeyAuthorization(QObject* parent = nullptr);
    ~PasskeyAuthorization() override;

    virtual QCoro::Task<QString> assertPasskey(QuorvelKit::PasskeyAssertionOptions options);
    virtual QCoro::Task<QString> registerPasskey(QuorvelKit::PasskeyRegistrationOptions options);
};

} // namespace Quorvel
