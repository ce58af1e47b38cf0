#include "Kit/Ticker.h"

#include "Time/AppClock.h"

#include <QTimer>

#include <algorithm>

namespace Quorvel {

Ticker::Ticker(QObject* parent) : QObject(parent), m_timer(new QTimer(this)), m_clock(&QuorvelKit::AppClock::now)
{
    connect(m_timer, &QTimer::timeout, this, [this] {
        ++m_tick;
        // The minute and fast schedules' timer is single-shot: it is armed
        // again from the clock, so ticks stay on whole minutes or seconds.
        if (m_minutely || m_fast) restart();
        emit ticked();
    });
    restart();
}

void Ticker::setFast(bool fast)
{
    if (fast == m_fast) return;
    m_fast = fast;
    emit fastChanged();
    restart();
}

void Ticker::setMinutely(bool minutely)
{
    if (minutely == m_minutely) return;
    m_minutely = minutely;
    emit minutelyChanged();
    restart();
}

std::chrono::milliseconds Ticker::untilNextMinute(QuorvelAPI::Instant now)
{
    constexpr qint64 minute = 60'000;
    qint64 intoMinute = now.flooredMillis() % minute;
    if (intoMinute < 0) intoMinute += minute;
    return std::chrono::milliseconds(minute - intoMinute) + minuteMargin;
}

std::chrono::milliseconds Ticker::untilNextPeriod(QuorvelAPI::Instant now, std::chrono::milliseconds period)
{
    const qint64 length = std::max<qint64>(1, period.count());
    qint64 intoPeriod = now.flooredMillis() % length;
    if (intoPeriod < 0) intoPeriod += length;
    return std::chrono::milliseconds(length - intoPeriod) + secondMargin;
}

std::chrono::milliseconds Ticker::interval() const
{
    if (m_minutely) return untilNextMinute(m_clock());
    return m_fast ? m_fastInterval : m_slowInterval;
}

void Ticker::setIntervals(std::chrono::milliseconds fast, std::chrono::milliseconds slow)
{
    m_fastInterval = fast;
    m_slowInterval = slow;
    restart();
}

void Ticker::setClock(std::function<QuorvelAPI::Instant()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<QuorvelAPI::Instant()>(&QuorvelKit::AppClock::now);
    restart();
}

void Ticker::restart()
{
    const bool aligned = m_minutely || m_fast;
    m_timer->setSingleShot(aligned);
    m_timer->setTimerType(aligned ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer->start(!m_minutely && m_fast ? untilNextPeriod(m_clock(), m_fastInterval) : interval());
}

} // namespace Quorvel

#include "moc_Ticker.cpp"
