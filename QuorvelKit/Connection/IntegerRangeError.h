#pragma once

#include <QString>

#include <stdexcept>

namespace QuorvelKit {

// A value that must go out as a signed 32-bit integer lies outside that
// range. Raised before anything is sent; the value is never clamped.
class IntegerRangeError : public std::range_error {
public:
    IntegerRangeError(QString field, qint64 value);
    const QString& field() const { return m_field; }
    qint64 value() const { return m_value; }

    // The value as a 32-bit integer; throws for `field` when it does not fit.
    static qint32 checked(qint64 value, const char* field);

private:
    QString m_field;
    qint64 m_value;
};

} // namespace QuorvelKit
