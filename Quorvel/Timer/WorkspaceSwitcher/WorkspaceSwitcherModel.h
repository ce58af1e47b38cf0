#pragma once

#include "Kit/InputConnections.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class ActionRunner;
class AppModel;

// The workspace switcher at the top of the sidebar: the current workspace's
// name, the user's workspaces to switch to (the current one marked), "New
// Workspace…" for owners and admins, and the message of a failed switch.
class WorkspaceSwitcherModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Shown only with a signed-in user and a current workspace.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    // One map per workspace in the server's order: "id", "name", "current".
    Q_PROPERTY(QVariantList workspaces READ workspaces NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    // The new-workspace sheet is showing.
    Q_PROPERTY(bool creating READ creating WRITE setCreating NOTIFY creatingChanged)
    // The message of the last failed switch ("" for none): the alert shows while set.
    Q_PROPERTY(QString failure READ failure WRITE setFailure NOTIFY failureChanged)

public:
    explicit WorkspaceSwitcherModel(QObject* parent = nullptr);
    ~WorkspaceSwitcherModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);

    bool shown() const;
    QString name() const;
    QString accessibleName() const;
    QVariantList workspaces() const;
    bool canCreate() const;
    bool creating() const { return m_creating; }
    void setCreating(bool creating);
    QString failure() const { return m_failure; }
    void setFailure(QString failure);

    // Switches to the workspace (the current one included: the app model
    // then sends nothing); a refusal becomes `failure`.
    Q_INVOKABLE void choose(const QString& workspaceId);

signals:
    void modelChanged();
    void changed();
    void creatingChanged();
    void failureChanged();
    // A switch ended (for tests).
    void switchEnded();

private:
    QPointer<AppModel> m_model;
    InputConnections m_modelConnections;
    bool m_creating = false;
    QString m_failure;
    ActionRunner* m_actions;
};

// The new-workspace sheet's form: the typed name, the message beside it and
// whether the creation is under way.
class NewWorkspaceForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The message beside the name field ("" for none).
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit NewWorkspaceForm(QObject* parent = nullptr);
    ~NewWorkspaceForm() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    QString name() const { return m_name; }
    void setName(QString name);
    QString error() const { return m_error; }
    // The creation is under way (the form's action runner is busy).
    bool pending() const;

    // "Create": a blank name is refused without a request; otherwise the
    // trimmed name is sent. Success emits `created` (the sheet closes);
    // a failure puts the server's message for the name, else the error's
    // description, beside the field.
    Q_INVOKABLE void create();

signals:
    void modelChanged();
    void nameChanged();
    void errorChanged();
    void pendingChanged();
    void created();
    // A creation ended, either way (for tests).
    void createEnded();

private:
    void setError(QString error);

    QPointer<AppModel> m_model;
    QString m_name;
    QString m_error;
    ActionRunner* m_actions;
};

} // namespace Quorvel
