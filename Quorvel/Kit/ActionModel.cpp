#include "Kit/ActionModel.h"

#include "Support/Assign.h"
#include "Workspace/ErrorDescription.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>

namespace Quorvel {

using QuorvelKit::assign;
using QuorvelKit::errorDescription;

class ActionModel::Finisher {
public:
    // Awaits the action's task and reports its end to the model, if the model
    // still exists. Nobody awaits this task, so it catches everything itself.
    static QCoro::Task<void> finish(QPointer<ActionModel> model, std::shared_ptr<Action> start,
                                    QCoro::Task<void> task)
    {
        QString failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }
        start.reset(); // the captures go before the model hears of the end
        if (model) model->ended(failure);
    }
};

ActionModel::ActionModel(QObject* parent) : QObject(parent) {}

ActionModel::~ActionModel() = default;

void ActionModel::clearError() { assign(this, m_errorText, QString(), &ActionModel::errorTextChanged); }

void ActionModel::runAction(Action start)
{
    began();
    // Kept in a shared_ptr, not a coroutine parameter: GCC 12 destroys some
    // by-value std::function parameters of coroutines twice.
    auto held = std::make_shared<Action>(std::move(start));
    std::optional<QCoro::Task<void>> task;
    try {
        task.emplace((*held)());
    } catch (...) {
        ended(errorDescription(std::current_exception()));
        return;
    }
    Finisher::finish(QPointer<ActionModel>(this), std::move(held), std::move(*task));
}

void ActionModel::began()
{
    clearError();
    if (++m_running == 1) emit busyChanged();
}

void ActionModel::ended(const QString& errorText)
{
    if (!errorText.isEmpty()) assign(this, m_errorText, errorText, &ActionModel::errorTextChanged);
    if (--m_running == 0) emit busyChanged();
}

} // namespace Quorvel

#include "moc_ActionModel.cpp"
