/*
 * Maps between content types and their text. Parsing tries only the types it is given as declared
 * and keeps other text as it came, so rawValue() gives either a fixed name or that text.
 */
#include "Client/AcceptableContentType.h"

namespace QuorvelAPI {

QString rawValue(ContentType type)
{
    switch (type) {
    case ContentType::json: return QStringLiteral("application/json");
    case ContentType::applicationProblemJson: return QStringLiteral("application/problem+json");
    case ContentType::csv: return QStringLiteral("text/csv");
    case ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    case ContentType::pdf: return QStringLiteral("application/pdf");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

AcceptableContentType AcceptableContentType::other(QString text)
{
    AcceptableContentType t;
    t.m_other = std::move(text);
    return t;
}

AcceptableContentType AcceptableContentType::fromRawValue(const QString& text, std::span<const ContentType> declared)
{
    // With csv declared, "Text/CSV" becomes csv, while "text/csv; charset=utf-8" equals no raw
    // value and becomes other.
    const QString lowered = text.toLower();
    for (ContentType type : declared)
        if (QuorvelAPI::rawValue(type) == lowered) return AcceptableContentType(type);
    return other(text);
}

QString AcceptableContentType::rawValue() const
{
    return m_known ? QuorvelAPI::rawValue(*m_known) : m_other;
}

} // namespace QuorvelAPI
