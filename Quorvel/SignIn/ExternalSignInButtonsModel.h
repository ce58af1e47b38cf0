#pragma once

#include "Kit/InputConnections.h"
#include "Support/IdListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("SignIn/AuthFormModel.h")

namespace Quorvel {

class ActionRunner;
class AppModel;
class AuthFormModel;

// One "Continue with …" button.
struct ProviderButton {
    QString id;          // the provider's name ("google")
    QString displayName; // "Google"
    QString title;       // "Continue with Google", or "Opening Google…" while it runs
    QString mark;        // ProviderMark's kind: "google", "apple" or ""

    friend bool operator==(const ProviderButton&, const ProviderButton&) = default;
};

class ProviderButtonList : public QuorvelKit::IdListModel<ProviderButton> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ProviderButtonList(QObject* parent = nullptr);
};

// The block over the sign-in and registration forms: one button per outside
// sign-in provider of the server, the terms sentence when the server names
// terms, and the "or with email" divider; nothing at all without providers.
// A press runs the browser sign-in through the app model and writes the host
// form's `pending` and `errors`. While it runs, "Cancel" ends it as a closed
// browser would (the browser cannot tell the app it was closed).
class ExternalSignInButtonsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AuthFormModel* form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QAbstractListModel* buttons READ buttonList CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool showsTerms READ showsTerms NOTIFY termsChanged)
    Q_PROPERTY(QString termsUrl READ termsUrl NOTIFY termsChanged)
    Q_PROPERTY(QVariant privacyUrl READ privacyUrl NOTIFY termsChanged)
    // The provider whose sign-in this block started; "" when none runs.
    Q_PROPERTY(QString opening READ opening NOTIFY openingChanged)

public:
    explicit ExternalSignInButtonsModel(QObject* parent = nullptr);
    // A sign-in this block started ends with it: its Cancel goes too (the
    // user left the form for another one).
    ~ExternalSignInButtonsModel() override;

    AuthFormModel* form() const { return m_form; }
    void setForm(AuthFormModel* form);
    ProviderButtonList& buttons() { return m_buttons; }
    QAbstractListModel* buttonList() { return &m_buttons; }
    bool shown() const { return m_buttons.count() > 0; }
    bool showsTerms() const { return !m_termsUrl.isEmpty(); }
    QString termsUrl() const { return m_termsUrl; }
    QVariant privacyUrl() const { return m_privacyUrl; }
    QString opening() const { return m_opening; }

    // The mark drawn for a provider's name: "google", "apple" or "" (none).
    static QString markFor(const QString& name);

    // A provider's button.
    Q_INVOKABLE void start(const QString& provider);
    // "Cancel" under the buttons while a sign-in runs.
    Q_INVOKABLE void cancel();

signals:
    void formChanged();
    void shownChanged();
    void termsChanged();
    void openingChanged();

private:
    void refresh();
    void finished(std::exception_ptr failure);

    QPointer<AuthFormModel> m_form;
    InputConnections m_formConnections;
    ActionRunner* m_actions;
    ProviderButtonList m_buttons;
    QString m_termsUrl;
    QVariant m_privacyUrl;
    QString m_opening;
    // The app model whose browser sign-in this block started.
    QPointer<AppModel> m_signingIn;
    std::optional<QString> m_invitation;
};

} // namespace Quorvel
