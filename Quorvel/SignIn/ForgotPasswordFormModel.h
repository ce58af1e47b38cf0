#pragma once

#include "SignIn/AuthFormModel.h"

namespace Quorvel {

// The forgotten-password form: asks the current server to send a reset link
// to the shared (trimmed) e-mail; once the server accepted, the screen shows
// that the link was sent to that address.
class ForgotPasswordFormModel : public AuthFormModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ForgotPasswordFormModel(QObject* parent = nullptr);

    // "Send reset link".
    Q_INVOKABLE void submit();

signals:
    // The server accepted the request for this address.
    void sent(const QString& email);
};

} // namespace Quorvel
