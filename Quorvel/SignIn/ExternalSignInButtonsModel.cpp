/*
 * Offers one button per external sign-in provider and runs the browser sign-in for the pressed
 * one. setForm connects to the host form, its view and its app model, and refresh rebuilds the
 * rows and terms from that app. start marks the host form pending and remembers the provider and
 * the app; finished undoes this after success and failure alike.
 */
#include "SignIn/ExternalSignInButtonsModel.h"

#include "Kit/ActionModel.h"
#include "Services/AppModel/AppModel.h"
#include "Services/SignIn/BrowserSignIn.h"
#include "SignIn/AuthFormModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Assign.h"

namespace Quorvel {

// Maps the row's fields to the role names that QML delegates read; the id is published as "name".
ProviderButtonList::ProviderButtonList(QObject* parent)
    : IdListModel({role<&ProviderButton::id>("name"), role<&ProviderButton::displayName>("displayName"),
                   role<&ProviderButton::title>("title"), role<&ProviderButton::mark>("mark")},
                  parent)
{
}

ExternalSignInButtonsModel::ExternalSignInButtonsModel(QObject* parent)
    : QObject(parent), m_actions(new ActionRunner(this))
{
    connect(&m_buttons, &ProviderButtonList::countChanged, this, &ExternalSignInButtonsModel::shownChanged);
}

ExternalSignInButtonsModel::~ExternalSignInButtonsModel()
{
    // Cancels only a sign-in begun here: m_opening is empty when none runs, and m_signingIn is
    // null once its app is gone.
    if (!m_opening.isEmpty() && m_signingIn) m_signingIn->browserSignIn().cancel();
}

void ExternalSignInButtonsModel::setForm(AuthFormModel* form)
{
    if (m_form == form) return;
    m_formConnections.reset();
    m_form = form;
    if (m_form) {
        // Can run several times for the same app; Qt::UniqueConnection keeps refresh from being
        // connected twice.
        const auto attach = [this] {
            if (AppModel* app = m_form ? m_form->app() : nullptr)
                m_formConnections.add(connect(app, &AppModel::serverInfoChanged, this,
                                              &ExternalSignInButtonsModel::refresh, Qt::UniqueConnection));
            refresh();
        };
        m_formConnections.track(m_form, &AuthFormModel::viewChanged, this, attach);
        m_formConnections.track(m_form->view(), &AuthViewModel::appChanged, this, attach);
        attach();
    } else {
        refresh();
    }
    emit formChanged();
}

QString ExternalSignInButtonsModel::markFor(const QString& name)
{
    if (name == QLatin1String("google") || name == QLatin1String("apple")) return name;
    return {};
}

void ExternalSignInButtonsModel::refresh()
{
    AppModel* const app = m_form ? m_form->app() : nullptr;
    std::vector<ProviderButton> rows;
    if (app) {
        for (const auto& provider : app->signInProviders()) {
            // The title depends on m_opening, so start and finished change that before they call
            // refresh.
            const QString title = provider.name == m_opening
                ? QStringLiteral("Opening ") + provider.displayName + QChar(0x2026)
                : QStringLiteral("Continue with ") + provider.displayName;
            rows.push_back({provider.name, provider.displayName, title, markFor(provider.name)});
        }
    }
    m_buttons.setRows(std::move(rows));

    const AppModel::TermsAddresses addresses = app ? app->termsAddresses() : AppModel::TermsAddresses{};
    const QString terms = addresses.terms;
    // A missing privacy address becomes an invalid QVariant, which QML sees as undefined.
    const QVariant privacy = addresses.privacy ? QVariant(*addresses.privacy) : QVariant();
    if (terms != m_termsUrl || privacy != m_privacyUrl) {
        m_termsUrl = terms;
        m_privacyUrl = privacy;
        emit termsChanged();
    }
}

void ExternalSignInButtonsModel::start(const QString& provider)
{
    if (!m_form || m_form->pending()) return;
    AppModel* const app = m_form->app();
    if (!app) return;
    m_form->setErrors({});
    m_form->setPending(true);
    QuorvelKit::assign(this, m_opening, provider, &ExternalSignInButtonsModel::openingChanged);
    // Remembered apart from the form, so that cancel reaches the app the sign-in began on even if
    // the form's app changes meanwhile.
    m_signingIn = app;
    refresh();
    // After a normal return the coroutine calls finished itself; a throw skips that line and the
    // failure handler calls it instead.
    m_actions->run(
        [self = QPointer<ExternalSignInButtonsModel>(this), app = QPointer<AppModel>(app), provider,
         invitation = m_invitation]() -> QCoro::Task<void> {
            if (app) co_await app->signInWithBrowser(provider, invitation);
            if (self) self->finished(nullptr);
        },
        [this](std::exception_ptr failure) { finished(failure); });
}

void ExternalSignInButtonsModel::cancel()
{
    if (m_opening.isEmpty() || !m_signingIn) return;
    // Only asks the sign-in to stop; pending and m_opening stay set until the action ends and
    // reaches finished.
    m_signingIn->browserSignIn().cancel();
}

void ExternalSignInButtonsModel::finished(std::exception_ptr failure)
{
    if (m_form) {
        // No field names are passed, since the buttons have no input fields to put a message
        // beside.
        if (failure) m_form->setErrors(FormErrors::fromError(failure, {}));
        m_form->setPending(false);
    }
    QuorvelKit::assign(this, m_opening, QString(), &ExternalSignInButtonsModel::openingChanged);
    m_signingIn.clear();
    refresh();
}

} // namespace Quorvel

#include "moc_ExternalSignInButtonsModel.cpp"
