/*
 * Writes times of day and reads typed ones back. parse matches the whole text against one pattern,
 * takes hour and minute from it according to whether a separator was typed and how many digits
 * lead, and applies am or pm last.
 */
#include "Time/ClockTime.h"

#include "Support/Trimming.h"
#include "Time/TypedText.h"

namespace QuorvelKit::ClockTime {

QString format(qint64 hour, qint64 minute, bool hour12)
{
    if (hour12) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const qint64 h = hour % 12 == 0 ? 12 : hour % 12;
        return QString::asprintf("%lld:%02lld %s", h, minute, hour < 12 ? "am" : "pm");
    }
    return QString::asprintf("%02lld:%02lld", hour, minute);
}

std::optional<HourMinute> parse(const QString& input)
{
    // Lower case lets the pattern and the test for "p" deal with one form only.
    const QString text = trimmingWhitespace(input).toLower();
    thread_local const QRegularExpression expression = TypedText::anchored(
        QStringLiteral(R"((\d{1,4})(?:\s*[:.,h\s]\s*(\d{0,2}))?\s*(?:([ap])\.?(?:m\.?)?)?)"));
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch()) return std::nullopt;

    const QString leading = match.captured(1);
    qint64 hour = 0;
    qint64 minute = 0;
    // The start is −1 when the group took no part, but not when it matched empty text. That tells
    // "9:" from "9"; "9 pm" also comes here, as a space counts as a separator.
    if (match.capturedStart(2) >= 0) {
        // A separator matched (possibly with no minutes after it).
        if (leading.size() > 2) return std::nullopt;
        const auto h = TypedText::asciiInteger(leading);
        if (!h) return std::nullopt;
        hour = *h;
        minute = TypedText::asciiInteger(match.captured(2)).value_or(0);
    } else if (leading.size() >= 3) {
        // The last two digits are the minutes: "930" and "0930" both give 9 and 30.
        const auto h = TypedText::asciiInteger(QStringView(leading).first(leading.size() - 2));
        const auto m = TypedText::asciiInteger(QStringView(leading).last(2));
        if (!h || !m) return std::nullopt;
        hour = *h;
        minute = *m;
    } else {
        const auto h = TypedText::asciiInteger(leading);
        if (!h) return std::nullopt;
        hour = *h;
    }
    if (minute > 59) return std::nullopt;

    const QString meridiem = match.captured(3);
    if (!meridiem.isEmpty()) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12 am becomes 0, and 12 pm becomes 0 + 12 = 12.
        if (hour == 12) hour = 0;
        if (meridiem == u"p") hour += 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return HourMinute{hour, minute};
}

} // namespace QuorvelKit::ClockTime
