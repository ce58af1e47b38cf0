#pragma once

#include "Coding/Instant.h"
#include "Records/SessionResponse.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace QuorvelKit {
class QuorvelClient;
}

namespace Quorvel {

class ActionRunner;
class AppModel;

// The Account tab's "Where you're signed in": one row per session the
// server lists, this computer's first, then the most recently active; a
// row's "Sign Out" and "Sign Out Everywhere Else" revoke and reload the
// list. Each press starts its own task; the last load to end decides the
// rows and the error. A failed load keeps the rows.
class DevicesSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    // Each row: {id, name, status, isCurrent}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool showsSignOutOthers READ showsSignOutOthers NOTIFY rowsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static inline const QString othersNotice = QStringLiteral("Signed out everywhere else");

    explicit DevicesSectionModel(QObject* parent = nullptr);
    ~DevicesSectionModel() override;

    // The display order: the current session first, then by `lastActiveAt`,
    // newest first; equal ones keep the server's order.
    static void sessionOrder(std::vector<QuorvelAPI::SessionResponse>& sessions);
    // A row's two lines.
    static QString deviceName(const QuorvelAPI::SessionResponse& session);
    static QString status(const QuorvelAPI::SessionResponse& session, QuorvelAPI::Instant now);

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    // The moment the status lines are measured from; the system clock unless set.
    void setClock(std::function<QuorvelAPI::Instant()> clock) { m_clock = std::move(clock); }

    const std::vector<QuorvelAPI::SessionResponse>& sessions() const { return m_sessions; }
    QVariantList rows() const;
    bool showsSignOutOthers() const { return m_sessions.size() >= 2; }
    const QString& error() const { return m_error; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void signOut(const QString& id);
    Q_INVOKABLE void signOutEverywhereElse();

signals:
    void appChanged();
    void rowsChanged();
    void errorChanged();
    // A load, or a revocation that failed, ended (tests).
    void loadEnded();
    void revokeFailed();

private:
    // Lists the sessions and writes the outcome while the section exists.
    static QCoro::Task<void> reload(QPointer<DevicesSectionModel> self,
                                    std::shared_ptr<QuorvelKit::QuorvelClient> client);
    void setError(const QString& error);
    // Revokes through `revoke`, then reloads; a failed revocation becomes
    // the error.
    void revoke(std::function<QCoro::Task<void>(std::shared_ptr<QuorvelKit::QuorvelClient>)> revoke,
                QString notice);

    QPointer<AppModel> m_app;
    std::function<QuorvelAPI::Instant()> m_clock;
    std::vector<QuorvelAPI::SessionResponse> m_sessions;
    QString m_error;
    ActionRunner* m_actions;
};

} // namespace Quorvel
