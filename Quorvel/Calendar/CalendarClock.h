#pragma once

#include "Coding/Instant.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

class Ticker;

// The hour labels of the calendar's gutter and the marker of the current
// time over today's column. Pure; CalendarClockModel recomputes them at each
// whole minute.
namespace CalendarClock {

struct HourLabel {
    int hour = 0;
    QString text; // the hour's time today in the user's clock
    double y = 0; // the label's top: 7 points above the hour's line
    friend bool operator==(const HourLabel&, const HourLabel&) = default;
};

// Hours 1 to 23; with today among `days`, the hours within 20 minutes of
// the current whole minute are left out.
std::vector<HourLabel> hourLabels(const std::vector<QuorvelKit::DayKey>& days, const QuorvelKit::UserTime& time,
                                  QuorvelAPI::Instant now);

struct NowMarker {
    int column = 0;
    double lineX = 0;     // the dot's left edge: the column's edge − 4
    double lineY = 0;     // the row's top: the current time's y − 4
    double lineWidth = 0; // the column's width + 4
    double chipY = 0;     // the chip's top: the current time's y − 8
    QString text;
    friend bool operator==(const NowMarker&, const NowMarker&) = default;
};

// Only when today is among `days` (its first column).
std::optional<NowMarker> nowMarker(const std::vector<QuorvelKit::DayKey>& days, const QuorvelKit::UserTime& time,
                                   QuorvelAPI::Instant now, double columnWidth);

} // namespace CalendarClock

// The clock layer for the view. Inputs: `days` ("yyyy-mm-dd" texts, one per
// column), `time` (a UserTime) and `columnWidth`; it reads the time through
// its clock (AppClock::now unless set) at each whole minute.
class CalendarClockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList days READ days WRITE setDays NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant time READ time WRITE setTime NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double columnWidth READ columnWidth WRITE setColumnWidth NOTIFY inputsChanged FINAL)
    // Maps of "hour", "text" and "y".
    Q_PROPERTY(QVariantList labels READ labels NOTIFY labelsChanged FINAL)
    Q_PROPERTY(bool showsMarker READ showsMarker NOTIFY changed FINAL)
    Q_PROPERTY(double lineX READ lineX NOTIFY changed FINAL)
    Q_PROPERTY(double lineY READ lineY NOTIFY changed FINAL)
    Q_PROPERTY(double lineWidth READ lineWidth NOTIFY changed FINAL)
    Q_PROPERTY(double chipY READ chipY NOTIFY changed FINAL)
    Q_PROPERTY(QString nowText READ nowText NOTIFY changed FINAL)

public:
    explicit CalendarClockModel(QObject* parent = nullptr);

    QStringList days() const { return m_days; }
    void setDays(const QStringList& days);
    QVariant time() const { return m_time; }
    void setTime(const QVariant& time);
    double columnWidth() const { return m_columnWidth; }
    void setColumnWidth(double width);
    // Tests stand the clock at a time of their choosing.
    void setClock(std::function<QuorvelAPI::Instant()> clock);
    Ticker* ticker() const { return m_ticker; }

    QVariantList labels() const;
    bool showsMarker() const { return m_marker.has_value(); }
    double lineX() const { return m_marker ? m_marker->lineX : 0; }
    double lineY() const { return m_marker ? m_marker->lineY : 0; }
    double lineWidth() const { return m_marker ? m_marker->lineWidth : 0; }
    double chipY() const { return m_marker ? m_marker->chipY : 0; }
    QString nowText() const { return m_marker ? m_marker->text : QString(); }

signals:
    void inputsChanged();
    void labelsChanged();
    void changed(); // the marker

private:
    void recompute();

    QStringList m_days;
    QVariant m_time;
    double m_columnWidth = 0;
    std::function<QuorvelAPI::Instant()> m_clock;
    Ticker* m_ticker;
    std::vector<CalendarClock::HourLabel> m_labels;
    std::optional<CalendarClock::NowMarker> m_marker;
};

} // namespace Quorvel
