#pragma once

#include "Coding/Instant.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QTimer;

namespace Quorvel {

// The clock behind redrawn running times and totals: it ticks every second
// while `fast` (something shown is running), else once an hour. Fast ticks
// land on the whole seconds of its clock, plus `secondMargin` (as the menu
// bar clock's do), on a precise timer re-armed after every tick: every
// ticker shown, and the menu bar clock, tick together, so the window draws
// one frame a second for all of them. With
// `minutely` set it ticks instead at each whole minute of its clock
// (AppClock::now unless a test sets another), plus `minuteMargin`, on a
// precise timer re-armed after every tick, so a tick never lands just before
// the minute it is meant for. Models connect to `ticked`; views bind to
// `tick`, a counter, to be re-evaluated.
class Ticker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fast READ fast WRITE setFast NOTIFY fastChanged)
    Q_PROPERTY(bool minutely READ minutely WRITE setMinutely NOTIFY minutelyChanged)
    Q_PROPERTY(int tick READ tick NOTIFY ticked)

public:
    static constexpr std::chrono::milliseconds fastInterval{1000};
    static constexpr std::chrono::milliseconds slowInterval{3600 * 1000};
    static constexpr std::chrono::milliseconds minuteMargin{50};
    static constexpr std::chrono::milliseconds secondMargin{10};

    explicit Ticker(QObject* parent = nullptr);

    bool fast() const { return m_fast; }
    void setFast(bool fast);
    bool minutely() const { return m_minutely; }
    void setMinutely(bool minutely);
    int tick() const { return m_tick; }
    // The timer's interval now: the fast or slow period, or for the minute
    // schedule the wait until the next tick.
    std::chrono::milliseconds interval() const;
    // Tests shorten both intervals.
    void setIntervals(std::chrono::milliseconds fast, std::chrono::milliseconds slow);
    // The clock the minute schedule follows; tests stand it where they need.
    void setClock(std::function<QuorvelAPI::Instant()> clock);

    // From `now` to the next whole minute plus the margin.
    static std::chrono::milliseconds untilNextMinute(QuorvelAPI::Instant now);
    // From `now` to the next whole multiple of `period` since 1970 plus
    // `secondMargin`.
    static std::chrono::milliseconds untilNextPeriod(QuorvelAPI::Instant now, std::chrono::milliseconds period);

signals:
    void fastChanged();
    void minutelyChanged();
    void ticked();

private:
    void restart();

    QTimer* m_timer;
    bool m_fast = false;
    bool m_minutely = false;
    int m_tick = 0;
    std::chrono::milliseconds m_fastInterval = fastInterval;
    std::chrono::milliseconds m_slowInterval = slowInterval;
    std::function<QuorvelAPI::Instant()> m_clock;
};

} // namespace Quorvel
