#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("AppModel/AppModel.h")
Q_MOC_INCLUDE("Desktop/Desktop.h")

namespace Quorvel {

class AppModel;
class Desktop;

// The tray panel's texts: the running entry's description ("No
// description" when it has none) and clock, or a status line without a
// running entry; and "Open Quorvel".
class MenuBarPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

public:
    explicit MenuBarPanelModel(QObject* parent = nullptr);
    ~MenuBarPanelModel() override;

    AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    Desktop* desktop() const { return m_desktop; }
    void setDesktop(Desktop* desktop);

    bool isRunning() const;
    QString description() const;
    bool hasDescription() const;
    QString clock() const;
    // Without a running entry: "Loading…" while the workspace opens, "Sign
    // in to start tracking your time." before sign-in, "No timer running."
    // in an open workspace.
    QString statusText() const;

    // "Open Quorvel": the main window, shown and brought forward.
    Q_INVOKABLE void openMainWindow();

signals:
    void modelChanged();
    void desktopChanged();
    void changed();

private:
    void follow();

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace Quorvel
