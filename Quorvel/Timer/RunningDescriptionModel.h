#pragma once

#include "Records/TimeEntryResponse.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Quorvel {

// The running entry's description, edited in place. The text comes from the
// entry when first given one, when the entry's id changes, and when its
// description changes while the field has no focus; typing is kept
// otherwise. When editing ends the trimmed text goes to `onSave` only when it
// differs from the entry's description. Main thread only.
class RunningDescriptionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timer bar makes the running description.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isFocused READ isFocused WRITE setFocused NOTIFY isFocusedChanged)

public:
    using OnSave = std::function<void(QString)>;

    explicit RunningDescriptionModel(OnSave onSave, QObject* parent = nullptr);

    // The running entry as the tracker shows it now.
    void setEntry(const QuorvelAPI::TimeEntryResponse& entry);
    const QString& text() const { return m_text; }
    void setText(QString text);
    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);

    // The field's commands (CommandTextFieldModel::Command): Return ends the
    // editing, Escape puts the entry's description back first; Up and Down
    // are left to the field. Answers whether it handled the command.
    Q_INVOKABLE bool handleCommand(int command);
    // Editing ended (the field lost its focus).
    Q_INVOKABLE void endEditing();

signals:
    void textChanged();
    void isFocusedChanged();

private:
    OnSave m_onSave;
    std::optional<QuorvelAPI::TimeEntryResponse> m_entry;
    QString m_text;
    bool m_focused = false;
};

} // namespace Quorvel
