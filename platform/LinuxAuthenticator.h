#pragma once

#include "Authenticator.h"

#include <QObject>

namespace QuorvelPlatform {

// Linux desktops have no platform passkey sheet: every request is answered,
// from the event loop, with a failure that reads as "passkeys unavailable".
// Nothing is shown.
class LinuxAuthenticator final : public QObject, public Authenticator {
public:
    // Not the cancelled code: any other platform error.
    static constexpr int unavailableCode = 1004;

    void perform(QUuid requestID, PasskeyRequest request) override;
    void cancel(QUuid requestID) override;
};

} // namespace QuorvelPlatform
