// The notice service: one current notice, replaced by each new one,
// observers told only when the notice (by identity) changes, and each notice
// hidden after its own time.
#include "Kit/Notices/Notices.h"

#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace Quorvel;

namespace {

TEST(Notices, ShowMakesANewNoticeCurrent)
{
    Notices notices;
    QSignalSpy changed(&notices, &Notices::currentChanged);
    QSignalSpy shown(&notices, &Notices::hasNoticeChanged);
    EXPECT_FALSE(notices.current());
    EXPECT_FALSE(notices.hasNotice());

    int undone = 0;
    notices.show(QStringLiteral("Entry deleted"), Notice::Kind::success,
                 Notice::Action{QStringLiteral("Undo"), [&] { ++undone; }});
    ASSERT_TRUE(notices.current());
    const Notice first = *notices.current();
    EXPECT_EQ(first.text(), QStringLiteral("Entry deleted"));
    EXPECT_EQ(first.kind(), Notice::Kind::success);
    EXPECT_FALSE(first.isError());
    ASSERT_TRUE(first.action());
    EXPECT_EQ(first.actionTitle(), QStringLiteral("Undo"));
    first.action()->perform();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown.count(), 1);

    // The same sentence again is another notice: it replaces the first and is told.
    notices.show(QStringLiteral("Entry deleted"), Notice::Kind::error);
    ASSERT_TRUE(notices.current());
    EXPECT_NE(notices.current()->id(), first.id());
    EXPECT_NE(*notices.current(), first);
    EXPECT_TRUE(notices.current()->isError());
    EXPECT_FALSE(notices.current()->hasAction());
    EXPECT_EQ(notices.notice().text(), QStringLiteral("Entry deleted"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(shown.count(), 1);
}

TEST(Notices, AssigningTellsOnlyOnAnotherNotice)
{
    Notices notices;
    notices.show(QStringLiteral("Saved"), Notice::Kind::success);
    const Notice current = *notices.current();
    QSignalSpy changed(&notices, &Notices::currentChanged);
    QSignalSpy shown(&notices, &Notices::hasNoticeChanged);

    // Equal by identity alone: the same id with other fields is the same notice.
    notices.setCurrent(current);
    notices.setCurrent(Notice(current.id(), QStringLiteral("Other"), Notice::Kind::error, std::nullopt));
    EXPECT_EQ(changed.count(), 0);

    notices.setCurrent(std::nullopt); // dismissed
    EXPECT_FALSE(notices.current());
    EXPECT_EQ(notices.notice().text(), QString());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown.count(), 1);
    notices.setCurrent(std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown.count(), 1);
}

} // namespace

// ---- Hiding by time (shortened times) ----

namespace {

using namespace std::chrono_literals;

const Notices::Durations shortTimes{.success = 100ms, .error = 400ms, .withAction = 800ms};

bool runNoticesUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Milliseconds from `clock`'s start until the notices show none.
qint64 hiddenAfter(Notices& notices, const QElapsedTimer& clock)
{
    EXPECT_TRUE(runNoticesUntil([&] { return !notices.hasNotice(); }));
    return clock.elapsed();
}

Notice::Action undoAction()
{
    return Notice::Action{QStringLiteral("Undo"), [] {}};
}

TEST(NoticesTime, EachKindHidesAfterItsOwnTime)
{
    // Shown longest first: notices that shared a time would hide in the
    // order they were shown.
    struct Case {
        const char* name;
        Notice::Kind kind;
        bool action;
        std::chrono::milliseconds time;
    };
    const Case cases[] = {
        {"with an action", Notice::Kind::success, true, shortTimes.withAction},
        {"error", Notice::Kind::error, false, shortTimes.error},
        {"success", Notice::Kind::success, false, shortTimes.success},
    };
    std::vector<std::unique_ptr<Notices>> services;
    QStringList hidden;
    QElapsedTimer clock;
    clock.start();
    std::map<QString, qint64> hiddenAt;
    for (const Case& c : cases) {
        auto& notices = *services.emplace_back(std::make_unique<Notices>(shortTimes));
        EXPECT_EQ(notices.duration(c.kind, c.action), c.time) << c.name;
        QObject::connect(&notices, &Notices::hasNoticeChanged, &notices, [&, n = &notices, name = QString::fromUtf8(c.name)] {
            if (n->hasNotice()) return;
            hidden.append(name);
            hiddenAt[name] = clock.elapsed();
        });
        notices.show(QStringLiteral("Saved"), c.kind, c.action ? std::optional(undoAction()) : std::nullopt);
    }
    ASSERT_TRUE(runNoticesUntil([&] { return hidden.size() == 3; }));
    EXPECT_EQ(hidden, (QStringList{QStringLiteral("success"), QStringLiteral("error"), QStringLiteral("with an action")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(hiddenAt[QString::fromUtf8(c.name)], c.time.count());
    }
}

TEST(NoticesTime, ANewNoticeReplacesTheOldAndKeepsItsFullTime)
{
    Notices notices(shortTimes);
    QSignalSpy changed(&notices, &Notices::currentChanged);
    QElapsedTimer clock;
    clock.start();
    notices.show(QStringLiteral("Couldn't save"), Notice::Kind::error);
    const Notice first = *notices.current();
    ASSERT_TRUE(runNoticesUntil([&] { return clock.elapsed() >= shortTimes.error.count() / 2; }));
    ASSERT_TRUE(notices.hasNotice());

    // The same sentence again: another notice, told to observers, with its own time.
    QElapsedTimer second;
    second.start();
    notices.show(QStringLiteral("Couldn't save"), Notice::Kind::error);
    ASSERT_TRUE(notices.current());
    EXPECT_NE(*notices.current(), first);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_GE(hiddenAfter(notices, second), shortTimes.error.count());
    EXPECT_EQ(changed.count(), 3);
}

TEST(NoticesTime, PerformActionClearsBeforeItRuns)
{
    Notices notices(shortTimes);
    QStringList seen; // what observers see, in order
    QObject::connect(&notices, &Notices::currentChanged, &notices,
                     [&] { seen.append(notices.current() ? notices.current()->text() : QStringLiteral("-")); });
    int ran = 0;
    QElapsedTimer clock;
    notices.show(QStringLiteral("Entry deleted"), Notice::Kind::success,
                 Notice::Action{QStringLiteral("Undo"), [&] {
                                    ++ran;
                                    EXPECT_FALSE(notices.hasNotice()); // cleared first
                                    clock.start();
                                    notices.show(QStringLiteral("Entry restored"), Notice::Kind::success);
                                }});
    notices.performAction();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Entry deleted"), QStringLiteral("-"), QStringLiteral("Entry restored")}));
    // The notice the action showed stays its own time, though the action's
    // notice had a longer one running.
    EXPECT_GE(hiddenAfter(notices, clock), shortTimes.success.count());

    // Without an action, or without a notice: none is left, nothing runs.
    notices.show(QStringLiteral("Saved"), Notice::Kind::success);
    notices.performAction();
    EXPECT_FALSE(notices.hasNotice());
    notices.performAction();
    EXPECT_FALSE(notices.hasNotice());
    EXPECT_EQ(ran, 1);
}

TEST(NoticesTime, AfterADismissTheOldTimerChangesNothing)
{
    Notices notices(shortTimes);
    notices.show(QStringLiteral("Saved"), Notice::Kind::success);
    auto* timer = notices.findChild<QTimer*>();
    ASSERT_TRUE(timer);
    notices.dismiss();
    EXPECT_FALSE(notices.hasNotice());

    // A screen puts up a notice of its own; the dismissed one's time runs out.
    const Notice own(QUuid::createUuid(), QStringLiteral("Copied"), Notice::Kind::success, std::nullopt);
    notices.setCurrent(own);
    QSignalSpy changed(&notices, &Notices::currentChanged);
    ASSERT_TRUE(runNoticesUntil([&] { return !timer->isActive(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.current(), std::optional(own));
    EXPECT_EQ(changed.count(), 0);
}

// The computer sleeps while a notice shows: Qt's timers stand still, the
// notices' clock goes on. After the wake-up the notice is gone within a
// second, or at once when the wake-up is told; a notice with time left stays.
TEST(NoticesTime, ANoticeWhoseTimeRanOutDuringASleepGoesAfterTheWakeUp)
{
    const Notices::Durations longTimes{.success = 1h, .error = 1h, .withAction = 1h};
    auto now = std::make_shared<std::chrono::milliseconds>(0);
    Notices notices(longTimes, [now] { return *now; });

    notices.show(QStringLiteral("Saved"), Notice::Kind::success);
    *now += 1h + 1ms; // asleep
    QElapsedTimer awake;
    awake.start();
    ASSERT_TRUE(runNoticesUntil([&] { return !notices.hasNotice(); }, 3000));
    EXPECT_LT(awake.elapsed(), 2000);

    // Told of the wake-up: at once; not yet due: it stays.
    notices.show(QStringLiteral("Saved"), Notice::Kind::success);
    *now += 30min;
    notices.checkTime();
    EXPECT_TRUE(notices.hasNotice());
    *now += 31min;
    notices.checkTime();
    EXPECT_FALSE(notices.hasNotice());
}

} // namespace
