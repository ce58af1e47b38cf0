/*
 * Holds the two inputs of a report tab and calls the subclass's `refresh()` when either is
 * replaced or when a signal of the state fires. Subclasses read through `settings()`, write back
 * through `writeSettings()` and pass their totals to `setFigures()`.
 */
#include "Reports/ReportCharts/ReportTabModel.h"

#include "Reports/ReportCharts/ReportFigure.h"
#include "Reports/ReportsState.h"
#include "Support/Assign.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

namespace Quorvel {

ReportTabModel::ReportTabModel(QObject* parent)
    : QObject(parent)
{
}

ReportTabModel::~ReportTabModel() = default;

QuorvelKit::Tracker* ReportTabModel::tracker() const { return m_tracker.data(); }

ReportsState* ReportTabModel::reportsState() const { return m_state.data(); }

void ReportTabModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    emit inputsChanged();
    refresh();
}

void ReportTabModel::setReportsState(ReportsState* state)
{
    if (state == m_state) return;
    // The old state's connections go before the new state is stored; otherwise its signals would
    // keep refreshing this tab.
    m_stateConnections.reset();
    m_state = state;
    if (m_state) {
        m_stateConnections.track(m_state, &ReportsState::settingsChanged, this, [this] { refresh(); });
        m_stateConnections.add(connectReport(*m_state));
    }
    emit inputsChanged();
    refresh();
}

const QuorvelKit::ReportSettings& ReportTabModel::settings() const
{
    // The function returns a reference, so the fallback has to outlive the call. It also serves
    // after the state is destroyed, when the `QPointer` reads as null.
    static const QuorvelKit::ReportSettings empty;
    return m_state ? m_state->settings() : empty;
}

void ReportTabModel::writeSettings(QuorvelKit::ReportSettings settings)
{
    if (m_state) m_state->setSettings(std::move(settings));
}

void ReportTabModel::setFigures(const QuorvelAPI::ReportTotals* totals, const QString& currency)
{
    QVariantList figures;
    // Null totals or no tracker leave the list empty, which clears figures shown earlier.
    if (totals && m_tracker)
        for (const ReportFigure& figure : ReportFigure::figures(*totals, currency, m_tracker->time()))
            figures.append(QVariantMap{{QStringLiteral("label"), figure.label},
                                       {QStringLiteral("value"), figure.value},
                                       {QStringLiteral("note"), figure.note}});
    QuorvelKit::assign(this, m_figures, std::move(figures), &ReportTabModel::figuresChanged);
}

} // namespace Quorvel

#include "moc_ReportTabModel.cpp"
