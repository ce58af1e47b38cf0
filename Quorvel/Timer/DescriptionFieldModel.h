#pragma once

#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"
#include "Records/TimeEntrySuggestion.h"
#include "Support/IdListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

// One earlier entry offered under the description field: its description
// ("No description" when empty) and, when the catalog knows its project,
// the project with its task and client.
struct SuggestionRow {
    QString id;
    QString description;
    bool hasDescription = false;
    QString projectName; // "" when the catalog does not know the project
    QString projectColor;
    QString taskName;
    QString clientName;
    bool highlighted = false;

    friend bool operator==(const SuggestionRow&, const SuggestionRow&) = default;
};

class SuggestionRowList : public QuorvelKit::IdListModel<SuggestionRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SuggestionRowList(QObject* parent = nullptr);
};

// The description line with "Previous entries": while the field has the
// focus it asks the tracker, `fetchDelay` after the last change of text or
// focus, for earlier entries that match the text, and lists them under the
// field;
// the arrow keys and the pointer move the highlight, Return or a click
// picks the highlighted entry (`onPick`), Return without one submits the
// text (`onSubmit`). The list hides `hideDelay` after the focus leaves. The
// model never writes the text. Main thread only.
class DescriptionFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isFocused READ isFocused WRITE setIsFocused NOTIFY isFocusedChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    Q_PROPERTY(bool listVisible READ listVisible NOTIFY listVisibleChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(QVariant highlighted READ highlightedValue NOTIFY highlightedChanged)

public:
    using Suggestions = std::vector<QuorvelAPI::TimeEntrySuggestion>;
    using Fetch = std::function<QCoro::Task<Suggestions>(QString)>;
    using OnPick = std::function<void(QuorvelAPI::TimeEntrySuggestion)>;

    static constexpr std::chrono::milliseconds fetchDelay{150};
    static constexpr std::chrono::milliseconds hideDelay{200};

    explicit DescriptionFieldModel(QObject* parent = nullptr);
    ~DescriptionFieldModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isFocused() const { return m_isFocused; }
    void setIsFocused(bool focused);
    bool showing() const { return m_showing; }
    bool listVisible() const { return m_showing && !m_suggestions.empty(); }
    const Suggestions& suggestions() const { return m_suggestions; }
    const std::optional<QString>& highlighted() const { return m_highlighted; }
    QVariant highlightedValue() const { return m_highlighted ? QVariant(*m_highlighted) : QVariant(); }
    QAbstractListModel* rowList() { return &m_rows; }
    const SuggestionRowList& rows() const { return m_rows; }

    // The host's pieces (C++); without them the model signals `picked` and
    // `submitted`.
    void setOnPick(OnPick onPick) { m_onPick = std::move(onPick); }
    void setOnSubmit(std::function<void()> onSubmit) { m_onSubmit = std::move(onSubmit); }
    // Seams: the fetch (the tracker's suggestEntries) and both waits.
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    void setDelays(std::chrono::milliseconds fetch, std::chrono::milliseconds hide);

    // The field's commands (CommandTextFieldModel::Command); every one is
    // handled.
    Q_INVOKABLE bool handleCommand(int command);
    // A click on the row with this id.
    Q_INVOKABLE void pick(const QString& id);
    // The pointer entered the row with this id.
    Q_INVOKABLE void highlightRow(const QString& id);

    // The suggestion as QML reads it: description, projectId, taskId,
    // tagIds and isBillable (absent ids null).
    static QVariantMap variant(const QuorvelAPI::TimeEntrySuggestion& suggestion);

signals:
    void trackerChanged();
    void textChanged();
    void isFocusedChanged();
    void showingChanged();
    void listVisibleChanged();
    void highlightedChanged();
    // Only when C++ set no onPick / onSubmit.
    void picked(const QVariantMap& suggestion);
    void submitted();

private:
    void refreshSuggestions();
    void setShowing(bool showing);
    void setSuggestions(Suggestions suggestions);
    void setHighlighted(std::optional<QString> id);
    void rebuildRows();
    std::optional<qsizetype> highlightedIndex() const;
    void choose(const QuorvelAPI::TimeEntrySuggestion& suggestion);

    QPointer<QuorvelKit::Tracker> m_tracker;
    QString m_text;
    bool m_isFocused = false;
    bool m_showing = false;
    Suggestions m_suggestions;
    std::optional<QString> m_highlighted;
    SuggestionRowList m_rows;
    OnPick m_onPick;
    std::function<void()> m_onSubmit;
    Fetch m_fetch;
    std::chrono::milliseconds m_fetchDelay = fetchDelay;
    std::chrono::milliseconds m_hideDelay = hideDelay;
    KeyedTask<QString> m_task;
    InputConnections m_trackerConnections;
};

} // namespace Quorvel
