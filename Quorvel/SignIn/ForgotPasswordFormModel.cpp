/*
 * Checks the shared e-mail, asks the current server's session for a reset link, then announces it
 * and moves the screen on. The request runs through submitAction, so a thrown failure skips the
 * success steps and becomes a message of the form.
 */
#include "SignIn/ForgotPasswordFormModel.h"

#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "Services/AppModel/AppModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Trimming.h"

namespace Quorvel {

ForgotPasswordFormModel::ForgotPasswordFormModel(QObject* parent) : AuthFormModel(parent) {}

void ForgotPasswordFormModel::submit()
{
    if (pending() || !view()) return;
    const QString email = QuorvelKit::trimmingWhitespaceAndNewlines(view()->email());
    FormErrors found;
    if (const auto message = emailError(email)) found.fields[QStringLiteral("email")] = *message;
    // Set even when nothing was found, which clears the messages of an earlier attempt.
    setErrors(found);
    if (!found.fields.empty()) return;
    submitAction([form = QPointer<ForgotPasswordFormModel>(this), app = QPointer<AppModel>(app()),
                  email]() -> QCoro::Task<void> {
        if (app) {
            // This shared pointer keeps the client alive across the wait.
            const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
            const QPointer<QuorvelKit::AuthSession> session = client ? client->session() : nullptr;
            if (!session) throw std::runtime_error("The session ended.");
            co_await session->forgotPassword(email);
        }
        if (!form) co_return;
        emit form->sent(email);
        // Checked again because a slot connected to sent may have destroyed the form.
        if (form && form->view()) form->view()->showResetSent(email);
    }, {QStringLiteral("email")});
}

} // namespace Quorvel

#include "moc_ForgotPasswordFormModel.cpp"
