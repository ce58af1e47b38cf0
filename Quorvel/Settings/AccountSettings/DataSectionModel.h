#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace QuorvelPlatform {
class SavePanel;
}

namespace Quorvel {

class ActionRunner;
class AppModel;

// The Account tab's "Your data": the export of everything to a JSON file
// the user chooses, and the deletion of the account, confirmed in a sheet
// that asks for the password when the account has one (absent counts as
// having one).
//
// The sheet's Delete Account is enabled only while no deletion runs and,
// for a password account, once a password is typed; Return deletes only
// from the password field (`returnDeletes`), so an account without a
// password must click. Cancel and Escape are disabled while the request
// runs. A successful deletion signs out with "Your account was deleted.",
// which removes the account's local data and tokens; the section goes with
// the signed-in views and is never touched afterwards.
class DataSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY appChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deleteChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY deleteChanged)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteChanged)
    Q_PROPERTY(bool deleteRunning READ deleteRunning NOTIFY deleteChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY deleteChanged)
    Q_PROPERTY(bool returnDeletes READ returnDeletes NOTIFY deleteChanged)

public:
    static inline const QString exportedNotice = QStringLiteral("Your data was exported");
    static inline const QString exportFailed = QStringLiteral("Couldn't export your data.");
    static inline const QString deletedNotice = QStringLiteral("Your account was deleted.");

    explicit DataSectionModel(QObject* parent = nullptr);
    ~DataSectionModel() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    // Where the export is saved; the desktop's file dialog unless a test sets one.
    void setSavePanel(std::shared_ptr<QuorvelPlatform::SavePanel> panel);

    bool hasPassword() const;
    bool exporting() const { return m_exporting; }
    bool deleting() const { return m_deleting; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const QString& deleteError() const { return m_deleteError; }
    bool deleteRunning() const { return m_deleteRunning; }
    bool canDelete() const { return !m_deleteRunning && (!hasPassword() || !m_password.isEmpty()); }
    bool returnDeletes() const { return hasPassword() && canDelete(); }

    Q_INVOKABLE void exportData();
    Q_INVOKABLE void openDelete();
    // Cancel and Escape: the sheet closes and the password is emptied; the
    // last message stays. Nothing while a deletion runs.
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();

signals:
    void appChanged();
    void exportingChanged();
    void deleteChanged();
    // An export or a failed deletion ended (tests).
    void exportEnded();
    void deleteFailed();

private:
    void setExporting(bool exporting);

    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
    std::shared_ptr<QuorvelPlatform::SavePanel> m_savePanel;
    bool m_exporting = false;
    bool m_deleting = false;
    QString m_password;
    QString m_deleteError;
    bool m_deleteRunning = false;
    ActionRunner* m_actions;
};

} // namespace Quorvel
