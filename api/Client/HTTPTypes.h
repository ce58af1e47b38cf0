#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace QuorvelAPI {

// Header fields in the order they were set; names keep their case and a
// name may occur more than once. Lookups ignore the case of the name.
class HeaderFields {
public:
    using Field = std::pair<QByteArray, QByteArray>;

    HeaderFields() = default;
    HeaderFields(std::initializer_list<Field> fields) : m_fields(fields) {}

    const QList<Field>& fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }

    // The first value of the name, if any.
    std::optional<QByteArray> value(QByteArrayView name) const;
    QList<QByteArray> values(QByteArrayView name) const;
    bool contains(QByteArrayView name) const { return value(name).has_value(); }

    void append(QByteArray name, QByteArray value);
    // Replaces every field of the name by one, at the place of the first.
    void set(QByteArray name, QByteArray value);
    void remove(QByteArrayView name);

    friend bool operator==(const HeaderFields&, const HeaderFields&) = default;

private:
    QList<Field> m_fields;
};

// A request as the frame builds it: no scheme or host, the base URL gives them.
struct HTTPRequest {
    QByteArray method;        // "GET", "POST", "PUT", "DELETE"
    QByteArray path;          // escaped path with its query, "/api/x?y=1"
    HeaderFields headerFields;

    friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

struct HTTPResponse {
    int status = 0;
    HeaderFields headerFields;

    friend bool operator==(const HTTPResponse&, const HTTPResponse&) = default;
};

} // namespace QuorvelAPI
