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

// A base for a view model whose actions share one `busy` flag and one
// `errorText`: it owns both and starts each action through runAction:
//
//   void RootViewModel::retry()   // Q_INVOKABLE
//   {
//       runAction([model = m_model]() -> QCoro::Task<void> {
//           if (model) co_await model->loadAccount();
//       });
//   }
//
// runAction clears errorText, sets busy, calls `start` and awaits its task.
// Whatever the task or `start` throws becomes errorText (the sentence of
// errorDescription); busy is cleared on every path, and stays set while any
// action runs. It keeps `start` (with its captures) alive until the task ends,
// so a lambda coroutine may use its captures across co_await. The model may be
// destroyed while an action waits: runAction then writes nothing, and an
// action that touches the model after a co_await checks a QPointer first.
class ActionModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using Action = std::function<QCoro::Task<void>()>;

    explicit ActionModel(QObject* parent = nullptr);
    ~ActionModel() override;

    bool busy() const { return m_running > 0; }
    QString errorText() const { return m_errorText; }

    // The view dismissed the error.
    Q_INVOKABLE void clearError();

signals:
    void busyChanged();
    void errorTextChanged();

protected:
    void runAction(Action start);

private:
    class Finisher;
    void began();
    void ended(const QString& errorText);

    int m_running = 0;
    QString m_errorText;
};

} // namespace Quorvel
