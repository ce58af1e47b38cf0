/*
 * Holds what a failed request reported and picks from it the one sentence to show, from the most
 * specific message to a general one.
 */
#include "Connection/APIError.h"

namespace QuorvelKit {

APIError::APIError(qint64 status, std::optional<QString> title, std::optional<QString> detail,
                   FieldErrors fieldErrors, std::optional<QString> type,
                   std::optional<QuorvelAPI::TimeEntryResponse> current)
    : status(status)
    , title(std::move(title))
    , detail(std::move(detail))
    , fieldErrors(std::move(fieldErrors))
    , type(std::move(type))
    , current(std::move(current))
{
}

const APIError& APIError::sessionEnded()
{
    static const APIError error(401, QStringLiteral("Your session has ended. Please sign in again."));
    return error;
}

QString APIError::errorDescription() const
{
    if (!fieldErrors.empty()) {
        // The map is sorted, so this is the lowest field name, not the first one reported; if its
        // list is empty, later fields are not tried.
        const auto& messages = fieldErrors.begin()->second;
        if (!messages.empty()) return messages.front();
    }
    if (title && detail) return *title + QLatin1Char(' ') + *detail;
    if (title) return *title;
    if (detail) return *detail;
    return QStringLiteral("Something went wrong (%1). Please try again.").arg(status);
}

bool APIError::isEntryChanged() const
{
    return status == 412 && type == entryChangedType && current.has_value();
}

std::optional<QString> APIError::fieldError(const QString& name) const
{
    const auto found = fieldErrors.find(name);
    if (found == fieldErrors.end() || found->second.empty()) return std::nullopt;
    return found->second.front();
}

const char* APIError::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive this call; the next what() on the
    // same object replaces the text.
    m_what = errorDescription().toStdString();
    return m_what.c_str();
}

bool operator==(const APIError& a, const APIError& b)
{
    // m_what is left out: it only caches text built from the fields compared here.
    return a.status == b.status && a.title == b.title && a.detail == b.detail && a.fieldErrors == b.fieldErrors
        && a.type == b.type && a.current == b.current;
}

const char* ConnectionError::what() const noexcept
{
    // One text serves every instance, since the description doesn't include the underlying reason.
    static const std::string text = description().toStdString();
    return text.c_str();
}

} // namespace QuorvelKit
