/*
 * Turns what is typed into a part's percent and duration fields into commits, and holds the text
 * each field shows. The free functions decide whether a text yields a number, and the two models
 * call them and announce the number through `committed`. Neither model stores a committed number
 * itself: the owner has to bring it back through setValue or setSeconds before the field shows it.
 */
#include "Timer/SplitEditor/PartFields.h"

#include "Time/Durations.h"

#include <limits>
#include <utility>

namespace Quorvel {

namespace PartFields {

std::optional<int> percentCommit(const QString& text, int value)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    // toInt clears `ok` on overflow, so 99999999999 commits nothing. A sign is dropped with the
    // other characters, so "-5" commits 5.
    const int typed = digits.toInt(&ok);
    if (!ok || typed == value) return std::nullopt;
    return typed;
}

std::optional<double> durationCommit(const QString& text)
{
    const std::optional<qint64> seconds = QuorvelKit::Durations::parse(text);
    return seconds ? std::optional<double>(double(*seconds)) : std::nullopt;
}

QString durationText(double seconds) { return QuorvelKit::Durations::short_(seconds); }

QString durationTip(bool disabled)
{
    return disabled ? QStringLiteral("The timer is running; set the share in percent.")
                    : QStringLiteral("Type a duration, e.g. 1:15");
}

} // namespace PartFields

PercentFieldModel::PercentFieldModel(QObject* parent)
    : QObject(parent)
{
}

void PercentFieldModel::setValue(int value)
{
    const bool differs = value != m_value;
    m_value = value;
    // Runs even when the value is the same: with value 40 and "4" typed, setValue(40) puts "40"
    // back.
    setText(QString::number(value));
    if (differs) emit valueChanged();
}

void PercentFieldModel::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}

void PercentFieldModel::commit()
{
    // Read before the next line replaces the typed text.
    const std::optional<int> typed = PartFields::percentCommit(m_text, m_value);
    setText(QString::number(m_value));
    if (typed) emit committed(*typed);
}

void PercentFieldModel::step(int delta) { emit committed(m_value + delta); }

PartDurationModel::PartDurationModel(QObject* parent)
    : QObject(parent)
{
}

void PartDurationModel::setSeconds(double seconds)
{
    if (seconds == m_seconds) return;
    m_seconds = seconds;
    emit changed();
}

void PartDurationModel::setDisabled(bool disabled)
{
    if (disabled == m_disabled) return;
    m_disabled = disabled;
    emit changed();
}

QString PartDurationModel::shownText() const { return m_text ? *m_text : PartFields::durationText(m_seconds); }

void PartDurationModel::type(const QString& text)
{
    m_text = text;
    emit changed();
}

void PartDurationModel::commit()
{
    // Editing ends before `committed` goes out, so a handler that calls setSeconds already sees
    // its new text in shownText.
    const std::optional<QString> text = std::exchange(m_text, std::nullopt);
    emit changed();
    if (!text) return;
    if (const std::optional<double> seconds = PartFields::durationCommit(*text)) emit committed(*seconds);
}

} // namespace Quorvel

#include "moc_PartFields.cpp"
