#include "Kit/ActionModel.h"

#include "Kit/Notices/Notices.h"
#include "Support/Assign.h"
#include "Support/CancelToken.h"
#include "Workspace/ErrorDescription.h"

#include <QCoroTask>
#include <QLoggingCategory>

#include <memory>
#include <optional>

namespace Quorvel {

using QuorvelKit::assign;
using QuorvelKit::errorDescription;

namespace {
Q_LOGGING_CATEGORY(actionsLog, "quorvel.actions")
}

class ActionRunner::Finisher {
public:
    // Awaits the action's task and reports its end to the runner, if the
    // runner still exists. Nobody awaits this task, so it catches everything
    // itself and hands it on.
    static QCoro::Task<void> finish(QPointer<ActionRunner> runner, std::shared_ptr<Action> start, Report report,
                                    QCoro::Task<void> task)
    {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        start.reset(); // the captures go before the model hears of the end
        if (runner)
            runner->ended(report, failure);
        else if (report.toNotice)
            showFailure(report.notices, failure, report.fallback); // the notices outlive the screen
        else
            logFailure("An action of a closed view", failure);
    }
};

ActionRunner::ActionRunner(QObject* owner) : QObject(owner) {}

ActionRunner::~ActionRunner() = default;

void ActionRunner::clearError() { assign(this, m_errorText, QString(), &ActionRunner::errorTextChanged); }

void ActionRunner::run(Action start) { this->start(std::move(start), Report{}); }

void ActionRunner::run(Action start, QPointer<Notices> notices, QString fallback)
{
    this->start(std::move(start), Report{true, std::move(notices), std::move(fallback)});
}

void ActionRunner::run(Action start, Failed failed)
{
    Report report;
    report.failed = std::move(failed);
    this->start(std::move(start), std::move(report));
}

void ActionRunner::start(Action start, Report report)
{
    began(report);
    // Kept in a shared_ptr, not a coroutine parameter: GCC 12 destroys some
    // by-value std::function parameters of coroutines twice.
    auto held = std::make_shared<Action>(std::move(start));
    std::optional<QCoro::Task<void>> task;
    try {
        task.emplace((*held)());
    } catch (...) {
        ended(report, std::current_exception());
        return;
    }
    Finisher::finish(QPointer<ActionRunner>(this), std::move(held), std::move(report), std::move(*task));
}

void ActionRunner::began(const Report& report)
{
    if (!report.toNotice && !report.failed) clearError();
    if (++m_running == 1) emit busyChanged();
}

void ActionRunner::ended(const Report& report, std::exception_ptr failure)
{
    if (failure) {
        if (report.toNotice)
            showFailure(report.notices, failure, report.fallback);
        else if (report.failed) {
            const QPointer<ActionRunner> self(this);
            report.failed(failure);
            if (!self) return; // the model went with what it was told
        } else
            assign(this, m_errorText, failureSentence(failure, report.fallback), &ActionRunner::errorTextChanged);
    }
    if (--m_running == 0) emit busyChanged();
}

QString failureSentence(std::exception_ptr failure, const QString& fallback)
{
    const QString text = failure ? errorDescription(failure) : QString();
    return text.isEmpty() ? fallback : text;
}

void showFailure(Notices* notices, std::exception_ptr failure, const QString& fallback)
{
    if (!notices || !failure) return;
    notices->show(failureSentence(failure, fallback), Notice::Kind::error);
}

void logFailure(const char* what, std::exception_ptr failure)
{
    if (!failure) return;
    qCWarning(actionsLog).noquote() << what << "failed:" << errorDescription(failure);
}

namespace {

QCoro::Task<void> awaitLogged(const char* what, std::shared_ptr<ActionRunner::Action> start)
{
    try {
        QCoro::Task<void> task = (*start)();
        co_await std::move(task);
    } catch (const QuorvelKit::CancellationError&) {
        // Cancelled by whoever started it: it ended as asked, nothing failed.
    } catch (...) {
        logFailure(what, std::current_exception());
    }
}

} // namespace

void runInBackground(const char* what, ActionRunner::Action start)
{
    // Kept in a shared_ptr, not a coroutine parameter, as in ActionRunner::start.
    awaitLogged(what, std::make_shared<ActionRunner::Action>(std::move(start)));
}

ActionModel::ActionModel(QObject* parent) : QObject(parent), m_actions(new ActionRunner(this))
{
    connect(m_actions, &ActionRunner::busyChanged, this, &ActionModel::busyChanged);
    connect(m_actions, &ActionRunner::errorTextChanged, this, &ActionModel::errorTextChanged);
}

ActionModel::~ActionModel() = default;

void ActionModel::clearError() { m_actions->clearError(); }

} // namespace Quorvel

#include "moc_ActionModel.cpp"
