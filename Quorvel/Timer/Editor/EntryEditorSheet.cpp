/*
 * Keeps one EntryEditorModel in step with the current editing request. The setters for the app,
 * tracker and review each end in follow(), which listens to the review when there is one and to
 * the app otherwise. It compares the request found there with the one the current editor holds,
 * and replaces the editor when they differ.
 */
#include "Timer/Editor/EntryEditorSheet.h"

#include "AgentProposals/ProposalReviewModel.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Timer/Editor/EntryEditorModel.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

EntryEditorSheet::EntryEditorSheet(QObject* parent) : QObject(parent) {}

EntryEditorSheet::~EntryEditorSheet() = default;

void EntryEditorSheet::setApp(AppModel* app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit inputsChanged();
    follow();
}

void EntryEditorSheet::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop)
        return;
    m_desktop = desktop;
    emit inputsChanged();
}

QuorvelKit::Tracker* EntryEditorSheet::tracker() const
{
    return m_tracker.data();
}

void EntryEditorSheet::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker)
        return;
    m_tracker = tracker;
    emit inputsChanged();
    follow();
}

void EntryEditorSheet::setReview(ProposalReviewModel* review)
{
    if (m_review == review)
        return;
    m_review = review;
    emit inputsChanged();
    follow();
}

void EntryEditorSheet::follow()
{
    m_sourceConnections.reset();
    if (m_review)
        m_sourceConnections.track(m_review, &ProposalReviewModel::editingChanged, this, &EntryEditorSheet::follow);
    else
        m_sourceConnections.track(m_app, &AppModel::editingChanged, this, &EntryEditorSheet::follow);

    const std::optional<EntryEditing>* editing = nullptr;
    if (m_review)
        editing = &m_review->editing();
    else if (m_app)
        editing = &m_app->editing();
    // An equal request keeps the editor, along with what was typed in it, when the signal comes
    // again.
    const bool same = m_editor && editing && *editing && m_editor->editing() == **editing;
    if (same)
        return;
    // follow() can run while the editor itself is closing and clearing the request, so the
    // deletion waits for the event loop.
    if (m_editor)
        m_editor->deleteLater();
    m_editor = nullptr;
    // A request that comes before the tracker makes no editor yet; setTracker() runs follow()
    // again and makes it then.
    if (editing && *editing && m_tracker) {
        m_editor = new EntryEditorModel(m_app, m_desktop, m_tracker, **editing, m_review, this);
        m_editor->fill();
    }
    emit editorChanged();
}

} // namespace Quorvel

#include "moc_EntryEditorSheet.cpp"
