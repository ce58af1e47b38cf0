#include "Timer/Editor/EntryEditorSheet.h"

#include "AgentProposals/ProposalReviewModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Time/AppClock.h"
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

void EntryEditorSheet::setNotices(Notices* notices)
{
    if (m_notices == notices)
        return;
    m_notices = notices;
    emit inputsChanged();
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
    const bool same = m_editor && editing && *editing && m_editor->editing() == **editing;
    if (same)
        return;
    if (m_editor)
        m_editor->deleteLater();
    m_editor = nullptr;
    if (editing && *editing && m_tracker) {
        QPointer<AppModel> app = m_app;
        QPointer<ProposalReviewModel> review = m_review;
        auto close = [app, review] {
            if (review)
                review->closeEditor();
            else if (app)
                app->setEditing(std::nullopt);
        };
        std::function<QuorvelAPI::Instant()> now;
        if (app)
            now = [app, tracker = m_tracker] {
                return app ? app->now() : tracker ? tracker->now() : QuorvelKit::AppClock::now();
            };
        auto context = EntryEditorContext::make(m_tracker, m_notices ? m_notices.data() : (app ? app->notices() : nullptr),
                                                m_desktop ? m_desktop->splits() : nullptr, std::move(now),
                                                std::move(close));
        m_editor = new EntryEditorModel(std::move(context), **editing, this);
        m_editor->fill();
    }
    emit editorChanged();
}

} // namespace Quorvel

#include "moc_EntryEditorSheet.cpp"
