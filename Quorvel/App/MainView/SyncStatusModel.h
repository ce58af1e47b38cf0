#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class AppModel;

// The toolbar's sync status: changes in conflict to review, offline (with
// the number of changes waiting), syncing, or nothing, by the open account's
// outbox, the network and whether a tracker is open. `reviewing` is the
// view's flag for the open conflicts popover.
class SyncStatusModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(State state READ state NOTIFY statusChanged)
    Q_PROPERTY(QString stateName READ stateName NOTIFY statusChanged)
    Q_PROPERTY(QString text READ text NOTIFY statusChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY statusChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY statusChanged)
    Q_PROPERTY(bool reviewing READ reviewing WRITE setReviewing NOTIFY reviewingChanged)

public:
    enum class State { idle, conflicts, offline, syncing };
    Q_ENUM(State)

    // What the item shows.
    struct Status {
        State state = State::idle;
        QString text;
        QString helpText;
        QString symbol;
        friend bool operator==(const Status&, const Status&) = default;
    };
    // The first state whose condition holds.
    struct Inputs {
        bool account = false;
        int conflicts = 0;
        bool tracker = false;
        bool online = true;
        bool outboxOffline = false;
        int pending = 0;
    };
    static Status status(const Inputs& inputs);

    explicit SyncStatusModel(QObject* parent = nullptr);
    ~SyncStatusModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    State state() const { return m_status.state; }
    QString stateName() const;
    QString text() const { return m_status.text; }
    QString helpText() const { return m_status.helpText; }
    QString symbol() const { return m_status.symbol; }
    bool reviewing() const { return m_reviewing; }
    void setReviewing(bool reviewing);

signals:
    void modelChanged();
    void statusChanged();
    void reviewingChanged();

private:
    void followAccount();
    void update();

    QPointer<AppModel> m_model;
    InputConnections m_outbox;
    Status m_status;
    bool m_reviewing = false;
};

} // namespace Quorvel
