/*
 * Checks the registration fields, then creates the account on the current server and loads it.
 * attached and refreshTerms copy the server's terms addresses, which decide whether the agreement
 * is required. submit gathers the local problems and starts a request only when there are none.
 * Registering and loading run as one action, so pending covers both.
 */
#include "SignIn/RegisterFormModel.h"

#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "QuickEntry/PaletteMatch.h"
#include "Services/AppModel/AppModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"

#include <QTimeZone>

namespace Quorvel {

using QuorvelKit::assign;

RegisterFormModel::RegisterFormModel(QObject* parent) : AuthFormModel(parent) {}

void RegisterFormModel::attached()
{
    // attached can run again with the same app, and the unique connection keeps refreshTerms from
    // running twice per signal.
    if (AppModel* model = app())
        connect(model, &AppModel::serverInfoChanged, this, &RegisterFormModel::refreshTerms, Qt::UniqueConnection);
    refreshTerms();
}

void RegisterFormModel::refreshTerms()
{
    AppModel* const model = app();
    const AppModel::TermsAddresses addresses = model ? model->termsAddresses() : AppModel::TermsAddresses{};
    const QString terms = addresses.terms;
    const QVariant privacy = addresses.privacy ? QVariant(*addresses.privacy) : QVariant();
    // One signal serves both addresses and showsTerms, so a change of either address emits it.
    if (terms == m_termsUrl && privacy == m_privacyUrl) return;
    m_termsUrl = terms;
    m_privacyUrl = privacy;
    emit termsChanged();
}

void RegisterFormModel::setFullName(const QString& name)
{
    assign(this, m_fullName, name, &RegisterFormModel::fullNameChanged);
}

void RegisterFormModel::setPassword(const QString& password)
{
    assign(this, m_password, password, &RegisterFormModel::passwordChanged);
}

void RegisterFormModel::setAcceptTerms(bool accept)
{
    assign(this, m_acceptTerms, accept, &RegisterFormModel::acceptTermsChanged);
}

QSet<QString> RegisterFormModel::knownNames() const
{
    QSet<QString> names{QStringLiteral("fullName"), QStringLiteral("email"), QStringLiteral("password")};
    if (showsTerms()) names.insert(QStringLiteral("acceptTerms"));
    return names;
}

void RegisterFormModel::submit()
{
    if (pending() || !view()) return;
    // Trimmed before the check as well as for sending, so a name of spaces counts as empty. The
    // password is used exactly as typed.
    const QString name = QuorvelKit::trimmingWhitespaceAndNewlines(m_fullName);
    const QString email = QuorvelKit::trimmingWhitespaceAndNewlines(view()->email());

    FormErrors found;
    if (name.isEmpty()) found.fields[QStringLiteral("fullName")] = QStringLiteral("Enter your name.");
    if (const auto message = emailError(email)) found.fields[QStringLiteral("email")] = *message;
    // QString::size would count UTF-16 units: seven emoji of two units each have size 14 but are
    // seven characters, so they are refused. The message spells out the 8 and must change along
    // with minimumPasswordLength.
    if (QuorvelKit::PaletteMatch::characters(m_password).size() < minimumPasswordLength)
        found.fields[QStringLiteral("password")] = QStringLiteral("Use at least 8 characters.");
    if (showsTerms() && !m_acceptTerms)
        found.fields[QStringLiteral("acceptTerms")] =
            QStringLiteral("Agree to the terms of service and privacy policy to create an account.");
    setErrors(found);
    if (!found.fields.empty()) {
        QString focus;
        // The first name in this list with a message gets the focus: with email and password both
        // wrong, it is email. If only the agreement is missing, focus stays "", which takes the
        // focus from every field.
        for (const char* field : {"fullName", "email", "password"}) {
            if (found.fields.count(QLatin1String(field))) {
                focus = QLatin1String(field);
                break;
            }
        }
        emit focusRequested(focus);
        return;
    }
    // The values are copied, so edits made during the request do not alter it.
    submitAction([app = QPointer<AppModel>(app()), name, email, password = m_password,
                  acceptTerms = m_acceptTerms]() -> QCoro::Task<void> {
        if (!app) co_return;
        // The session of the server the registration began on lives across the wait.
        const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
        const QString timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        co_await client->session()->register_(name, email, password, acceptTerms, timeZone);
        // A different client means the app changed servers during the wait; the account is then
        // not loaded into it.
        if (app && app->client() == client) {
            app->clearSignInNotice();
            co_await app->loadAccount();
        }
    }, knownNames());
}

} // namespace Quorvel

#include "moc_RegisterFormModel.cpp"
