/*
 * Derives a sign-in form's banner and passkey flag from the form's errors and the app model, and
 * turns its two actions into coroutines handed to submitAction. Error, notice and server signals
 * all lead to refresh(), which recomputes everything and notifies only on a difference. submit()
 * checks its input locally and starts a task only when neither field has a message.
 */
#include "SignIn/SignInFormModel.h"

#include "Services/AppModel/AppModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"

namespace Quorvel {

using QuorvelKit::assign;

namespace {

// These are the same spellings submit() uses as keys of found.fields and in focusRequested, so a
// renamed field must change in all of them.
const QSet<QString> knownNames{QStringLiteral("email"), QStringLiteral("password")};

} // namespace

SignInFormModel::SignInFormModel(QObject* parent) : AuthFormModel(parent)
{
    connect(this, &AuthFormModel::errorsChanged, this, &SignInFormModel::refresh);
}

void SignInFormModel::attached()
{
    if (AppModel* model = app()) {
        // UniqueConnection lets attached() run again with the same model without refresh() being
        // called twice per signal. It needs a member function as the slot; a lambda could not be
        // recognised as a duplicate.
        connect(model, &AppModel::signInNoticeChanged, this, &SignInFormModel::refresh, Qt::UniqueConnection);
        connect(model, &AppModel::serverChanged, this, &SignInFormModel::refresh, Qt::UniqueConnection);
    }
    refresh();
}

void SignInFormModel::refresh()
{
    AppModel* const model = app();
    QString kind;
    QString text;
    // A form error hides the notice. With neither, both strings stay empty, which clears a banner
    // shown earlier.
    if (errors().form) {
        kind = QStringLiteral("error");
        text = *errors().form;
    } else if (model && model->signInNotice()) {
        kind = QStringLiteral("notice");
        text = *model->signInNotice();
    }
    // Kind and text share one signal, so both are stored before it is emitted and a handler never
    // reads a new kind with an old text.
    if (kind != m_bannerKind || text != m_bannerText) {
        m_bannerKind = kind;
        m_bannerText = text;
        emit bannerChanged();
    }
    assign(this, m_showsPasskey, model && model->passkeysAvailable(), &SignInFormModel::showsPasskeyChanged);
}

void SignInFormModel::setPassword(const QString& password)
{
    assign(this, m_password, password, &SignInFormModel::passwordChanged);
}

void SignInFormModel::submit()
{
    if (pending() || !view()) return;
    const QString email = QuorvelKit::trimmingWhitespaceAndNewlines(view()->email());

    FormErrors found;
    if (const auto message = emailError(email)) found.fields[QStringLiteral("email")] = *message;
    if (m_password.isEmpty()) found.fields[QStringLiteral("password")] = QStringLiteral("Enter your password.");
    // Passed on even when nothing was found, so that messages from an earlier attempt do not
    // outlast a corrected form.
    setErrors(found);
    if (!found.fields.empty()) {
        // With both fields wrong the e-mail gets the focus; the password gets it only when the
        // e-mail passed.
        emit focusRequested(found.fields.count(QStringLiteral("email")) ? QStringLiteral("email")
                                                                         : QStringLiteral("password"));
        return;
    }
    // The task holds copies of both texts, so later typing does not alter a request under way, and
    // the QPointer turns null if the app model is destroyed before the task starts. Captures live
    // in the closure and not in the coroutine frame, so the closure must stay alive until the task
    // ends.
    submitAction([app = QPointer<AppModel>(app()), email, password = m_password]() -> QCoro::Task<void> {
        if (app) co_await app->signIn(email, password);
    }, knownNames);
}

void SignInFormModel::usePasskey()
{
    if (pending()) return;
    setErrors({});
    submitAction([app = QPointer<AppModel>(app())]() -> QCoro::Task<void> {
        if (app) co_await app->signInWithPasskey();
    }, {});
}

} // namespace Quorvel

#include "moc_SignInFormModel.cpp"
