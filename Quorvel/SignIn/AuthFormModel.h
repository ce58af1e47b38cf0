#pragma once

#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("SignIn/AuthViewModel.h")

namespace Quorvel {

class AppModel;
class AuthViewModel;

// What every form of the sign-in screen has: the screen it belongs to (which
// holds the app model and the shared e-mail address), its messages and its
// pending flag. The external sign-in buttons write a host form's `pending`
// and `errors`, so one flag disables every button of the form.
//
// Every primary action returns at once while `pending`: Return in a field
// calls it directly, past the disabled button. Focus moves are requests
// (`focusRequested`, "" for none) that the view carries out.
class AuthFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the sign-in forms.")
    Q_PROPERTY(Quorvel::AuthViewModel* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(Quorvel::FormErrors errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit AuthFormModel(QObject* parent = nullptr);

    AuthViewModel* view() const { return m_view; }
    void setView(AuthViewModel* view);
    AppModel* app() const;
    const FormErrors& errors() const { return m_errors; }
    void setErrors(FormErrors errors);
    bool pending() const { return m_pending; }
    void setPending(bool pending);

signals:
    void viewChanged();
    void errorsChanged();
    void pendingChanged();
    // The field that should take the focus; "" takes it from every field.
    void focusRequested(const QString& field);

protected:
    // The view or its app model changed.
    virtual void attached() {}
    // Runs the form's request with `pending` set; a failure becomes the
    // form's messages (the server's for `fields`, else the form's), and
    // `pending` clears either way.
    void submitAction(ActionRunner::Action start, QSet<QString> fields);
    // Runs other work of the form; a failure goes to `failed`.
    void runAction(ActionRunner::Action start, ActionRunner::Failed failed);

private:
    QPointer<AuthViewModel> m_view;
    InputConnections m_viewConnections;
    ActionRunner* m_actions;
    FormErrors m_errors;
    bool m_pending = false;
};

} // namespace Quorvel
