/*
 * Works out the tray label's title, accessibility label and review marker from the clock and from
 * whatever waits for review. follow() connects to the model, its tracker, the proposals inbox and
 * the split advisor; their signals lead to evaluate(), which guards against re-entry and lets
 * evaluateOnce() do the work. evaluateOnce() compares the result with the stored fields and emits
 * only on a difference, so listeners are not woken by input changes that leave the label as it
 * was.
 */
#include "MenuBarLabel.h"

#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

namespace {

const QString marker = QStringLiteral("\u2726");

} // namespace

MenuBarLabel::MenuBarLabel(AppModel* model, Desktop* desktop, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_desktop(desktop)
{
    follow();
}

MenuBarLabel::~MenuBarLabel()
{
    m_connections.reset();
}

void MenuBarLabel::follow()
{
    // Drops the old connections first: follow() runs again on each tracker change, and without
    // this every signal would be connected once more per run.
    m_connections.reset();
    const auto again = [this] { evaluate(); };
    if (m_model) {
        m_connections.track(m_model, &AppModel::menuBarClockChanged, this, again);
        // A new tracker needs its own visibleChanged connection, so this rebuilds all of them
        // instead of only evaluating.
        m_connections.track(m_model, &AppModel::trackerChanged, this, [this] { follow(); });
        if (QuorvelKit::Tracker* tracker = m_model->tracker())
            m_connections.track(tracker, &QuorvelKit::Tracker::visibleChanged, this, again);
    }
    if (m_desktop) {
        if (ProposalInbox* inbox = m_desktop->proposals()) {
            m_connections.track(inbox, &ProposalInbox::allChanged, this, again);
            m_connections.track(inbox, &ProposalInbox::doneChanged, this, again);
        }
        if (SplitAdvisor* advisor = m_desktop->splits())
            for (auto signal : {&SplitAdvisor::inputsChanged, &SplitAdvisor::dismissedChanged,
                                &SplitAdvisor::answersChanged, &SplitAdvisor::driftOfferChanged})
                m_connections.track(advisor, signal, this, again);
    }
    evaluate();
}

bool MenuBarLabel::hasSomethingToReview() const
{
    QuorvelKit::Tracker* tracker = m_model ? m_model->tracker() : nullptr;
    if (!tracker || !m_desktop) return false;
    // Proposals count without a running entry; the advisor's questions below need one.
    if (m_desktop->proposalService().pendingInWorkspace(*tracker) > 0) return true;
    const std::optional<QuorvelAPI::TimeEntryResponse> running = tracker->running();
    if (!running) return false;
    SplitAdvisor& advisor = *m_desktop->splits();
    const auto& projects = tracker->catalog().projects();
    const std::optional<QuorvelKit::SplitSuggestion> suggestion =
        advisor.suggestion(*running, tracker->time(), projects, m_model->now());
    // A weak suggestion does not end the search: drift is still asked.
    if (suggestion && !suggestion->isWeak()) return true;
    return advisor.drift(*running, tracker->time(), projects, m_model->now()).has_value();
}

void MenuBarLabel::evaluate()
{
    // The advisor may tell of a change while it answers: that evaluation
    // follows this one.
    if (m_evaluating) {
        m_evaluateAgain = true;
        return;
    }
    m_evaluating = true;
    // Bounds the loop to three runs. If the third still asks for another, the request is dropped,
    // so inputs that keep changing while they are read cannot hang the app.
    int passes = 0;
    do {
        m_evaluateAgain = false;
        evaluateOnce();
    } while (m_evaluateAgain && ++passes < 3);
    m_evaluating = false;
}

void MenuBarLabel::evaluateOnce()
{
    QuorvelKit::Performance::event(QuorvelKit::PerformanceNames::menuBarLabelDrawn);
    const std::optional<QString> clock = m_model ? m_model->menuBarClock() : std::nullopt;
    const bool review = hasSomethingToReview();
    QString title;
    QString label;
    if (clock) {
        // With a clock of "0:12:05" and something to review, this gives "0:12:05 ✦".
        title = review ? *clock + u' ' + marker : *clock;
        label = title;
    } else if (review) {
        title = marker;
        label = QStringLiteral("Quorvel, proposals to review");
    } else {
        label = QStringLiteral("Quorvel");
    }
    // text() chooses between title and label by m_clockShown, so a change of that flag counts as a
    // text change too.
    const bool textDiffers = title != m_title || label != m_accessibleLabel || clock.has_value() != m_clockShown;
    // Stored before the signal, so a slot that reads the properties gets the new values.
    m_title = title;
    m_accessibleLabel = label;
    m_clockShown = clock.has_value();
    if (textDiffers) emit textChanged();
    if (review != m_marked) {
        m_marked = review;
        emit markedChanged();
    }
}

} // namespace Quorvel

#include "moc_MenuBarLabel.cpp"
