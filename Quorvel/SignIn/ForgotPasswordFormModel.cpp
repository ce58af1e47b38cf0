#include "SignIn/ForgotPasswordFormModel.h"

#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "Services/AppModel/AppModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Trimming.h"

namespace Quorvel {

namespace {

QCoro::Task<void> sendLink(QPointer<ForgotPasswordFormModel> form, QPointer<AppModel> app, QString email)
{
    std::exception_ptr failure;
    try {
        if (app) {
            const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
            co_await client->session()->forgotPassword(email);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!form) co_return;
    if (failure) {
        form->setErrors(FormErrors::fromError(failure, {QStringLiteral("email")}));
    } else {
        emit form->sent(email);
        if (form && form->view()) form->view()->showResetSent(email);
    }
    if (form) form->setPending(false);
}

} // namespace

ForgotPasswordFormModel::ForgotPasswordFormModel(QObject* parent) : AuthFormModel(parent) {}

void ForgotPasswordFormModel::submit()
{
    if (pending() || !view()) return;
    const QString email = QuorvelKit::trimmingWhitespaceAndNewlines(view()->email());
    FormErrors found;
    if (const auto message = emailError(email)) found.fields[QStringLiteral("email")] = *message;
    setErrors(found);
    if (!found.fields.empty()) return;
    setPending(true);
    sendLink(this, app(), email);
}

} // namespace Quorvel

#include "moc_ForgotPasswordFormModel.cpp"
