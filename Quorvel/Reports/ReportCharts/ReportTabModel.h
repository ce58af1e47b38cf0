#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Reports/ReportsState.h")

namespace QuorvelAPI {
struct ReportTotals;
}

namespace QuorvelKit {
class Tracker;
struct ReportSettings;
} // namespace QuorvelKit

namespace Quorvel {

class ReportsState;

// What the models of the three report tabs share: the tracker (its user's
// time and role) and the reports state they read their report and settings
// from, and the figures of the totals strip. A subclass rebuilds what it
// shows in `refresh()`, which runs when either input is set and when the
// state's settings or the subclass's report change. Main thread only.
class ReportTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the report tabs' models.")
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::ReportsState* reportsState READ reportsState WRITE setReportsState NOTIFY inputsChanged)
    // {label, value, note} per figure of the totals strip.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)

public:
    ~ReportTabModel() override;

    void setTracker(QuorvelKit::Tracker* tracker);
    ReportsState* reportsState() const;
    void setReportsState(ReportsState* state);
    QVariantList figures() const { return m_figures; }

signals:
    void inputsChanged();
    void figuresChanged();

protected:
    explicit ReportTabModel(QObject* parent = nullptr);

    // Rebuilds everything the subclass shows from the inputs.
    virtual void refresh() = 0;
    // Connects the state's signal that tells this tab's report changed to
    // `refresh()`; the base keeps the connection and drops it with the state.
    virtual QMetaObject::Connection connectReport(ReportsState& state) = 0;

    QuorvelKit::Tracker* tracker() const;
    // The state's settings, the empty ones without a state.
    const QuorvelKit::ReportSettings& settings() const;
    // Writes the whole new settings value into the state.
    void writeSettings(QuorvelKit::ReportSettings settings);
    // The figures of these totals; none without a tracker.
    void setFigures(const QuorvelAPI::ReportTotals* totals, const QString& currency);

private:
    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<ReportsState> m_state;
    InputConnections m_stateConnections;
    QVariantList m_figures;
};

} // namespace Quorvel
