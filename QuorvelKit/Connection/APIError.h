#pragma once

#include "Records/TimeEntryResponse.h"

#include <QString>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QuorvelKit {

// The server refused a request (a status of 400 or more), or the session
// ended. Carries the sentence the user sees.
class APIError : public std::exception {
public:
    using FieldErrors = std::map<QString, std::vector<QString>>;

    qint64 status = 0;
    std::optional<QString> title;
    std::optional<QString> detail;
    FieldErrors fieldErrors;
    std::optional<QString> type;
    std::optional<QuorvelAPI::TimeEntryResponse> current;

    static inline const QString entryChangedType = QStringLiteral("urn:quorvel:problem:entry-changed");

    explicit APIError(qint64 status, std::optional<QString> title = std::nullopt,
                      std::optional<QString> detail = std::nullopt, FieldErrors fieldErrors = {},
                      std::optional<QString> type = std::nullopt,
                      std::optional<QuorvelAPI::TimeEntryResponse> current = std::nullopt);

    // {401, "Your session has ended. Please sign in again."}
    static const APIError& sessionEnded();

    // The first message of the first field; else title and detail; else
    // "Something went wrong (<status>). Please try again."
    QString errorDescription() const;
    // 412, the entry-changed type and the server's entry.
    bool isEntryChanged() const;
    // The first message listed for the field.
    std::optional<QString> fieldError(const QString& name) const;

    const char* what() const noexcept override;

    friend bool operator==(const APIError& a, const APIError& b);

private:
    mutable std::string m_what;
};

// The server could not be reached.
class ConnectionError : public std::exception {
public:
    explicit ConnectionError(QString underlying) : underlying(std::move(underlying)) {}

    // Why the server was unreachable, for diagnosis; never shown.
    QString underlying;

    static QString description() { return QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."); }
    QString errorDescription() const { return description(); }
    const char* what() const noexcept override;
};

} // namespace QuorvelKit
