/*
 * Maps plain values to and from QJsonValue, and JSON values to and from bytes. Received bytes go
 * through json::parse and then a Codec's decode, which checks the JSON kind before reading; the
 * way out is encode and then json::write. The same CodingOptions must serve both directions,
 * because they decide how a date is represented. Hashing follows the equality of the values, so
 * texts that differ only in Unicode composition hash alike.
 */
#include "Coding/Codec.h"

#include "Coding/LenientISO8601DateTranscoder.h"

#include <QJsonDocument>

#include <bit>
#include <cmath>
#include <limits>

namespace QuorvelAPI {

// Built on the first call and shared from then on, so the returned reference stays valid for
// callers that keep it.
const CodingOptions& CodingOptions::rest()
{
    static const CodingOptions options{};
    return options;
}

// Dates are plain numbers under these options. Reading such a document with the iso8601 strategy
// fails with a type mismatch, so write and read it with the same options.
const CodingOptions& CodingOptions::localDocument()
{
    static const CodingOptions options{DateStrategy::secondsSince2001, false, true};
    return options;
}

namespace rec {

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

} // namespace

// Compares by canonical equivalence: "é" as one character equals "e" followed by a combining
// accent.
bool differentTextEqual(const QString& a, const QString& b)
{
    if (a == b) return true;
    // Normalization leaves ASCII as it is, so two unequal ASCII texts are settled here. Both must
    // be ASCII: the Kelvin sign U+212A normalizes to a plain "K".
    if (isAscii(a) && isAscii(b)) return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Must agree with differentTextEqual: texts equal there need the same hash. The ASCII shortcut
// keeps to this, since such text is already in its normalized form.
size_t textHash(const QString& text, size_t seed)
{
    if (isAscii(text)) return qHash(text, seed);
    return qHash(text.normalized(QString::NormalizationForm_C), seed);
}

} // namespace rec

namespace coding_detail {

namespace {

// The words carry their article because they are set into "Expected … but found …".
const char* kindOf(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "a boolean";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a string";
    case QJsonValue::Array: return "an array";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: break;
    }
    return "nothing";
}

QString numberText(const QJsonValue& json)
{
    // toInteger returns its default when the number is not a whole 64-bit one. Two different
    // defaults tell that apart from a real 0 or 1: 2.5 gives 0 and then 1, while 2.0 gives 2
    // twice. 17 digits are enough to identify a double exactly.
    const qint64 whole = json.toInteger(0);
    if (whole == json.toInteger(1)) return QString::number(whole);
    return QString::number(json.toDouble(), 'g', 17);
}

[[noreturn]] void throwCorrupted(QString description)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted, QString(), std::move(description));
}

// A JSON number that is whole and fits 64 bits. Qt's reader keeps integers
// exact; 2.0 and 1e2 count as whole.
qint64 wholeNumber(const QJsonValue& json, const char* width)
{
    if (!json.isDouble()) throwTypeMismatch("a number", json);
    const qint64 value = json.toInteger(0);
    // The same test with two defaults: a fraction or a number beyond 64 bits comes back as 0 and
    // then 1, and is refused instead of being rounded. `width` only serves the message.
    if (value != json.toInteger(1))
        throwCorrupted(QStringLiteral("Number %1 does not fit in %2.").arg(numberText(json), QLatin1String(width)));
    return value;
}

// 11323 days of 86,400 seconds, in microseconds.
constexpr qint64 unixMicrosAt2001 = 978'307'200'000'000;

} // namespace

// The decoders read the value right after calling this, so it must not return.
void throwTypeMismatch(const char* expected, const QJsonValue& found)
{
    throw DecodingError(DecodingError::Kind::typeMismatch, QString(),
                        QStringLiteral("Expected %1 but found %2.").arg(QLatin1String(expected), QLatin1String(kindOf(found))));
}

void throwValueNotFound(const char* expected)
{
    throw DecodingError(DecodingError::Kind::valueNotFound, QString(),
                        QStringLiteral("Expected %1 but found null.").arg(QLatin1String(expected)));
}

// The one helper here that knows a key; the others see only the value and leave that argument
// empty.
void throwKeyNotFound(QLatin1String key)
{
    throw DecodingError(DecodingError::Kind::keyNotFound, QString(key),
                        QStringLiteral("No value for the key \"%1\".").arg(key));
}

// Counts as corrupted data, not as a type mismatch: the JSON kind was right and only the text is
// unknown.
void throwUnknownCase(const QString& text)
{
    throwCorrupted(QStringLiteral("Not a value of the enumeration: \"%1\".").arg(text));
}

// ---- text

QString Codec<QString>::decode(const QJsonValue& json, const CodingOptions&)
{
    // Without this check toString would turn a number or null into an empty string unnoticed.
    if (!json.isString()) throwTypeMismatch("a string", json);
    return json.toString();
}
QJsonValue Codec<QString>::encode(const QString& value, const CodingOptions&) { return value; }
void Codec<QString>::hash(Hasher& h, const QString& value) { h.add(rec::textHash(value)); }

// ---- flag

bool Codec<bool>::decode(const QJsonValue& json, const CodingOptions&)
{
    // toBool would read any other kind as false.
    if (!json.isBool()) throwTypeMismatch("a boolean", json);
    return json.toBool();
}
QJsonValue Codec<bool>::encode(const bool& value, const CodingOptions&) { return value; }
void Codec<bool>::hash(Hasher& h, const bool& value) { h.add(value ? 1 : 0); }

// ---- integers

qint32 Codec<qint32>::decode(const QJsonValue& json, const CodingOptions&)
{
    const qint64 value = wholeNumber(json, "Int32");
    // Checked before narrowing, which would wrap: 3000000000 would become -1294967296.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throwCorrupted(QStringLiteral("Number %1 does not fit in Int32.").arg(value));
    return qint32(value);
}
QJsonValue Codec<qint32>::encode(const qint32& value, const CodingOptions&) { return value; }
void Codec<qint32>::hash(Hasher& h, const qint32& value) { h.add(qHash(value)); }

qint64 Codec<qint64>::decode(const QJsonValue& json, const CodingOptions&) { return wholeNumber(json, "Int64"); }
QJsonValue Codec<qint64>::encode(const qint64& value, const CodingOptions&) { return value; }
void Codec<qint64>::hash(Hasher& h, const qint64& value) { h.add(qHash(value)); }

// ---- real

double Codec<double>::decode(const QJsonValue& json, const CodingOptions&)
{
    if (!json.isDouble()) throwTypeMismatch("a number", json);
    return json.toDouble();
}
QJsonValue Codec<double>::encode(const double& value, const CodingOptions&)
{
    // QJsonValue would write these as null.
    if (!std::isfinite(value)) throw EncodingError(QString(), QStringLiteral("Not a finite number: %1").arg(value));
    return value;
}
void Codec<double>::hash(Hasher& h, const double& value)
{
    // The two zeros compare equal but differ in their bits, and the hash is taken from the bits.
    const double canonical = value == 0.0 ? 0.0 : value; // -0.0 hashes as 0.0
    h.add(qHash(std::bit_cast<quint64>(canonical)));
}

// ---- date-time

Instant Codec<Instant>::decode(const QJsonValue& json, const CodingOptions& options)
{
    switch (options.dates) {
    case DateStrategy::iso8601:
        if (!json.isString()) throwTypeMismatch("a string", json);
        return LenientISO8601DateTranscoder::decode(json.toString());
    case DateStrategy::secondsSince2001: {
        if (!json.isDouble()) throwTypeMismatch("a number", json);
        // Rounding removes the noise of binary fractions. 0.5 becomes 500,000 µs and gives
        // 978,307,200,500,000; negative values lie before 2001. The negated comparison below also
        // refuses NaN.
        const double micros = std::round(json.toDouble() * 1e6);
        // Within ±2^62 µs (±146,000 years) the sum below cannot overflow.
        if (!(std::fabs(micros) < 4.6e18)) throwCorrupted(QStringLiteral("Date out of range: %1").arg(json.toDouble()));
        return Instant::fromMicros(unixMicrosAt2001 + std::llround(micros));
    }
    }
    // A new DateStrategy needs a case in both this switch and the one in encode; reaching this
    // point is undefined behaviour.
    Q_UNREACHABLE();
}
// The inverse of decode: 978,307,200,500,000 µs gives 0.5. Both operands become doubles before the
// subtraction, so it cannot overflow as integers could. Beyond 2^53 µs, about 285 years from 1970,
// a double no longer holds every microsecond.
QJsonValue Codec<Instant>::encode(const Instant& value, const CodingOptions& options)
{
    switch (options.dates) {
    case DateStrategy::iso8601: return LenientISO8601DateTranscoder::encode(value);
    case DateStrategy::secondsSince2001:
        return (static_cast<double>(value.micros) - static_cast<double>(unixMicrosAt2001)) / 1e6;
    }
    Q_UNREACHABLE();
}
// Uses the stored microseconds, so the hash does not depend on the date strategy.
void Codec<Instant>::hash(Hasher& h, const Instant& value) { h.add(qHash(value.micros)); }

} // namespace coding_detail

namespace json {

QJsonValue parse(const QByteArray& received)
{
    // Qt refuses a whole document for one invalid UTF-8 sequence: one bad
    // byte in one name would lose every record beside it. Such sequences
    // read as U+FFFD instead, as everywhere else text is decoded.
    const QByteArray body = QByteArrayView(received).isValidUtf8() ? received : QString::fromUtf8(received).toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject()) return document.object();
        return document.array();
    }
    // QJsonDocument reads only objects and arrays: try a scalar as the one element of an array.
    QJsonParseError wrappedError{};
    // The size check matters: "1,2" would parse as two elements and an empty body as none, and
    // both must fail. The message takes its offset from the first attempt, so the added bracket
    // does not shift it.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1) return wrapped.array().at(0);
    // The app's own words: the reader's text ("garbage at the end of the
    // document") says nothing to the person who sees it.
    throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
                        QStringLiteral("The answer is not valid JSON (from byte %1 on).").arg(error.offset));
}

QByteArray write(const QJsonValue& json, const CodingOptions& options)
{
    const auto format = options.indented ? QJsonDocument::Indented : QJsonDocument::Compact;
    QByteArray text;
    if (json.isObject()) {
        text = QJsonDocument(json.toObject()).toJson(format);
    } else if (json.isArray()) {
        text = QJsonDocument(json.toArray()).toJson(format);
    } else {
        // Stays compact even when indenting is asked for: the next line cuts exactly one character
        // from each end, and indented output would leave line breaks and spaces around the scalar.
        text = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    // A "/" can only stand inside a string.
    if (options.escapeSlashes) text.replace("/", "\\/");
    return text;
}

} // namespace json

// Top-level bodies that are not records.
#define QUORVEL_INSTANTIATE_VALUE(T)                                                                                   \
    template T json::decode<T>(const QJsonValue&, const CodingOptions&);                                               \
    template QJsonValue json::encode<T>(const T&, const CodingOptions&);                                               \
    template std::vector<T> json::decode<std::vector<T>>(const QJsonValue&, const CodingOptions&);                     \
    template QJsonValue json::encode<std::vector<T>>(const std::vector<T>&, const CodingOptions&);

// Each line emits decode and encode for the type itself and for a std::vector of it.
QUORVEL_INSTANTIATE_VALUE(QString)
QUORVEL_INSTANTIATE_VALUE(bool)
QUORVEL_INSTANTIATE_VALUE(qint32)
QUORVEL_INSTANTIATE_VALUE(qint64)
QUORVEL_INSTANTIATE_VALUE(double)
QUORVEL_INSTANTIATE_VALUE(Instant)

} // namespace QuorvelAPI
