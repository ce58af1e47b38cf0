#pragma once

#include "Coding/Instant.h"
#include "Kit/InputConnections.h"
#include "Support/IdListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QLocale;

namespace QuorvelKit {
class UserTime;
}

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class ActionRunner;
class AppModel;

// One passkey of the account.
struct PasskeyRow {
    QString id;
    QString name;
    QString added; // "Added " and the day it was made

    friend bool operator==(const PasskeyRow&, const PasskeyRow&) = default;
};

class PasskeyRowList : public QuorvelKit::IdListModel<PasskeyRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PasskeyRowList(QObject* parent = nullptr);
};

// The account's passkeys in the settings: the list (loaded each time the
// section shows), the form that adds a passkey for this computer (only where
// passkeys are available), removal after a question, and the one error line.
// Successes are announced through the app's notices.
//
// A removal the server refuses because the passkey is gone (or for any other
// reason) shows its error and reloads the list, so a row that no longer
// exists does not stay.
class PasskeysSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QAbstractListModel* passkeys READ passkeyList CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // "" for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY showsEmptyChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY accountChanged)
    Q_PROPERTY(bool offersAdding READ offersAdding NOTIFY accountChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY accountChanged)
    Q_PROPERTY(QString removalMessage READ removalMessage NOTIFY accountChanged)
    // The removal question shows while a passkey is being asked about.
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY removingChanged)

public:
    static constexpr int maximumPasskeys = 10;
    static constexpr int maximumNameLength = 100;

    explicit PasskeysSectionModel(QObject* parent = nullptr);

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    PasskeyRowList& passkeys() { return m_rows; }
    QAbstractListModel* passkeyList() { return &m_rows; }
    bool loading() const { return m_loading; }
    bool pending() const { return m_pending; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString error() const { return m_error; }
    bool showsEmpty() const { return m_showsEmpty; }
    // True unless the server says the account has no password.
    bool hasPassword() const;
    // Only on the hosted server over https.
    bool offersAdding() const;
    bool canAdd() const;
    QString explanation() const;
    QString removalMessage() const;
    bool removing() const { return m_removing.has_value(); }
    QString removeTitle() const;

    // "Added " and the day in the locale's abbreviated date style, in the
    // user's zone.
    static QString addedText(QuorvelAPI::Instant createdAt, const QuorvelKit::UserTime& time, const QLocale& locale);

    // The section is shown: loads the list (the spinner only the first time).
    Q_INVOKABLE void load();
    // "Add a passkey".
    Q_INVOKABLE void add();
    // A row's "Remove": asks first.
    Q_INVOKABLE void askRemove(const QString& id);
    // The question's "Remove <name>".
    Q_INVOKABLE void confirmRemove();
    // The question went away without removing.
    Q_INVOKABLE void cancelRemove();

    // What the tasks report back (main thread).
    void listed(std::optional<std::vector<PasskeyRow>> rows, const QString& failure);
    void added(const QString& failure);
    void removed(const QString& failure);

signals:
    void appChanged();
    void loadingChanged();
    void pendingChanged();
    void nameChanged();
    void passwordChanged();
    void errorChanged();
    void showsEmptyChanged();
    void accountChanged();
    void canAddChanged();
    void removingChanged();

private:
    void setLoading(bool loading);
    void setPending(bool pending);
    void setError(const QString& error);
    void refresh();
    // Loads the list again, then runs `then` (while the section lives).
    void reloadThen(std::function<void(PasskeysSectionModel*)> then);

    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
    PasskeyRowList m_rows;
    bool m_loading = true;
    bool m_pending = false;
    QString m_name;
    QString m_password;
    QString m_error;
    bool m_showsEmpty = false;
    bool m_canAdd = false;
    std::optional<PasskeyRow> m_removing;
    // The list, add and remove requests; each ends in listed, added or removed.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
