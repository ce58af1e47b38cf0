/*
 * An exception for values too large or small for 32 bits, with its check.
 */
#include "Connection/IntegerRangeError.h"

#include <limits>

namespace QuorvelKit {

IntegerRangeError::IntegerRangeError(QString field, qint64 value)
    : std::range_error(QStringLiteral("%1 (%2) lies outside the 32-bit integer range.").arg(field).arg(value).toStdString())
    , m_field(std::move(field))
    , m_value(value)
{
}

qint32 IntegerRangeError::checked(qint64 value, const char* field)
{
    // Compared as 64-bit values before narrowing: 2147483647 passes, 2147483648 throws.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw IntegerRangeError(QString::fromLatin1(field), value);
    return qint32(value);
}

} // namespace QuorvelKit
