#include "Time/DayKey.h"

#include "Time/TypedText.h"

namespace QuorvelKit {

QString DayKey::description() const
{
    return QString::asprintf("%04lld-%02lld-%02lld", year, month, day);
}

std::optional<DayKey> DayKey::parse(const QString& text)
{
    thread_local const QRegularExpression expression =
        TypedText::anchored(QStringLiteral(R"((\d{4})-(\d{2})-(\d{2}))"));
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto year = TypedText::asciiInteger(match.capturedView(1));
    const auto month = TypedText::asciiInteger(match.capturedView(2));
    const auto day = TypedText::asciiInteger(match.capturedView(3));
    if (!year || !month || !day) return std::nullopt;
    return DayKey{*year, *month, *day};
}

} // namespace QuorvelKit
