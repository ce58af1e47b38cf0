#include "Kit/ActionModel.h"

#include "Connection/APIError.h"
#include "support/QtPrinters.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Quorvel;

namespace {

class Model : public ActionModel {
public:
    using ActionModel::runAction;
};

// A gate an action waits on until the test opens it.
struct Gate {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    Gate() { promise.start(); }
    void open() { promise.finish(); }
};

enum class Outcome { succeeds, throwsAfterWaiting, throwsAtStart };

// An action that waits on the gate (except one that throws at once), then
// ends as told.
ActionModel::Action actionFor(Outcome outcome, QFuture<void> gate, std::exception_ptr error)
{
    if (outcome == Outcome::throwsAtStart) return [error]() -> QCoro::Task<void> { std::rethrow_exception(error); };
    return [outcome, gate, error]() -> QCoro::Task<void> {
        co_await gate;
        if (outcome == Outcome::throwsAfterWaiting) std::rethrow_exception(error);
    };
}

TEST(RunAction, ClearsBusyOnEveryPathAndShowsTheFailureSentence)
{
    struct Case {
        const char* name;
        Outcome outcome;
        std::exception_ptr error;
        QString errorText;
    };
    const Case cases[] = {
        {"success", Outcome::succeeds, {}, QString()},
        {"connection failure after waiting", Outcome::throwsAfterWaiting,
         std::make_exception_ptr(QuorvelKit::ConnectionError(QStringLiteral("host down"))),
         QStringLiteral("Couldn't reach Quorvel. Check your connection and try again.")},
        {"session ended after waiting", Outcome::throwsAfterWaiting,
         std::make_exception_ptr(QuorvelKit::APIError::sessionEnded()),
         QStringLiteral("Your session has ended. Please sign in again.")},
        {"a throw before the first await", Outcome::throwsAtStart,
         std::make_exception_ptr(std::runtime_error("Disk full")), QStringLiteral("Disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        QSignalSpy busy(&model, &ActionModel::busyChanged);
        Gate gate;
        model.runAction(actionFor(c.outcome, gate.future, c.error));
        if (c.outcome != Outcome::throwsAtStart) {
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
    Model model;
    model.runAction(actionFor(Outcome::throwsAtStart, {}, std::make_exception_ptr(std::runtime_error("First"))));
    ASSERT_EQ(model.errorText(), QStringLiteral("First"));

    QSignalSpy busy(&model, &ActionModel::busyChanged);
    QSignalSpy errorText(&model, &ActionModel::errorTextChanged);
    Gate first;
    Gate second;
    bool firstEnded = false;
    model.runAction([future = first.future, &firstEnded]() -> QCoro::Task<void> {
        co_await future;
        firstEnded = true;
    });
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(errorText.count(), 1);
    model.runAction(actionFor(Outcome::succeeds, second.future, {}));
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
    for (const Outcome outcome : {Outcome::succeeds, Outcome::throwsAfterWaiting}) {
        SCOPED_TRACE(int(outcome));
        auto model = std::make_unique<Model>();
        Gate gate;
        auto captured = std::make_shared<int>(0);
        std::weak_ptr<int> capturedWatch = captured;
        bool resumed = false;
        model->runAction([captured, future = gate.future, outcome, &resumed]() -> QCoro::Task<void> {
            co_await future;
            resumed = true;
            *captured += 1; // the capture is still alive after the await
            if (outcome == Outcome::throwsAfterWaiting) throw std::runtime_error("Too late");
        });
        captured.reset();
        model.reset();
        gate.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return capturedWatch.expired(); }));
        EXPECT_TRUE(resumed);
    }
}

} // namespace
