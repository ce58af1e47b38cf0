#pragma once

#include "Coding/Instant.h"
#include "Reporting/DayRange.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

// The days of one month laid out in weeks that begin on the user's first
// weekday (whatever the locale says): every week that holds a day of the
// month, seven days each.
struct MonthLayout {
    static std::vector<QuorvelKit::DayKey> days(qint64 year, qint64 month, qint64 weekStart);
    // "M", "T", … from the first weekday on.
    static QStringList weekdayLetters(qint64 weekStart);
};

// The range picker: the "From" and "To" days (or, for the weekly tab, the
// one day whose week is wanted), held as noon of the day in the user's
// zone, and the month each calendar shows. "To" takes no day before
// "From". `show()` hands the chosen days back through `picked`; the
// picker does not close itself.
class RangePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY changed)
    Q_PROPERTY(bool weekly READ weekly WRITE setWeekly NOTIFY changed)
    // The days to start with, "2026-12-14".
    Q_PROPERTY(QString initialFrom READ fromDay WRITE setInitialFrom NOTIFY changed)
    Q_PROPERTY(QString initialTo READ toDay WRITE setInitialTo NOTIFY changed)
    Q_PROPERTY(QString fromDay READ fromDay NOTIFY changed)
    Q_PROPERTY(QString toDay READ toDay NOTIFY changed)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY changed)
    Q_PROPERTY(QString fromMonthTitle READ fromMonthTitle NOTIFY changed)
    Q_PROPERTY(QString toMonthTitle READ toMonthTitle NOTIFY changed)
    // {day, number, label ("Monday, 14 December 2026"), inMonth, selected,
    // enabled} per cell, weeks in order.
    Q_PROPERTY(QVariantList fromCells READ fromCells NOTIFY changed)
    Q_PROPERTY(QVariantList toCells READ toCells NOTIFY changed)

public:
    explicit RangePickerModel(QObject* parent = nullptr);
    ~RangePickerModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    bool weekly() const { return m_weekly; }
    void setWeekly(bool weekly);
    void setInitialFrom(const QString& day);
    void setInitialTo(const QString& day);
    // The moments the calendars hold.
    void setFrom(QuorvelAPI::Instant from);
    void setTo(QuorvelAPI::Instant to);

    QString fromDay() const;
    QString toDay() const;
    QStringList weekdays() const;
    QString fromMonthTitle() const;
    QString toMonthTitle() const;
    QVariantList fromCells() const;
    QVariantList toCells() const;

    // The days "Show" hands back: the "From" day, and the "To" day unless
    // weekly or before "From".
    std::optional<QuorvelKit::DayRange> range() const;

    Q_INVOKABLE void chooseFrom(const QString& day);
    Q_INVOKABLE void chooseTo(const QString& day);
    // The calendar's month one back (-1) or on (+1).
    Q_INVOKABLE void moveFromMonth(int step);
    Q_INVOKABLE void moveToMonth(int step);
    // "Show".
    Q_INVOKABLE void show();

signals:
    void changed();
    void picked(const QString& from, const QString& to);

private:
    std::optional<QuorvelKit::DayKey> dayOf(const std::optional<QuorvelAPI::Instant>& instant) const;
    std::optional<QuorvelAPI::Instant> noonOf(const QString& day) const;
    QVariantList cells(const QuorvelKit::DayKey& month, const std::optional<QuorvelKit::DayKey>& selected,
                       const std::optional<QuorvelKit::DayKey>& earliest) const;
    qint64 weekStart() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    bool m_weekly = false;
    std::optional<QuorvelAPI::Instant> m_from;
    std::optional<QuorvelAPI::Instant> m_to;
    // The first day of the month each calendar shows.
    QuorvelKit::DayKey m_fromMonth;
    QuorvelKit::DayKey m_toMonth;
};

} // namespace Quorvel
