#include "Kit/Ticker.h"

#include "Time/AppClock.h"

#include <QTimer>

namespace Quorvel {

Ticker::Ticker(QObject* parent) : QObject(parent), m_timer(new QTimer(this)), m_clock(&QuorvelKit::AppClock::now)
{
    connect(m_timer, &QTimer::timeout, this, [this] {
        ++m_tick;
        // The minute schedule's timer is single-shot: it is armed again from
        // the clock, so ticks stay on whole minutes.
        if (m_minutely) restart();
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
    m_timer->setSingleShot(m_minutely);
    m_timer->setTimerType(m_minutely ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer->start(interval());
}

} // namespace Quorvel

#include "moc_Ticker.cpp"
