// The test runner for tasks: a task that never finishes fails the test
// after its time instead of hanging the run, and may still finish later.
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using namespace std::chrono_literals;

QCoro::Task<int> afterTimer(QTimer* timer, std::shared_ptr<bool> finished)
{
    co_await *timer;
    *finished = true;
    co_return 7;
}

TEST(WaitFor, GivesUpAfterItsTimeAndTheLateTaskEndsHarmlessly)
{
    QTimer timer;
    timer.setSingleShot(true);
    auto finished = std::make_shared<bool>(false);
    timer.start(300ms);
    EXPECT_THROW(QuorvelTest::waitFor(afterTimer(&timer, finished), 20ms), QuorvelTest::Timeout);
    EXPECT_FALSE(*finished);
    // The task goes on and writes its result into state the waiter left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *finished; }, 10000));
}

TEST(WaitFor, ReturnsResultsAndRethrows)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1ms);
    EXPECT_EQ(QuorvelTest::waitFor(afterTimer(&timer, std::make_shared<bool>(false))), 7);
    const auto throwing = []() -> QCoro::Task<void> {
        throw std::logic_error("thrown");
        co_return;
    };
    EXPECT_THROW(QuorvelTest::waitFor(throwing()), std::logic_error);
}

} // namespace
