#pragma once

#include "Support/CancelToken.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace QuorvelKit {
struct PasskeyAssertionOptions;
struct PasskeyRegistrationOptions;
} // namespace QuorvelKit

namespace QuorvelPlatform {
class Authenticator;
struct PasskeyAnswer;
struct PasskeyRequest;
} // namespace QuorvelPlatform

namespace Quorvel {

// Runs the platform's passkey ceremonies: an assertion to sign in and a
// registration to add a passkey, each answering the credential as the JSON
// text the server expects, and every failure as a PasskeyError. It never
// talks to the server. One per app model, main thread only.
//
// At most one request is open: a second one fails with
// PasskeyError::busy() and leaves the first alone. Each request has an id;
// the authenticator's answer is taken only for the open request's id, once,
// so a late or repeated answer resumes nobody. Cancelling the caller's token
// closes the sheet and ends the request with PasskeyError::cancelled(),
// only while that request is still the open one.
//
// The methods are virtual so that tests put a scripted authenticator in its
// place.
class PasskeyAuthorization : public QObject {
    Q_OBJECT
public:
    // The app window the sheet belongs to (the focused one); null: none.
    using Anchor = std::function<QObject*()>;

    // The platform's authenticator and the application's focus window.
    explicit PasskeyAuthorization(QObject* parent = nullptr);
    PasskeyAuthorization(std::shared_ptr<QuorvelPlatform::Authenticator> authenticator, Anchor anchor,
                         QObject* parent = nullptr);
    ~PasskeyAuthorization() override;

    virtual QCoro::Task<QString> assertPasskey(QuorvelKit::PasskeyAssertionOptions options,
                                               QuorvelKit::CancelToken cancel = {});
    virtual QCoro::Task<QString> registerPasskey(QuorvelKit::PasskeyRegistrationOptions options,
                                                 QuorvelKit::CancelToken cancel = {});
    // The shared path of both.
    QCoro::Task<QString> perform(QuorvelPlatform::PasskeyRequest request, QuorvelKit::CancelToken cancel);

    bool isBusy() const { return m_open != nullptr; }
    // The open request's id; none when idle.
    std::optional<QUuid> requestID() const;
    // The window of the open request; null when idle.
    QObject* anchor() const { return m_anchor; }

    // The credential JSON or the PasskeyError for an authenticator's answer.
    // Throws the error.
    static QString credentialJSON(const QuorvelPlatform::PasskeyAnswer& answer);

private:
    struct Open;

    void answer(QUuid requestID, const QuorvelPlatform::PasskeyAnswer& answer);
    void finish(std::optional<QString> credential, std::exception_ptr error);

    std::shared_ptr<QuorvelPlatform::Authenticator> m_authenticator;
    Anchor m_anchorSource;
    std::shared_ptr<Open> m_open;
    QPointer<QObject> m_anchor;
};

} // namespace Quorvel
