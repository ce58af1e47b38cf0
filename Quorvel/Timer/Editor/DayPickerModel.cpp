/*
 * Holds a day and, during typing, the text laid over it; the field shows that text if there is
 * one, else the formatted day. Typed dates and steps both end in choose, which applies the lower
 * bound, ignores an unchanged day and calls the owner's callback. A day coming from the owner
 * through setDay skips that callback, so the owner doesn't hear its own change back.
 */
#include "Timer/Editor/DayPickerModel.h"

#include "Time/DateFormatters.h"

namespace Quorvel {

DayPickerModel::DayPickerModel(QuorvelKit::UserTime time, QuorvelKit::DayKey day, OnWrite onWrite, QObject* parent)
    : QObject(parent), m_time(std::move(time)), m_day(day), m_onWrite(std::move(onWrite))
{
}

void DayPickerModel::setDay(QuorvelKit::DayKey day)
{
    if (day == m_day) return;
    m_day = day;
    emit shownTextChanged();
}

void DayPickerModel::setEarliest(std::optional<QuorvelKit::DayKey> earliest) { m_earliest = earliest; }

void DayPickerModel::setTime(QuorvelKit::UserTime time)
{
    m_time = std::move(time);
    emit shownTextChanged();
}

void DayPickerModel::setLocale(std::optional<QLocale> locale)
{
    m_locale = std::move(locale);
    emit shownTextChanged();
}

QLocale DayPickerModel::locale() const { return m_locale.value_or(QuorvelKit::DateFormatters::systemDateLocale()); }

QString DayPickerModel::shownText() const { return m_typed ? *m_typed : m_time.numericDate(m_day, locale()); }

void DayPickerModel::edit(const QString& text)
{
    if (m_typed == text) return;
    m_typed = text;
    emit shownTextChanged();
}

void DayPickerModel::commit()
{
    if (m_typed) {
        const std::optional<QuorvelKit::DayKey> parsed = m_time.parseNumericDate(*m_typed, m_day, locale());
        // Dropped before choose runs, so listeners and the callback already read the formatted
        // day.
        m_typed.reset();
        if (parsed) choose(*parsed);
    }
    // The field shows the day again, also when the text was no date.
    emit shownTextChanged();
}

void DayPickerModel::step(int days)
{
    commit();
    // Counts from the day just committed: 5 March typed, then +1, gives 6 March.
    choose(m_time.addingDays(days, m_day));
}

void DayPickerModel::choose(QuorvelKit::DayKey day)
{
    if (m_earliest && day < *m_earliest) day = *m_earliest;
    if (day == m_day) return;
    m_day = day;
    emit shownTextChanged();
    if (m_onWrite) m_onWrite(day);
}

} // namespace Quorvel

#include "moc_DayPickerModel.cpp"
