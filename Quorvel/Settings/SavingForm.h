#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace QuorvelKit {
class QuorvelClient;
}

namespace Quorvel {

class ActionRunner;
class AppModel;

// A settings form saved to the account with one button: its `saving` flag
// and the last failure's `error`, and the one save sequence all such forms
// share. A save runs to its end when the form goes away (its tab or window
// closed); it then writes nothing into the form, but its notice still shows.
class SavingForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The last failure's description, "" for none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    // What a form's save does: the facade call (made with the facade the
    // save started with), an optional step after the reload and before the
    // notice, and the notice's text.
    struct Save {
        std::function<QCoro::Task<void>(std::shared_ptr<QuorvelKit::QuorvelClient>)> call;
        std::function<QCoro::Task<void>()> beforeNotice;
        QString notice;
    };

    explicit SavingForm(QObject* parent = nullptr);
    ~SavingForm() override;

    // A save runs (the form's action runner is busy).
    bool saving() const;
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

signals:
    void savingChanged();
    void errorChanged();
    // A save ended, on success or failure (tests).
    void saveEnded();

protected:
    // `saving` on, the error kept; the call; on failure its description
    // and `saving` off; on success the user reloaded (a failure ignored),
    // the error cleared, `beforeNotice`, the notice, `saving` off. Nothing
    // happens without an app model.
    void startSave(AppModel* app, Save save);
    // A check that failed before anything was sent.
    void setError(std::optional<QString> error);

private:
    std::optional<QString> m_error;
    ActionRunner* m_actions;
};

} // namespace Quorvel
