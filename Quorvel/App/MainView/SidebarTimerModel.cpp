/*
 * Turns the tracker's running entry into what the sidebar's foot draws. A new app model or tracker
 * goes through followTracker(), which moves the single tracker connection and then recomputes
 * everything. From there update() fills the description, dot and colours behind one shared signal
 * and hands on to updateElapsed(), which has its own signal because it also runs on each tick.
 */
#include "App/MainView/SidebarTimerModel.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Records/ProjectResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

namespace Quorvel {

SidebarTimerModel::SidebarTimerModel(QObject* parent)
    : QObject(parent)
    , m_tick(new QTimer(this))
    , m_actions(new ActionRunner(this))
{
    // The timer is only set up here; updateElapsed() decides when it starts and stops.
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &SidebarTimerModel::updateElapsed);
}

SidebarTimerModel::~SidebarTimerModel() = default;

void SidebarTimerModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    // Covers the old model's own signals only. The link to its tracker has another sender, so
    // followTracker() drops that one through its stored handle.
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::trackerChanged, this, &SidebarTimerModel::followTracker);
        connect(m_model, &AppModel::menuBarClockChanged, this, &SidebarTimerModel::updateElapsed);
    }
    // Runs for a null model too, which empties the fields left by the former one.
    followTracker();
    emit modelChanged();
}

void SidebarTimerModel::followTracker()
{
    disconnect(m_trackerConnection);
    if (m_model && m_model->tracker())
        m_trackerConnection
            = connect(m_model->tracker(), &QuorvelKit::Tracker::visibleChanged, this, &SidebarTimerModel::update);
    update();
}

void SidebarTimerModel::update()
{
    const QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr;
    const auto running = tracker ? tracker->running() : std::nullopt;
    bool changed = false;
    // Collects the field changes into one flag, so that an entry that ends (description, dot and
    // colours all reset) gives a single changed() after the last field is written, and no listener
    // reads a half-updated state.
    const auto set = [&](auto& field, auto value) {
        if (field == value) return;
        field = std::move(value);
        changed = true;
    };
    set(m_shown, running.has_value());
    QString description;
    QString dot = QStringLiteral("none");
    QString projectColor;
    QStringList splitColors;
    if (running) {
        description = running->description.isEmpty() ? tr("No description") : running->description;
        const QuorvelKit::Catalog& catalog = tracker->catalog();
        if (QuorvelKit::isSplit(*running)) {
            dot = QStringLiteral("split");
            for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(*running)) {
                // A project the catalog lacks adds an empty string, so the list keeps one item per
                // part: three parts with the second unknown give colour, "", colour.
                const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
                splitColors.append(project ? project->color : QString());
            }
        } else if (const QuorvelAPI::ProjectResponse* project = catalog.project(running->projectId)) {
            dot = QStringLiteral("project");
            projectColor = project->color;
        }
    }
    set(m_description, description);
    set(m_dot, dot);
    set(m_projectColor, projectColor);
    set(m_splitColors, splitColors);
    if (changed) emit this->changed();
    // Needed even when no field above changed, as the entry's times may have.
    updateElapsed();
}

void SidebarTimerModel::updateElapsed()
{
    QString elapsed;
    const QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr;
    const auto running = tracker ? tracker->running() : std::nullopt;
    // The model can't be null here: an entry is found only through its tracker.
    if (running) elapsed = elapsedText(m_model->menuBarClock(), *running, m_model->now());
    // Ticks by itself only until the app model's clock gives its text.
    const bool ticks = running && !m_model->menuBarClock();
    // Starting an active QTimer begins its interval anew, so frequent updates would keep pushing
    // the next tick back.
    if (ticks && !m_tick->isActive()) m_tick->start();
    if (!ticks) m_tick->stop();
    QuorvelKit::assign(this, m_elapsed, elapsed, &SidebarTimerModel::elapsedChanged);
}

QString SidebarTimerModel::elapsedText(const std::optional<QString>& clockText,
                                       const QuorvelAPI::TimeEntryResponse& running, QuorvelAPI::Instant now)
{
    // Tests the optional, not the string: a clock text that is present but empty is still used.
    if (clockText) return *clockText;
    // Up to the app model's now, the moment every other "now" uses.
    return QuorvelKit::Durations::clock(QuorvelKit::duration(running, now));
}

void SidebarTimerModel::openTimer() const
{
    if (m_model) m_model->setSection(AppSection::timer);
}

void SidebarTimerModel::stop() const
{
    // The lambda holds its own QPointer and checks it again, since the model may be gone when the
    // body runs. The stop time is read there too.
    if (!m_model) return;
    // The app model shows what comes of it; a failure that escapes it is a notice.
    m_actions->run(
        [model = m_model]() -> QCoro::Task<void> {
            if (model) co_await model->stopTimer(model->now());
        },
        m_model->notices(), QStringLiteral("Couldn't stop the timer."));
}

AppModel* SidebarTimerModel::model() const { return m_model; }

} // namespace Quorvel

#include "moc_SidebarTimerModel.cpp"
