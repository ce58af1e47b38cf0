#pragma once

#include "Coding/Instant.h"
#include "Kit/ActionModel.h"
#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

// The entries that changed on another device while a change of this device
// waited: one row per queued change that carries the server's version, in
// queue order, with this device's version ("Yours", absent for a queued
// delete) beside the server's. "Keep mine" and "Keep theirs" settle a row
// through the outbox; each row is `working` until its settling ends. The
// view closes (`done`) when the list becomes empty, never for a list that
// was empty when the model was given its tracker. Main thread only.
class EntryConflictsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY rowsChanged)
    // Maps: seq, working, and for "yours" and "theirs" the keys
    // <side>Deleted, <side>Description, <side>HasProject, <side>ProjectName,
    // <side>ProjectColor, <side>Times.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    // Why the last settling failed; empty while none did.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit EntryConflictsModel(QObject* parent = nullptr);
    ~EntryConflictsModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);

    const QVariantList& rows() const { return m_rows; }
    bool empty() const { return m_rows.isEmpty(); }
    QString errorText() const { return m_actions->errorText(); }

    // "Today, 09:00–10:00", "…–running", on the user's 12- or 24-hour clock.
    QString timesText(const QuorvelAPI::TimeEntryResponse& entry) const;

    Q_INVOKABLE void keepMine(qint64 seq);
    Q_INVOKABLE void keepTheirs(qint64 seq);
    Q_INVOKABLE bool isWorking(qint64 seq) const { return m_working.contains(seq); }

    // The present for the day titles; the tracker's clock unless a test sets one.
    void setClock(std::function<QuorvelAPI::Instant()> clock) { m_clock = std::move(clock); }

signals:
    void rowsChanged();
    void errorTextChanged();
    // The list became empty.
    void done();

private:
    void rebuild();
    void settle(qint64 seq, bool mine);
    QVariantMap side(const QString& name, const std::optional<QuorvelAPI::TimeEntryResponse>& entry) const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    QVariantList m_rows;
    QSet<qint64> m_working;
    std::optional<bool> m_wasEmpty;
    std::function<QuorvelAPI::Instant()> m_clock;
    InputConnections m_connections;
    ActionRunner* m_actions;
};

} // namespace Quorvel
