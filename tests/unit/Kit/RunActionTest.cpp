#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"

#include "Connection/APIError.h"
#include "Support/Async.h"
#include "Support/CancelToken.h"
#include "support/ActionsLog.h"
#include "support/QtPrinters.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace RunActionTests {

using namespace Quorvel;

namespace {

class ExposedActionModel : public ActionModel {
public:
    using ActionModel::runAction;
};

// A gate an action waits on until the test opens it.
struct ActionGate {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    ActionGate() { promise.start(); }
    void open() { promise.finish(); }
};

enum class ActionOutcome { succeeds, throwsAfterWaiting, throwsAtStart };

// An action that waits on the gate (except one that throws at once), then
// ends as told.
ActionModel::Action actionFor(ActionOutcome outcome, QFuture<void> gate, std::exception_ptr error)
{
    if (outcome == ActionOutcome::throwsAtStart) return [error]() -> QCoro::Task<void> { std::rethrow_exception(error); };
    return [outcome, gate, error]() -> QCoro::Task<void> {
        co_await gate;
        if (outcome == ActionOutcome::throwsAfterWaiting) std::rethrow_exception(error);
    };
}

TEST(RunAction, ClearsBusyOnEveryPathAndShowsTheFailureSentence)
{
    struct Case {
        const char* name;
        ActionOutcome outcome;
        std::exception_ptr error;
        QString errorText;
    };
    const Case cases[] = {
        {"success", ActionOutcome::succeeds, {}, QString()},
        {"connection failure after waiting", ActionOutcome::throwsAfterWaiting,
         std::make_exception_ptr(QuorvelKit::ConnectionError(QStringLiteral("host down"))),
         QStringLiteral("Couldn't reach Quorvel. Check your connection and try again.")},
        {"session ended after waiting", ActionOutcome::throwsAfterWaiting,
         std::make_exception_ptr(QuorvelKit::APIError::sessionEnded()),
         QStringLiteral("Your session has ended. Please sign in again.")},
        {"a throw before the first await", ActionOutcome::throwsAtStart,
         std::make_exception_ptr(std::runtime_error("Disk full")), QStringLiteral("Disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExposedActionModel model;
        QSignalSpy busy(&model, &ActionModel::busyChanged);
        ActionGate gate;
        model.runAction(actionFor(c.outcome, gate.future, c.error));
        if (c.outcome != ActionOutcome::throwsAtStart) {
            EXPECT_TRUE(model.busy());
            EXPECT_EQ(busy.count(), 1);
            gate.open();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
        EXPECT_EQ(busy.count(), 2);
        EXPECT_EQ(model.errorText(), c.errorText);
    }
}

TEST(RunAction, StartingAnotherActionClearsTheErrorAndBusyLastsWhileAnyRuns)
{
    ExposedActionModel model;
    model.runAction(actionFor(ActionOutcome::throwsAtStart, {}, std::make_exception_ptr(std::runtime_error("First"))));
    ASSERT_EQ(model.errorText(), QStringLiteral("First"));

    QSignalSpy busy(&model, &ActionModel::busyChanged);
    QSignalSpy errorText(&model, &ActionModel::errorTextChanged);
    ActionGate first;
    ActionGate second;
    bool firstEnded = false;
    model.runAction([future = first.future, &firstEnded]() -> QCoro::Task<void> {
        co_await future;
        firstEnded = true;
    });
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(errorText.count(), 1);
    model.runAction(actionFor(ActionOutcome::succeeds, second.future, {}));
    EXPECT_EQ(errorText.count(), 1);

    first.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstEnded; }));
    EXPECT_TRUE(model.busy());
    second.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    EXPECT_EQ(busy.count(), 2); // on once, off once
}

// The model goes while its action waits: the action still runs to its end,
// its captures live until then, and nothing is written into the gone model
// (ASan reports any such write).
TEST(RunAction, ModelDestroyedWhileTheActionWaits)
{
    for (const ActionOutcome outcome : {ActionOutcome::succeeds, ActionOutcome::throwsAfterWaiting}) {
        SCOPED_TRACE(int(outcome));
        auto model = std::make_unique<ExposedActionModel>();
        ActionGate gate;
        auto captured = std::make_shared<int>(0);
        std::weak_ptr<int> capturedWatch = captured;
        bool resumed = false;
        model->runAction([captured, future = gate.future, outcome, &resumed]() -> QCoro::Task<void> {
            co_await future;
            resumed = true;
            *captured += 1; // the capture is still alive after the await
            if (outcome == ActionOutcome::throwsAfterWaiting) throw std::runtime_error("Too late");
        });
        captured.reset();
        model.reset();
        gate.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return capturedWatch.expired(); }));
        EXPECT_TRUE(resumed);
    }
}

// An action started with a notice's fallback shows its failure as an error
// notice in the failure's own words, or the fallback when they are empty, and
// leaves errorText alone; it still does so when the model went meanwhile,
// since the notices outlive the screen.
TEST(RunAction, ANoticeActionShowsItsFailureAsAnErrorNotice)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool modelGoes;
        QString notice;
    };
    const Case cases[] = {
        {"the failure's own words", std::make_exception_ptr(std::runtime_error("Disk full")), false,
         QStringLiteral("Disk full")},
        {"an empty description", std::make_exception_ptr(std::runtime_error("")), false,
         QStringLiteral("Couldn't save the running entry.")},
        {"the model went while it waited", std::make_exception_ptr(std::runtime_error("Disk full")), true,
         QStringLiteral("Disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notices notices;
        auto model = std::make_unique<ExposedActionModel>();
        ActionGate gate;
        model->runAction(actionFor(ActionOutcome::throwsAfterWaiting, gate.future, c.error), &notices,
                         QStringLiteral("Couldn't save the running entry."));
        EXPECT_TRUE(model->busy());
        if (c.modelGoes) model.reset();
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notices.hasNotice(); }));
        EXPECT_EQ(notices.notice().text(), c.notice);
        EXPECT_EQ(notices.notice().kind(), Notice::Kind::error);
        if (model) {
            EXPECT_FALSE(model->busy());
            EXPECT_EQ(model->errorText(), QString());
        }
    }
}

// A model with another base holds the runner as a child and hears its signals.
TEST(RunAction, ARunnerHeldByAModelReportsThroughItsSignals)
{
    QObject owner;
    auto* runner = new ActionRunner(&owner);
    QSignalSpy busy(runner, &ActionRunner::busyChanged);
    QSignalSpy errorText(runner, &ActionRunner::errorTextChanged);
    ActionGate gate;
    runner->run(actionFor(ActionOutcome::throwsAfterWaiting, gate.future,
                          std::make_exception_ptr(std::runtime_error("Refused"))));
    EXPECT_TRUE(runner->busy());
    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runner->busy(); }));
    EXPECT_EQ(runner->errorText(), QStringLiteral("Refused"));
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(errorText.count(), 1);
}

// Background work nobody waits on still leaves its failure in the log, named
// by what it was, and its captures live until it ends.
TEST(RunAction, BackgroundWorkLogsItsFailure)
{
    QuorvelTest::ActionsLog log;
    ActionGate gate;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    runInBackground("Refreshing the week", [captured, future = gate.future]() -> QCoro::Task<void> {
        co_await future;
        *captured += 1;
        throw std::runtime_error("Disk full");
    });
    captured.reset();
    EXPECT_FALSE(watch.expired());
    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.expired(); }));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Refreshing the week failed: Disk full")});
}

// Background work its starter cancelled ends quietly: a cancellation is no
// failure, so only the run that failed is in the log.
TEST(RunAction, CancelledBackgroundWorkLeavesNothingInTheLog)
{
    QuorvelTest::ActionsLog log;
    QuorvelKit::CancelToken cancel;
    // Each run holds its token until it ends.
    auto polling = std::make_shared<int>(0);
    auto reading = std::make_shared<int>(0);
    const std::weak_ptr<int> pollingWatch = polling;
    const std::weak_ptr<int> readingWatch = reading;
    runInBackground("Polling", [cancel, polling]() -> QCoro::Task<void> {
        co_await QuorvelKit::sleep(std::chrono::hours(1), cancel);
        *polling += 1;
    });
    runInBackground("Reading", [reading]() -> QCoro::Task<void> {
        co_await QuorvelKit::sleep(std::chrono::milliseconds(1));
        throw std::runtime_error("Unreadable");
    });
    polling.reset();
    reading.reset();
    cancel.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pollingWatch.expired() && readingWatch.expired(); }));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Reading failed: Unreadable")});
}

// An action started with a `failed` function hands its failure there and
// leaves errorText alone, at its start too; once the model is gone the
// failure goes to the log instead of nowhere, as does a plain action's.
TEST(RunAction, AFailedFunctionHearsTheFailureAndAClosedViewsGoesToTheLog)
{
    QObject owner;
    auto* runner = new ActionRunner(&owner);
    runner->run(actionFor(ActionOutcome::throwsAtStart, {}, std::make_exception_ptr(std::runtime_error("Kept"))));
    ASSERT_EQ(runner->errorText(), QStringLiteral("Kept"));

    QStringList heard;
    ActionGate gate;
    runner->run(actionFor(ActionOutcome::throwsAfterWaiting, gate.future,
                          std::make_exception_ptr(std::runtime_error("Refused"))),
                [&](std::exception_ptr failure) { heard.append(failureSentence(failure, QString())); });
    EXPECT_TRUE(runner->busy());
    EXPECT_EQ(runner->errorText(), QStringLiteral("Kept"));
    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runner->busy(); }));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Refused")});
    EXPECT_EQ(runner->errorText(), QStringLiteral("Kept"));

    QuorvelTest::ActionsLog log;
    for (const bool withFailed : {true, false}) {
        auto model = std::make_unique<QObject>();
        auto* gone = new ActionRunner(model.get());
        ActionGate late;
        bool told = false;
        auto action = actionFor(ActionOutcome::throwsAfterWaiting, late.future,
                                std::make_exception_ptr(std::runtime_error("Too late")));
        if (withFailed)
            gone->run(action, [&](std::exception_ptr) { told = true; });
        else
            gone->run(action);
        model.reset();
        late.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.lines().size() == (withFailed ? 1 : 2); }));
        EXPECT_FALSE(told);
    }
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("An action of a closed view failed: Too late"),
                                        QStringLiteral("An action of a closed view failed: Too late")}));
}

} // namespace

} // namespace RunActionTests
