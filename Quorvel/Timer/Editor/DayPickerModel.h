#pragma once

#include "Time/DayKey.h"
#include "Time/UserTime.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Quorvel {

// The day field of the manual form and the entry editor: it shows a day as
// the locale's short numeric date, reads a typed date on Return or the loss
// of focus, and steps a day with Up and Down (committing first). It never
// writes a day before `earliest`, and writes only a day that differs from
// the one it shows. The day lives with the owner, who hears of each write.
// The locale is the one the system writes dates in (LC_ALL, LC_TIME, then
// LANG), read at each use, unless a test fixes one.
// Main thread only.
class DayPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A form makes its day picker.")
    Q_PROPERTY(QString shownText READ shownText NOTIFY shownTextChanged)
    Q_PROPERTY(QString day READ dayText NOTIFY shownTextChanged)

public:
    using OnWrite = std::function<void(QuorvelKit::DayKey)>;

    DayPickerModel(QuorvelKit::UserTime time, QuorvelKit::DayKey day, OnWrite onWrite, QObject* parent = nullptr);

    const QuorvelKit::DayKey& day() const { return m_day; }
    QString dayText() const { return m_day.description(); }
    // The owner's day changed.
    void setDay(QuorvelKit::DayKey day);
    const std::optional<QuorvelKit::DayKey>& earliest() const { return m_earliest; }
    void setEarliest(std::optional<QuorvelKit::DayKey> earliest);
    void setTime(QuorvelKit::UserTime time);
    // A fixed locale (tests); none: the system's.
    void setLocale(std::optional<QLocale> locale);
    QLocale locale() const;

    // The typed text while one is held, else the day's short numeric date.
    QString shownText() const;
    const std::optional<QString>& typed() const { return m_typed; }

    // The field's whole text after an edit.
    Q_INVOKABLE void edit(const QString& text);
    // Reads the typed text (when there is one) and drops it.
    Q_INVOKABLE void commit();
    // Commits, then steps by `days` (+1 Up, -1 Down).
    Q_INVOKABLE void step(int days);

signals:
    void shownTextChanged();

private:
    void choose(QuorvelKit::DayKey day);

    QuorvelKit::UserTime m_time;
    QuorvelKit::DayKey m_day;
    OnWrite m_onWrite;
    std::optional<QuorvelKit::DayKey> m_earliest;
    std::optional<QLocale> m_locale;
    std::optional<QString> m_typed;
};

} // namespace Quorvel
