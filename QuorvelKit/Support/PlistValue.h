/*
 * Holds one property-list value in a variant whose containers hold further values, so a value is a
 * whole tree. Values are made by the named factories and read through accessors that answer null
 * or none for a kind that doesn't fit. Number accessors may cross between integer and real types,
 * but only where the number survives exactly. Two static helpers turn instants into seconds since
 * 2001 and back.
 */
#pragma once

#include "Coding/Instant.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace QuorvelKit {

// A property-list value tree, the form in which stored state is written
// before a codec turns it into bytes. Kinds never convert into one another,
// except that an integer reads as a real when asked for one: a string is
// never a number, a Boolean never an integer.
class PlistValue {
public:
    using Dictionary = std::map<QString, PlistValue>;
    using Array = std::vector<PlistValue>;

    // A date as property lists hold it: seconds since 2001-01-01T00:00:00Z.
    struct Date {
        double secondsSince2001 = 0;
        friend bool operator==(const Date&, const Date&) = default;
    };

    // The order must match the alternatives of `Storage`, because `kind` casts the variant's
    // index: a quint64, at index 4, reads as UnsignedInteger.
    enum class Kind { Dictionary, Array, String, Integer, UnsignedInteger, Real, Boolean, Date, Data };

    // A default value is an empty dictionary; there is no null kind.
    PlistValue() : m_value(Dictionary{}) {}

    static PlistValue dictionary(Dictionary d = {}) { return PlistValue(std::in_place, std::move(d)); }
    static PlistValue array(Array a = {}) { return PlistValue(std::in_place, std::move(a)); }
    static PlistValue string(QString s) { return PlistValue(std::in_place, std::move(s)); }
    static PlistValue integer(qint64 i) { return PlistValue(std::in_place, i); }
    static PlistValue unsignedInteger(quint64 u) { return PlistValue(std::in_place, u); }
    static PlistValue real(double d) { return PlistValue(std::in_place, d); }
    static PlistValue boolean(bool b) { return PlistValue(std::in_place, b); }
    static PlistValue date(Date d) { return PlistValue(std::in_place, d); }
    static PlistValue data(QByteArray bytes) { return PlistValue(std::in_place, std::move(bytes)); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }

    // The pointers these accessors return lead into this value and dangle once it is destroyed or
    // assigned another kind.
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_value); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    Array* asArray() { return std::get_if<Array>(&m_value); }
    const QString* asString() const { return std::get_if<QString>(&m_value); }
    const QByteArray* asData() const { return std::get_if<QByteArray>(&m_value); }
    std::optional<bool> asBoolean() const;
    std::optional<Date> asDate() const;
    // Signed or unsigned integers that fit.
    std::optional<qint64> asInteger() const;
    std::optional<quint64> asUnsignedInteger() const;
    // Reals, and integers exactly representable as doubles.
    std::optional<double> asReal() const;

    // The member of a dictionary under `key`; none for another kind.
    const PlistValue* member(const QString& key) const;

    // The kind counts too: integer 5 and unsigned integer 5 are unequal, though both read as 5
    // through `asInteger`.
    friend bool operator==(const PlistValue&, const PlistValue&) = default;

    // Seconds since 2001 of an instant, and back through llround, so a
    // written instant reads back as the same instant.
    static double referenceSeconds(QuorvelAPI::Instant instant);
    static std::optional<QuorvelAPI::Instant> instantFromReferenceSeconds(double seconds);

private:
    using Storage = std::variant<Dictionary, Array, QString, qint64, quint64, double, bool, Date, QByteArray>;
    // The tag keeps this template from competing with the copy constructor. Each factory passes
    // the exact type of one alternative, so the variant picks it without conversion.
    template <typename T>
    PlistValue(std::in_place_t, T&& v) : m_value(std::forward<T>(v)) {}

    Storage m_value;
};

inline std::optional<bool> PlistValue::asBoolean() const
{
    if (const bool* b = std::get_if<bool>(&m_value)) return *b;
    return std::nullopt;
}

inline std::optional<PlistValue::Date> PlistValue::asDate() const
{
    if (const Date* d = std::get_if<Date>(&m_value)) return *d;
    return std::nullopt;
}

inline std::optional<qint64> PlistValue::asInteger() const
{
    if (const qint64* i = std::get_if<qint64>(&m_value)) return *i;
    if (const quint64* u = std::get_if<quint64>(&m_value)) {
        // 2^63 - 1 still fits; 2^63 gives none rather than a negative number.
        if (*u <= static_cast<quint64>(std::numeric_limits<qint64>::max())) return static_cast<qint64>(*u);
    }
    return std::nullopt;
}

inline std::optional<quint64> PlistValue::asUnsignedInteger() const
{
    if (const quint64* u = std::get_if<quint64>(&m_value)) return *u;
    if (const qint64* i = std::get_if<qint64>(&m_value)) {
        // -1 gives none instead of wrapping to 2^64 - 1.
        if (*i >= 0) return static_cast<quint64>(*i);
    }
    return std::nullopt;
}

inline std::optional<double> PlistValue::asReal() const
{
    if (const double* d = std::get_if<double>(&m_value)) return *d;
    // Up to 2^53 each integer has its own double; 2^53 + 1 would round to 2^53, so larger
    // magnitudes give none.
    constexpr qint64 exact = qint64(1) << 53;
    if (const qint64* i = std::get_if<qint64>(&m_value)) {
        if (*i >= -exact && *i <= exact) return static_cast<double>(*i);
    }
    if (const quint64* u = std::get_if<quint64>(&m_value)) {
        if (*u <= static_cast<quint64>(exact)) return static_cast<double>(*u);
    }
    return std::nullopt;
}

inline const PlistValue* PlistValue::member(const QString& key) const
{
    const Dictionary* d = asDictionary();
    if (!d) return nullptr;
    const auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

inline constexpr qint64 referenceDateMicros = 978307200LL * 1000000; // 2001-01-01T00:00:00Z

inline double PlistValue::referenceSeconds(QuorvelAPI::Instant instant)
{
    // Subtracting as integers keeps the microseconds exact: 978307201500000 becomes 1500000, then
    // 1.5. Only an instant near the lowest qint64 overflows, and it is subtracted in doubles with
    // less precision.
    qint64 micros = 0;
    if (__builtin_sub_overflow(instant.micros, referenceDateMicros, &micros))
        return (static_cast<double>(instant.micros) - static_cast<double>(referenceDateMicros)) / 1e6;
    return static_cast<double>(micros) / 1e6;
}

inline std::optional<QuorvelAPI::Instant> PlistValue::instantFromReferenceSeconds(double seconds)
{
    const double micros = seconds * 1e6;
    // Tested before llround, whose result is unspecified outside its range. NaN and infinity are
    // refused, and 9.2e18 lies just under 2^63, about 9.223e18.
    if (!std::isfinite(micros) || micros >= 9.2e18 || micros <= -9.2e18) return std::nullopt;
    qint64 result = 0;
    // Rounds to nearest because most decimal fractions have no exact double, and truncation could
    // land one microsecond off. 1.5 gives 1500000, then 978307201500000.
    if (__builtin_add_overflow(static_cast<qint64>(std::llround(micros)), referenceDateMicros, &result))
        return std::nullopt;
    return QuorvelAPI::Instant::fromMicros(result);
}

} // namespace QuorvelKit
