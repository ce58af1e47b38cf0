#pragma once

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace QuorvelAPI {

// The content types that documented responses carry.
enum class ContentType {
    json,
    applicationProblemJson,
    csv,
    applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
    pdf,
};

// "application/json", "application/problem+json", "text/csv", ...
QString rawValue(ContentType type);

// One acceptable content type of an operation: one of its declared types, or
// `other` carrying any text.
class AcceptableContentType {
public:
    AcceptableContentType(ContentType type) : m_known(type) {} // NOLINT: implicit on purpose
    static AcceptableContentType other(QString text);

    // The text lower-cased and compared with the declared types' raw values;
    // no match gives `other` with the text unchanged.
    static AcceptableContentType fromRawValue(const QString& text, std::span<const ContentType> declared);

    QString rawValue() const;
    std::optional<ContentType> known() const { return m_known; }
    bool isOther() const { return !m_known; }

    friend bool operator==(const AcceptableContentType&, const AcceptableContentType&) = default;

private:
    AcceptableContentType() = default;
    std::optional<ContentType> m_known;
    QString m_other;
};

// An entry of an Accept list.
struct AcceptHeaderContentType {
    AcceptableContentType contentType;
    double quality = 1.0;

    friend bool operator==(const AcceptHeaderContentType&, const AcceptHeaderContentType&) = default;
};

using AcceptList = std::vector<AcceptHeaderContentType>;

// The `headers` part of an Input with the default Accept list: every declared
// type in declared order, each with quality 1.
template <ContentType... Declared>
struct AcceptHeaders {
    static constexpr std::array<ContentType, sizeof...(Declared)> declared{Declared...};
    AcceptList accept{AcceptHeaderContentType{Declared}...};

    friend bool operator==(const AcceptHeaders&, const AcceptHeaders&) = default;
};

} // namespace QuorvelAPI
