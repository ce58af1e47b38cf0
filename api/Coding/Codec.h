/*
 * Turns C++ values into JSON and back, and compares and hashes them, with a Codec specialization
 * chosen by the value's type. Codecs of lists, sets, maps, optionals and records call the codecs
 * of what they hold, so one call at the top walks the whole value. A record supplies a table of
 * its fields, and std::apply folds one step per field over it for reading, writing, equality and
 * hashing. An error thrown deep inside gains a key or index at each enclosing field, map entry or
 * list element on its way out. The functions in json and rec are the way in.
 */
#pragma once

// The generic JSON codec, equality and hashing of records. Include it only in
// the .cpp that instantiates a record family (QUORVEL_INSTANTIATE_RECORD) and
// in tests; record headers include Coding/Record.h.
//
// Reading: a required field that is missing fails with keyNotFound, a null one
// with valueNotFound; an optional field that is missing or null is absent.
// A value of the wrong JSON kind fails with typeMismatch, a value that does
// not read (an integer out of range, an unknown enumeration text, a date)
// with dataCorrupted. Any failure refuses the whole body, with the key path.
// Writing: absent optionals are left out, never null; non-finite reals fail.

#include "Coding/Record.h"

#include <QJsonArray>
#include <QJsonObject>

#include <set>
#include <type_traits>
#include <utility>

namespace QuorvelAPI {
namespace coding_detail {

// A running hash into which values are mixed one after another, so the order of add calls counts.
// The constant moves even a zero state: with a 64-bit size_t, add(1) on state 0 leaves
// 0x9e3779b97f4a7c16.
struct Hasher {
    size_t state = 0;

    void add(size_t value) { state ^= value + size_t(0x9e3779b97f4a7c15ULL) + (state << 6) + (state >> 2); }
};

// Being [[noreturn]], these can end a function that must return a value, as the enumeration decode
// does.
[[noreturn]] void throwTypeMismatch(const char* expected, const QJsonValue& found);
[[noreturn]] void throwValueNotFound(const char* expected);
[[noreturn]] void throwKeyNotFound(QLatin1String key);
[[noreturn]] void throwUnknownCase(const QString& text);

// Matches the plain type only: a const or reference type yields false, so callers pass the bare
// member or element type.
template<class T>
struct IsOptional : std::false_type {};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A record's field table is its static fields(); a record with a member
// named `fields` names its table fieldTable() instead.
template<class T>
concept RecordType = requires { T::fields(); } || requires { T::fieldTable(); };

// Tries fieldTable() first, so a record that has both uses that one. The branch not taken is
// discarded at compile time, so the other name need not exist.
template<RecordType R>
constexpr auto fieldTableOf()
{
    if constexpr (requires { R::fieldTable(); }) {
        return R::fieldTable();
    } else {
        return R::fields();
    }
}

// Has no general definition, so a field of an unsupported type stops the build.
template<class T>
struct Codec; // one specialization per kind

// A value in a required position: null is valueNotFound.
template<class T>
T decodeValue(const QJsonValue& json, const CodingOptions& options)
{
    // The check runs before the codec so that null is told apart from a wrong kind: a null record
    // would otherwise fail its isObject test as a typeMismatch. An optional type skips it, because
    // its own codec turns null into an absent value.
    if constexpr (!IsOptional<T>::value) {
        if (json.isNull()) throwValueNotFound("a value");
    }
    return Codec<T>::decode(json, options);
}

// ---- scalars (Coding/Codec.cpp)

#define QUORVEL_SCALAR_CODEC(T)                                                                                        \
    template<>                                                                                                         \
    struct Codec<T> {                                                                                                  \
        static T decode(const QJsonValue& json, const CodingOptions& options);                                         \
        static QJsonValue encode(const T& value, const CodingOptions& options);                                        \
        static bool equal(const T& a, const T& b);                                                                     \
        static void hash(Hasher& h, const T& value);                                                                   \
    };

QUORVEL_SCALAR_CODEC(QString)
QUORVEL_SCALAR_CODEC(bool)
QUORVEL_SCALAR_CODEC(qint32)
QUORVEL_SCALAR_CODEC(qint64)
QUORVEL_SCALAR_CODEC(double)
QUORVEL_SCALAR_CODEC(Instant)

#undef QUORVEL_SCALAR_CODEC

// Inline: a record's equality compares every field, and the lists compare
// every record.
inline bool Codec<QString>::equal(const QString& a, const QString& b) { return rec::textEqual(a, b); }
inline bool Codec<bool>::equal(const bool& a, const bool& b) { return a == b; }
inline bool Codec<qint32>::equal(const qint32& a, const qint32& b) { return a == b; }
inline bool Codec<qint64>::equal(const qint64& a, const qint64& b) { return a == b; }
// 0.0 equals -0.0, and NaN equals nothing, so a record holding a NaN is not equal even to itself.
inline bool Codec<double>::equal(const double& a, const double& b) { return a == b; }
inline bool Codec<Instant>::equal(const Instant& a, const Instant& b) { return a == b; }

// ---- string enumerations

template<StringEnum E>
struct Codec<E> {
    static E decode(const QJsonValue& json, const CodingOptions&)
    {
        if (!json.isString()) throwTypeMismatch("a string", json);
        const QString text = json.toString();
        if (const auto value = enumValue<E>(text)) return *value;
        throwUnknownCase(text);
    }
    static QJsonValue encode(E value, const CodingOptions&) { return enumText(value); }
    static bool equal(E a, E b) { return a == b; }
    // Hashes the text and not the enumerator's number, so reordering the enumerators leaves the
    // hash as it was.
    static void hash(Hasher& h, E value) { h.add(rec::textHash(enumText(value))); }
};

// ---- optional values: a field's presence, or a null element of a list

template<class T>
struct Codec<std::optional<T>> {
    static std::optional<T> decode(const QJsonValue& json, const CodingOptions& options)
    {
        if (json.isNull() || json.isUndefined()) return std::nullopt;
        return decodeValue<T>(json, options);
    }
    static QJsonValue encode(const std::optional<T>& value, const CodingOptions& options)
    {
        // A list element must keep its place, so absence becomes null here: 1, absent, 3 is
        // written as [1,null,3]. Record fields never reach this line when absent, since writeField
        // returns first.
        if (!value) return QJsonValue(QJsonValue::Null);
        return Codec<T>::encode(*value, options);
    }
    static bool equal(const std::optional<T>& a, const std::optional<T>& b)
    {
        if (a.has_value() != b.has_value()) return false;
        // Both sides have the same presence by now, so an absent a means both are absent and
        // neither is dereferenced.
        return !a || Codec<T>::equal(*a, *b);
    }
    static void hash(Hasher& h, const std::optional<T>& value)
    {
        // The presence mark keeps neighbouring optionals apart: (5, absent) feeds 1, 5, 0 while
        // (absent, 5) feeds 0, 1, 5.
        h.add(value ? 1 : 0);
        if (value) Codec<T>::hash(h, *value);
    }
};

// ---- lists

template<class T>
struct Codec<std::vector<T>> {
    static std::vector<T> decode(const QJsonValue& json, const CodingOptions& options)
    {
        if (!json.isArray()) throwTypeMismatch("an array", json);
        const QJsonArray array = json.toArray();
        std::vector<T> values;
        values.reserve(size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            // The try sits inside the loop so that the handler knows which element failed.
            // Catching by reference and rethrowing with a bare throw passes on the same object,
            // with the index already in its path.
            try {
                values.push_back(decodeValue<T>(array.at(i), options));
            } catch (DecodingError& e) {
                e.prependIndex(i);
                throw;
            }
        }
        return values;
    }
    static QJsonValue encode(const std::vector<T>& values, const CodingOptions& options)
    {
        QJsonArray array;
        for (size_t i = 0; i < values.size(); ++i) {
            try {
                array.append(Codec<T>::encode(values[i], options));
            } catch (EncodingError& e) {
                e.prependIndex(qsizetype(i));
                throw;
            }
        }
        return array;
    }
    static bool equal(const std::vector<T>& a, const std::vector<T>& b)
    {
        // Must come first: the loop indexes b with positions taken from a.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Codec<T>::equal(a[i], b[i])) return false;
        return true;
    }
    static void hash(Hasher& h, const std::vector<T>& values)
    {
        // The length marks where a list ends. Without it, the neighbouring lists [1],[2,3] and
        // [1,2],[3] would feed the same sequence 1, 2, 3.
        h.add(size_t(values.size()));
        for (const auto& v : values) Codec<T>::hash(h, v);
    }
};

// ---- sets: read from an array in any order (repeated elements fold into
// one), written in ascending order. Meant for numbers: a set of text would
// order by code units while records compare text by NFC.

template<class T>
struct Codec<std::set<T>> {
    static std::set<T> decode(const QJsonValue& json, const CodingOptions& options)
    {
        // Going through the list codec keeps the array's own positions in error paths. The input
        // [3,1,3] becomes the set 1, 3 and is written back as [1,3].
        const std::vector<T> elements = Codec<std::vector<T>>::decode(json, options);
        return std::set<T>(elements.begin(), elements.end());
    }
    static QJsonValue encode(const std::set<T>& values, const CodingOptions& options)
    {
        return Codec<std::vector<T>>::encode(std::vector<T>(values.begin(), values.end()), options);
    }
    static bool equal(const std::set<T>& a, const std::set<T>& b)
    {
        if (a.size() != b.size()) return false;
        // Equal sizes let j advance without an end check of its own, and both sets iterate in the
        // same ascending order, so elements pair up by rank.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (!Codec<T>::equal(*i, *j)) return false;
        return true;
    }
    static void hash(Hasher& h, const std::set<T>& values)
    {
        h.add(size_t(values.size()));
        for (const auto& v : values) Codec<T>::hash(h, v);
    }
};

// ---- maps with free keys; order plays no part in equality or hashing

template<class V>
struct Codec<std::map<QString, V>> {
    using Map = std::map<QString, V>;

    // Reads one entry for both the map decode and a record's free members, so both report the key
    // in the same way. A null entry is refused unless V is optional.
    static void insertMember(Map& map, const QString& key, const QJsonValue& json, const CodingOptions& options)
    {
        try {
            map.insert_or_assign(key, decodeValue<V>(json, options));
        } catch (DecodingError& e) {
            e.prependKey(key);
            throw;
        }
    }
    static Map decode(const QJsonValue& json, const CodingOptions& options)
    {
        if (!json.isObject()) throwTypeMismatch("an object", json);
        const QJsonObject object = json.toObject();
        Map map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            insertMember(map, it.key(), it.value(), options);
        return map;
    }
    // Adds to an object that may already have members, which lets a record's free members land
    // beside its fixed fields. QJsonObject::insert replaces the value of a key that is already
    // there.
    static void encodeInto(QJsonObject& object, const Map& map, const CodingOptions& options)
    {
        for (const auto& [key, value] : map) {
            try {
                // An absent optional in a map is written as null, so its key survives; only record
                // fields are left out.
                object.insert(key, Codec<V>::encode(value, options));
            } catch (EncodingError& e) {
                e.prependKey(key);
                throw;
            }
        }
    }
    static QJsonValue encode(const Map& map, const CodingOptions& options)
    {
        QJsonObject object;
        encodeInto(object, map, options);
        return object;
    }
    static bool equal(const Map& a, const Map& b)
    {
        // With equal sizes, finding each key of a in b is enough to prove that b has no extra
        // keys.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            const auto other = b.find(key);
            if (other == b.end() || !Codec<V>::equal(value, other->second)) return false;
        }
        return true;
    }
    static void hash(Hasher& h, const Map& map)
    {
        size_t folded = 0;
        for (const auto& [key, value] : map) {
            // Each entry starts from the same state and the results are combined with XOR, so the
            // order of the visit does not matter. Mixing entries one after another into h would
            // bring the order back in. An empty map still adds a 0.
            Hasher entry{h.state};
            Codec<QString>::hash(entry, key);
            Codec<V>::hash(entry, value);
            folded ^= entry.state;
        }
        h.add(folded);
    }
};

// ---- records: members plus one field table

template<class C, class M>
constexpr const char* fieldKey(const Field<C, M>& f) { return f.key; }
// Free members have no key of their own; the null tells namesField to skip this table entry.
template<class C, class M>
constexpr const char* fieldKey(const FreeMembers<C, M>&) { return nullptr; }

// Whether a fixed field of R has this key.
template<class R>
bool namesField(QStringView key)
{
    // The null test must come before the comparison: a null QLatin1String has length zero and
    // would match an empty JSON key, which would then be lost from the free members. The leading
    // false covers an empty table.
    return std::apply([&](const auto&... f) { return (false || ... || (fieldKey(f) && key == QLatin1String(fieldKey(f)))); },
                      fieldTableOf<R>());
}

template<class R, class M>
void readField(R& record, const QJsonObject& object, const Field<R, M>& f, const CodingOptions& options)
{
    const QLatin1String key(f.key);
    // value() gives Undefined for a missing key and Null for a written null, which is how the two
    // cases are told apart below.
    const QJsonValue json = object.value(key);
    if constexpr (IsOptional<M>::value) {
        if (json.isUndefined() || json.isNull()) {
            record.*f.member = std::nullopt;
            return;
        }
    } else {
        // Thrown outside the try, so this level does not put the key in front of the path; the key
        // goes to the helper instead. Enclosing levels still add theirs.
        if (json.isUndefined()) throwKeyNotFound(key);
    }
    try {
        record.*f.member = decodeValue<M>(json, options);
    } catch (DecodingError& e) {
        e.prependKey(key);
        throw;
    }
}

template<class R, class M>
void readField(R& record, const QJsonObject& object, const FreeMembers<R, M>& f, const CodingOptions& options)
{
    M map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Keeps the fixed fields' keys out of the map, so that writing the record back does not
        // produce the same key from two places.
        if (!namesField<R>(it.key())) Codec<M>::insertMember(map, it.key(), it.value(), options);
    }
    record.*f.member = std::move(map);
}

template<class R, class M>
void writeField(QJsonObject& object, const R& record, const Field<R, M>& f, const CodingOptions& options)
{
    const M& value = record.*f.member;
    if constexpr (IsOptional<M>::value) {
        // Returning before the insert is what leaves the key out of the object.
        if (!value) return;
    }
    const QLatin1String key(f.key);
    try {
        object.insert(key, Codec<M>::encode(value, options));
    } catch (EncodingError& e) {
        e.prependKey(key);
        throw;
    }
}

template<class R, class M>
void writeField(QJsonObject& object, const R& record, const FreeMembers<R, M>& f, const CodingOptions& options)
{
    Codec<M>::encodeInto(object, record.*f.member, options);
}

template<RecordType R>
struct Codec<R> {
    static R decode(const QJsonValue& json, const CodingOptions& options)
    {
        if (!json.isObject()) throwTypeMismatch("an object", json);
        const QJsonObject object = json.toObject();
        // Value-initialized, so R must be default constructible, and plain members hold zero until
        // their field is read.
        R record{};
        // Fields are read in table order, so of several bad fields the first in the table is
        // reported. Keys that no field names are ignored, unless the table has a FreeMembers entry
        // to collect them.
        std::apply([&](const auto&... f) { (readField(record, object, f, options), ...); }, fieldTableOf<R>());
        return record;
    }
    static QJsonValue encode(const R& record, const CodingOptions& options)
    {
        QJsonObject object;
        std::apply([&](const auto&... f) { (writeField(object, record, f, options), ...); }, fieldTableOf<R>());
        return object;
    }
    static bool equal(const R& a, const R& b)
    {
        return std::apply(
            [&](const auto&... f) {
                // Stops at the first field that differs. The member expression has a const
                // reference type, which is stripped so that it selects the Codec of the declared
                // type.
                return (true && ... && Codec<std::remove_cvref_t<decltype(a.*f.member)>>::equal(a.*f.member, b.*f.member));
            },
            fieldTableOf<R>());
    }
    static void hash(Hasher& h, const R& record)
    {
        // Feeds the fields in table order, so reordering a table changes the hashes of its
        // records.
        std::apply([&](const auto&... f) { (Codec<std::remove_cvref_t<decltype(record.*f.member)>>::hash(h, record.*f.member), ...); },
                   fieldTableOf<R>());
    }
};

} // namespace coding_detail

namespace json {

template<class T>
T decode(const QJsonValue& json, const CodingOptions& options)
{
    return coding_detail::decodeValue<T>(json, options);
}

template<class T>
QJsonValue encode(const T& value, const CodingOptions& options)
{
    // Calls the codec directly, with no null check to match the one in decode: an absent optional
    // at the top becomes a JSON null.
    return coding_detail::Codec<T>::encode(value, options);
}

} // namespace json

namespace rec {

template<class R>
bool equal(const R& a, const R& b)
{
    return coding_detail::Codec<R>::equal(a, b);
}

template<class R>
size_t hash(const R& r, size_t seed)
{
    // The seed is the starting state, so hashes can be compared only when they were made with the
    // same seed.
    coding_detail::Hasher h{seed};
    coding_detail::Codec<R>::hash(h, r);
    return h.state;
}

} // namespace rec

} // namespace QuorvelAPI

// Emits the codec, equality and hashing of R and of lists of R. Use inside
// namespace QuorvelAPI, in the family's .cpp.
#define QUORVEL_INSTANTIATE_RECORD(R)                                                                                  \
    template bool rec::equal<R>(const R&, const R&);                                                                   \
    template size_t rec::hash<R>(const R&, size_t);                                                                    \
    template R json::decode<R>(const QJsonValue&, const CodingOptions&);                                               \
    template QJsonValue json::encode<R>(const R&, const CodingOptions&);                                               \
    template std::vector<R> json::decode<std::vector<R>>(const QJsonValue&, const CodingOptions&);                     \
    template QJsonValue json::encode<std::vector<R>>(const std::vector<R>&, const CodingOptions&);
