#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QTimer;

namespace Quorvel {

// The clock behind redrawn running times and totals: it ticks every second
// while `fast` (something shown is running), else once an hour. Models
// connect to `ticked`; views bind to `tick`, a counter, to be re-evaluated.
class Ticker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fast READ fast WRITE setFast NOTIFY fastChanged)
    Q_PROPERTY(int tick READ tick NOTIFY ticked)

public:
    static constexpr std::chrono::milliseconds fastInterval{1000};
    static constexpr std::chrono::milliseconds slowInterval{3600 * 1000};

    explicit Ticker(QObject* parent = nullptr);

    bool fast() const { return m_fast; }
    void setFast(bool fast);
    int tick() const { return m_tick; }
    // The timer's interval now.
    std::chrono::milliseconds interval() const;
    // Tests shorten both intervals.
    void setIntervals(std::chrono::milliseconds fast, std::chrono::milliseconds slow);

signals:
    void fastChanged();
    void ticked();

private:
    void restart();

    QTimer* m_timer;
    bool m_fast = false;
    int m_tick = 0;
    std::chrono::milliseconds m_fastInterval = fastInterval;
    std::chrono::milliseconds m_slowInterval = slowInterval;
};

} // namespace Quorvel
