#pragma once

#include "Kit/ActionModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

class AppModel;

// The least sign-in form: an e-mail and a password handed to the app model.
// `errorText` holds the failure's description; `busy` while it runs.
class PasswordSignInModel : public ActionModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit PasswordSignInModel(QObject* parent = nullptr);

    AppModel* model() const;
    void setModel(AppModel* model);

    Q_INVOKABLE void signIn(const QString& email, const QString& password);

signals:
    void modelChanged();

private:
    QPointer<AppModel> m_model;
};

} // namespace Quorvel
