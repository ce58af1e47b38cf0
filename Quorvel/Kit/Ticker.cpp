#include "Kit/Ticker.h"

#include <QTimer>

namespace Quorvel {

Ticker::Ticker(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, [this] {
        ++m_tick;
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

std::chrono::milliseconds Ticker::interval() const { return m_fast ? m_fastInterval : m_slowInterval; }

void Ticker::setIntervals(std::chrono::milliseconds fast, std::chrono::milliseconds slow)
{
    m_fastInterval = fast;
    m_slowInterval = slow;
    restart();
}

void Ticker::restart() { m_timer->start(interval()); }

} // namespace Quorvel
