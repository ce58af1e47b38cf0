#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class AppModel;

// The toolbar's account menu: who is signed in, the web app's pages (the
// workspace's settings and team only for its admins) and "Sign Out".
class AccountMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Shown only while a user is signed in.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // "Workspace Settings…" and "Team…".
    Q_PROPERTY(bool showsWorkspaceItems READ showsWorkspaceItems NOTIFY changed)

public:
    // Hands an address to the system to open; none: the app model opens it
    // (AppModel::openWeb, which says so when no browser opens it).
    using Opener = std::function<void(const QUrl&)>;

    explicit AccountMenuModel(QObject* parent = nullptr);
    ~AccountMenuModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    bool shown() const;
    QString fullName() const;
    QString email() const;
    bool showsWorkspaceItems() const;

    // Opens the web app's page at the path ("account", "settings", "team", "timer").
    Q_INVOKABLE void openWeb(const QString& path) const;
    Q_INVOKABLE void signOut() const;

signals:
    void modelChanged();
    void changed();

private:
    QPointer<AppModel> m_model;
    Opener m_opener;
};

} // namespace Quorvel
