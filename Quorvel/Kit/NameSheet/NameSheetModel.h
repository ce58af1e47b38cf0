#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace Quorvel {

class ActionRunner;
// The model of the one sheet that asks for a single name. The caller gives
// the texts, the starting name and the save action; the sheet trims the
// name of tabs and space separators (never line breaks), refuses an empty
// one with "Enter a name.", runs the action with the trimmed name and asks
// to be dismissed when it succeeds. A failure shows at the field: the
// server's message for "name", else the error's description. The message
// stays until the next failure or the sheet closes; the field keeps what
// the user typed.
//
// The save runs in a task of its own: dismissing the sheet does not stop
// it, and the caller's follow-up (a notice) still happens; the model, when
// gone by then, is left alone.
class NameSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that asks for a name.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString initial READ initial CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY savingChanged)

public:
    // Receives the trimmed name; fails with the server's or the
    // connection's error.
    using SaveAction = std::function<QCoro::Task<void>(QString)>;

    NameSheetModel(QString title, QString placeholder, QString initial, QString saveLabel, SaveAction onSave,
                   QObject* parent = nullptr);
    ~NameSheetModel() override;

    QString title() const { return m_title; }
    QString placeholder() const { return m_placeholder; }
    QString initial() const { return m_initial; }
    QString saveLabel() const { return m_saveLabel; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString error() const { return m_error; }
    bool saving() const { return m_saving; }
    // "Saving…" while saving, else the save label.
    QString saveTitle() const;

    // The sheet is shown: the name starts as `initial`.
    Q_INVOKABLE void shown();
    // The save button or Return: nothing while a save runs.
    Q_INVOKABLE void save();
    // Cancel or Escape.
    Q_INVOKABLE void cancel();

signals:
    void nameChanged();
    void errorChanged();
    void savingChanged();
    // The sheet should close: after a successful save, or on cancel.
    void dismissed();

private:
    void setError(const QString& error);
    void setSaving(bool saving);

    const QString m_title;
    const QString m_placeholder;
    const QString m_initial;
    const QString m_saveLabel;
    const SaveAction m_onSave;
    QString m_name;
    QString m_error;
    bool m_saving = false;
    // The save.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
