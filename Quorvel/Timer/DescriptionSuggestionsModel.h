#pragma once

#include "Kit/KeyedTask.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

// Completion for a plain description field: `fetchDelay` after the last change
// of its text or project it asks the tracker for up to eight earlier
// descriptions containing the text (never for a blank text, which empties
// the list) and offers them in a small list under the field while the
// field has the focus. Down and Up move the highlight, Return or a click
// chooses: `chosen` carries the whole new text of the field. Main thread
// only.
class DescriptionSuggestionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The field's project: a text, or undefined/null/"" for none.
    Q_PROPERTY(QVariant projectId READ projectIdValue WRITE setProjectIdValue NOTIFY projectIdChanged)
    Q_PROPERTY(bool fieldFocused READ fieldFocused WRITE setFieldFocused NOTIFY fieldFocusedChanged)
    Q_PROPERTY(QStringList found READ found NOTIFY foundChanged)
    Q_PROPERTY(bool shows READ shows NOTIFY showsChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY highlightedIndexChanged)

public:
    using Fetch = std::function<QCoro::Task<std::vector<QString>>(QString, std::optional<QString>)>;

    static constexpr std::chrono::milliseconds fetchDelay{150};

    explicit DescriptionSuggestionsModel(QObject* parent = nullptr);
    ~DescriptionSuggestionsModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QString text() const { return m_text; }
    void setText(const QString& text);
    const std::optional<QString>& projectId() const { return m_projectId; }
    void setProjectId(std::optional<QString> projectId);
    QVariant projectIdValue() const;
    void setProjectIdValue(const QVariant& id);
    bool fieldFocused() const { return m_fieldFocused; }
    void setFieldFocused(bool focused);
    QStringList found() const { return m_found; }
    bool shows() const { return m_fieldFocused && !m_dismissed && !m_found.isEmpty(); }
    int highlightedIndex() const { return m_highlighted; }

    // Seams: the fetch (the tracker's suggestDescriptions) and its wait.
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    // The field's keys while the list shows: Down, Up, Return (chooses the
    // highlighted row) and Escape (hides the list). Whether the key was
    // taken; with the list hidden none is.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void highlight(int index);

signals:
    void trackerChanged();
    void textChanged();
    void projectIdChanged();
    void fieldFocusedChanged();
    void foundChanged();
    void showsChanged();
    void highlightedIndexChanged();
    // The field's new text.
    void chosen(const QString& text);

private:
    void refresh();
    void setFound(QStringList found);
    void setHighlighted(int index);
    void setDismissed(bool dismissed);

    QPointer<QuorvelKit::Tracker> m_tracker;
    QString m_text;
    std::optional<QString> m_projectId;
    bool m_fieldFocused = false;
    bool m_dismissed = false;
    QStringList m_found;
    int m_highlighted = -1;
    Fetch m_fetch;
    std::chrono::milliseconds m_delay = fetchDelay;
    KeyedTask<QString> m_task;
};

} // namespace Quorvel
