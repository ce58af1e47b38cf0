#pragma once

// What a record header needs: field tables, enumeration tables and the
// declarations of the generic codec, equality and hashing. The engine itself
// is in Coding/Codec.h, included only by the .cpp files that instantiate it
// (one per record family, see docs/ARCHITECTURE.md, "Adding a record").

#include "Coding/CodingOptions.h"
#include "Coding/DecodingError.h"
#include "Coding/EncodingError.h"
#include "Coding/Instant.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

namespace QuorvelAPI {

// One row of a record's field table: the JSON key and the member. Whether
// the field is optional follows from the member's type (std::optional).
template<class C, class M>
struct Field {
    const char* key;
    M C::*member;
};

template<class C, class M>
constexpr Field<C, M> field(const char* key, M C::*member)
{
    return {key, member};
}

// A std::map<QString, V> member that takes every member of the JSON object
// that no other field names (an object with free member names).
template<class C, class M>
struct FreeMembers {
    M C::*member;
};

template<class C, class M>
constexpr FreeMembers<C, M> freeMembers(M C::*member)
{
    return {member};
}

// A string enumeration is an enum class plus one table of its raw texts, in
// declaration order:
//   template<> inline constexpr EnumTable<BillingMode> enumTable<BillingMode>{
//       {BillingMode::asTracked, u"asTracked"}, {BillingMode::perDay, u"perDay"}};
template<class E>
struct EnumCase {
    E value{};
    std::u16string_view text;
};

template<class E>
struct EnumTable {
    static constexpr std::size_t capacity = 64;

    std::array<EnumCase<E>, capacity> cases{};
    std::size_t count = 0;

    constexpr EnumTable() = default;
    constexpr EnumTable(std::initializer_list<EnumCase<E>> list)
    {
        if (list.size() > capacity) throw "EnumTable: too many cases"; // fails constant evaluation
        for (const auto& c : list) cases[count++] = c;
    }
    constexpr const EnumCase<E>* begin() const { return cases.data(); }
    constexpr const EnumCase<E>* end() const { return cases.data() + count; }
};

template<class E>
inline constexpr EnumTable<E> enumTable{};

template<class E>
concept StringEnum = std::is_enum_v<E> && (enumTable<E>.count > 0);

// The value whose raw text is exactly `text`.
template<StringEnum E>
constexpr std::optional<E> enumValue(QStringView text)
{
    for (const auto& c : enumTable<E>)
        if (QStringView(c.text.data(), qsizetype(c.text.size())) == text) return c.value;
    return std::nullopt;
}

template<StringEnum E>
QString enumText(E value)
{
    for (const auto& c : enumTable<E>)
        if (c.value == value) return QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
    return QString();
}

// Every value, in declaration order.
template<StringEnum E>
std::vector<E> allCases()
{
    std::vector<E> values;
    for (const auto& c : enumTable<E>) values.push_back(c.value);
    return values;
}

namespace rec {

// Field-by-field equality and hashing over a record's table (Coding/Codec.h).
template<class R>
bool equal(const R& a, const R& b);
template<class R>
size_t hash(const R& r, size_t seed);

// Text is equal when canonically equivalent (NFC); the hash agrees. A copy
// of the other (the same characters in memory) is equal at once, without a
// call: a record compared with its own copy compares each text so.
bool differentTextEqual(const QString& a, const QString& b);
inline bool textEqual(const QString& a, const QString& b)
{
    return (a.size() == b.size() && a.constData() == b.constData()) || differentTextEqual(a, b);
}
size_t textHash(const QString& text, size_t seed = 0);

} // namespace rec

namespace json {

// Throw DecodingError / EncodingError. Instantiated per record family.
template<class T>
T decode(const QJsonValue& json, const CodingOptions& options = CodingOptions::rest());
template<class T>
QJsonValue encode(const T& value, const CodingOptions& options = CodingOptions::rest());

// A body as one JSON value; a top-level scalar is read too.
QJsonValue parse(const QByteArray& body);
// Keys sorted; layout and slashes as the options say.
QByteArray write(const QJsonValue& json, const CodingOptions& options = CodingOptions::rest());

template<class T>
T decodeBody(const QByteArray& body, const CodingOptions& options = CodingOptions::rest())
{
    return decode<T>(parse(body), options);
}

template<class T>
QByteArray encodeBody(const T& value, const CodingOptions& options = CodingOptions::rest())
{
    return write(encode<T>(value, options), options);
}

} // namespace json

} // namespace QuorvelAPI

// Equality and hashing of a record, by its field table. Put it in the struct.
#define QUORVEL_RECORD(R)                                                                                              \
    friend bool operator==(const R& a, const R& b) { return ::QuorvelAPI::rec::equal(a, b); }                        \
    friend size_t qHash(const R& r, size_t seed = 0) { return ::QuorvelAPI::rec::hash(r, seed); }
