/*
 * Offers earlier descriptions for a text and an optional project, and lets keys or the pointer
 * choose one. Changes of text, project or tracker lead to refresh(), whose keyed task waits,
 * fetches and passes the answer to setFound(). The highlight is an index into m_found, with -1 for
 * none, so it is reset when the text or the results change. Setters that can open or close the
 * list compare shows() before and after, and signal only a real change. A choice is emitted as
 * text, and applying it is left to the listener.
 */
#include "Timer/DescriptionSuggestionsModel.h"

#include "Kit/VariantValue.h"
#include "Support/Assign.h"
#include "Support/Async.h"
#include "Support/CancelToken.h"
#include "Support/Trimming.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace Quorvel {

DescriptionSuggestionsModel::DescriptionSuggestionsModel(QObject* parent)
    : QObject(parent)
{
}

DescriptionSuggestionsModel::~DescriptionSuggestionsModel() = default;

QuorvelKit::Tracker* DescriptionSuggestionsModel::tracker() const { return m_tracker; }

void DescriptionSuggestionsModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_tracker = tracker;
    emit trackerChanged();
    // The key that refresh() compares does not include the tracker, so without the cancel an
    // unchanged text and project would look already answered.
    m_task.cancel();
    refresh();
}

void DescriptionSuggestionsModel::setText(const QString& text)
{
    if (!QuorvelKit::assign(this, m_text, text, &DescriptionSuggestionsModel::textChanged)) return;
    // Typing brings back a list that Escape or a choice had dismissed.
    setDismissed(false);
    setHighlighted(-1);
    refresh();
}

void DescriptionSuggestionsModel::setProjectId(std::optional<QString> projectId)
{
    if (m_projectId == projectId) return;
    m_projectId = std::move(projectId);
    emit projectIdChanged();
    refresh();
}

QVariant DescriptionSuggestionsModel::projectIdValue() const
{
    return idValue(m_projectId);
}

void DescriptionSuggestionsModel::setProjectIdValue(const QVariant& id)
{
    // Null, undefined and an empty string from QML all mean no project.
    const QString text = id.isValid() && !id.isNull() ? id.toString() : QString();
    setProjectId(text.isEmpty() ? std::nullopt : std::optional(text));
}

void DescriptionSuggestionsModel::setFieldFocused(bool focused)
{
    const bool showed = shows();
    if (!QuorvelKit::assign(this, m_fieldFocused, focused, &DescriptionSuggestionsModel::fieldFocusedChanged)) return;
    // A change of focus forgets an earlier dismissal. The member is set directly so that one
    // comparison covers both changes and at most one signal follows.
    m_dismissed = false;
    if (showed != shows()) emit showsChanged();
}

void DescriptionSuggestionsModel::setDismissed(bool dismissed)
{
    const bool showed = shows();
    m_dismissed = dismissed;
    if (showed != shows()) emit showsChanged();
}

void DescriptionSuggestionsModel::setFound(QStringList found)
{
    const bool showed = shows();
    // An equal answer keeps the highlight; a different one clears it, as the index could then
    // point at another text.
    if (QuorvelKit::assign(this, m_found, std::move(found), &DescriptionSuggestionsModel::foundChanged))
        setHighlighted(-1);
    if (showed != shows()) emit showsChanged();
}

void DescriptionSuggestionsModel::setHighlighted(int index)
{
    QuorvelKit::assign(this, m_highlighted, index, &DescriptionSuggestionsModel::highlightedIndexChanged);
}

void DescriptionSuggestionsModel::refresh()
{
    const QString text = m_text;
    const std::optional<QString> projectId = m_projectId;
    // Text "tea" with project "p1" gives "tea|p1", and without a project "tea|".
    const QString key = text + QLatin1Char('|') + projectId.value_or(QString());
    if (m_task.key() == key) return;
    Fetch fetch = m_fetch;
    if (!fetch) {
        fetch = [tracker = m_tracker](QString t, std::optional<QString> p) -> QCoro::Task<std::vector<QString>> {
            if (!tracker) throw std::runtime_error("No workspace is open.");
            return tracker->suggestDescriptions(std::move(t), std::move(p));
        };
    }
    m_task.run(key, [self = QPointer(this), text, projectId, fetch,
                     delay = m_delay](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        // Blank text empties the list without delay or fetch. Doing this inside the task lets it
        // replace a fetch still under way for the earlier text.
        if (QuorvelKit::trimmingWhitespace(text).isEmpty()) {
            if (self) self->setFound({});
            co_return;
        }
        co_await QuorvelKit::sleep(delay, token);
        if (!self) co_return;
        const std::vector<QString> answer = co_await fetch(text, projectId);
        // An answer for a text or project that is no longer current is dropped.
        token.check();
        if (self) self->setFound(QStringList(answer.begin(), answer.end()));
    });
}

bool DescriptionSuggestionsModel::handleKey(int key)
{
    // False leaves the key to the field, so with the list closed the arrows, Return and Escape
    // keep their usual effect there.
    if (!shows()) return false;
    const int count = int(m_found.size());
    switch (key) {
    case Qt::Key_Down:
        // With three results, repeated presses give 0, 1, 2 and then stay at 2.
        setHighlighted(m_highlighted < 0 ? 0 : std::min(count - 1, m_highlighted + 1));
        return true;
    case Qt::Key_Up:
        setHighlighted(m_highlighted <= 0 ? -1 : m_highlighted - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a highlight, Return is not used up here and can act on the typed text.
        if (m_highlighted < 0) return false;
        choose(m_highlighted);
        return true;
    case Qt::Key_Escape:
        setDismissed(true);
        setHighlighted(-1);
        return true;
    default:
        return false;
    }
}

void DescriptionSuggestionsModel::choose(int index)
{
    if (index < 0 || index >= m_found.size()) return;
    // Copied before any signal goes out, so the emitted text does not depend on m_found staying as
    // it is.
    const QString text = m_found.at(index);
    setHighlighted(-1);
    setDismissed(true);
    emit chosen(text);
}

void DescriptionSuggestionsModel::highlight(int index)
{
    if (index >= 0 && index < m_found.size()) setHighlighted(index);
}

} // namespace Quorvel

#include "moc_DescriptionSuggestionsModel.cpp"
