#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace Quorvel {

class Notices;

// The one runner of a view model's actions: it owns the model's `busy` count
// and `errorText` and starts each action through run():
//
//   void RootViewModel::retry()   // Q_INVOKABLE
//   {
//       runAction([model = m_model]() -> QCoro::Task<void> {
//           if (model) co_await model->loadAccount();
//       });
//   }
//
// run clears errorText, sets busy, calls `start` and awaits its task.
// Whatever the task or `start` throws becomes errorText (the sentence of
// errorDescription), or, for an action started with a notice's fallback, an
// error notice with that sentence (the fallback when the sentence is empty),
// or, for an action started with a `failed` function, goes to that function;
// a failure that finds its model gone goes to the log unless it was meant for
// a notice, which still shows. busy is cleared on every path, and stays set while any action runs. It keeps
// `start` (with its captures) alive until the task ends, so a lambda coroutine
// may use its captures across co_await. The model may be destroyed while an
// action waits: the runner (its child) goes with it and then writes nothing,
// and an action that touches the model after a co_await checks a QPointer
// first.
//
// A model whose base is already another class (a list model, a form) holds an
// ActionRunner as a child and forwards `busy`/`errorText` to it; a model with
// no other base derives from ActionModel, which does that for it.
class ActionRunner : public QObject {
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<void>()>;
    // Told of an action's failure, for a model whose failure state has a name
    // of its own (`error`, `loadError`…).
    using Failed = std::function<void(std::exception_ptr failure)>;

    explicit ActionRunner(QObject* owner);
    ~ActionRunner() override;

    bool busy() const { return m_running > 0; }
    const QString& errorText() const { return m_errorText; }

    void clearError();
    // A failure becomes errorText.
    void run(Action start);
    // A failure becomes an error notice: its sentence, or `fallback` when that
    // is empty. errorText is left alone.
    void run(Action start, QPointer<Notices> notices, QString fallback);
    // A failure goes to `failed` (while the runner's owner lives; to the log
    // once it is gone). errorText is left alone, at the start too: the model
    // keeps and clears its own failure state.
    void run(Action start, Failed failed);

signals:
    void busyChanged();
    void errorTextChanged();

private:
    class Finisher;
    struct Report {
        bool toNotice = false;
        QPointer<Notices> notices;
        QString fallback;
        Failed failed;
    };
    void start(Action start, Report report);
    void began(const Report& report);
    void ended(const Report& report, std::exception_ptr failure);

    int m_running = 0;
    QString m_errorText;
};

// The sentence of a failure as a notice shows it: errorDescription, or
// `fallback` when that is empty.
QString failureSentence(std::exception_ptr failure, const QString& fallback);

// Shows a failure as an error notice (failureSentence); does nothing without
// notices or without a failure.
void showFailure(Notices* notices, std::exception_ptr failure, const QString& fallback);

// Writes a failure of background work nobody waits on (a refresh, a reload
// after a save that already stands) to the app's log, named by `what`; such
// work has no screen of its own to show it on.
void logFailure(const char* what, std::exception_ptr failure);

// Starts background work nobody waits on (`start` and its captures live until
// its task ends); whatever it throws goes to the log (logFailure), except a
// CancellationError: a run its starter cancelled ends quietly.
void runInBackground(const char* what, ActionRunner::Action start);

// A base for a view model with no other base: it holds the runner and exposes
// its `busy` and `errorText`.
class ActionModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using Action = ActionRunner::Action;

    explicit ActionModel(QObject* parent = nullptr);
    ~ActionModel() override;

    bool busy() const { return m_actions->busy(); }
    QString errorText() const { return m_actions->errorText(); }

    // The view dismissed the error.
    Q_INVOKABLE void clearError();

signals:
    void busyChanged();
    void errorTextChanged();

protected:
    void runAction(Action start) { m_actions->run(std::move(start)); }
    void runAction(Action start, QPointer<Notices> notices, QString fallback)
    {
        m_actions->run(std::move(start), std::move(notices), std::move(fallback));
    }
    void runAction(Action start, ActionRunner::Failed failed) { m_actions->run(std::move(start), std::move(failed)); }

private:
    ActionRunner* m_actions;
};

} // namespace Quorvel
