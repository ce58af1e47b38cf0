/*
 * Turns a QSettings key map into a versioned JSON document and back, keeping the type of each
 * value in a one-member object around it. QSettings calls the registered read and write functions,
 * which handle the device and leave the conversion to the document functions. Those undo or
 * restore the key escaping and pass values through a recursive encoder and decoder. An invalid
 * QVariant is the decoder's sign of failure, so an unreadable entry drops out while the rest of
 * the document loads.
 */
#include "Support/SettingsFormat.h"

#include "Support/UserDefaults.h"

#include <QDataStream>
#include <QFileDevice>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <optional>

namespace QuorvelKit {

namespace {

// Written into each document and compared exactly on reading, so raising it makes existing files
// fail to load.
constexpr int documentVersion = 1;
// Fixed for both directions, since the byte layout of QDataStream depends on its version.
constexpr QDataStream::Version variantStreamVersion = QDataStream::Qt_6_4;

// JSON numbers keep integers of up to 53 bits exactly through any reader;
// wider ones are kept as text.
constexpr qint64 exactDoubleLimit = qint64(1) << 53;

// 9007199254740991 is written as a number, while 9007199254740992, which is 2^53, becomes text.
QJsonValue integerPayload(qint64 value)
{
    if (value > -exactDoubleLimit && value < exactDoubleLimit) return QJsonValue(value);
    return QJsonValue(QString::number(value));
}

// Accepts both forms that integerPayload writes. Text must parse whole as a 64-bit integer, and a
// number must have no fraction and stay below the limit in magnitude, so 1.5 or 1e300 gives no
// value instead of a rounded one.
std::optional<qint64> integerFrom(const QJsonValue& payload)
{
    if (payload.isString()) {
        bool ok = false;
        const qint64 value = payload.toString().toLongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    if (!payload.isDouble()) return std::nullopt;
    const double number = payload.toDouble();
    if (number != std::floor(number) || std::abs(number) >= double(exactDoubleLimit)) return std::nullopt;
    return qint64(number);
}

QJsonObject tagged(const QVariant& value);

QJsonObject tagged(const char* kind, const QJsonValue& payload) { return QJsonObject{{QLatin1String(kind), payload}}; }

// The fallback for types without a kind of their own, such as a date: the value is streamed
// together with its type, and the bytes travel as base64 text.
QJsonObject variantTagged(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(variantStreamVersion);
    stream << value;
    return tagged("variant", QString::fromLatin1(bytes.toBase64()));
}

// Picks the kind by the stored type, not by what the value could convert to, so the number 1 and
// the text "1" stay apart. Lists and maps call this again for each member.
QJsonObject tagged(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return tagged("bool", value.toBool());
    case QMetaType::Int: return tagged("int", value.toInt());
    case QMetaType::LongLong: return tagged("int64", integerPayload(value.toLongLong()));
    case QMetaType::Double: return tagged("double", value.toDouble());
    case QMetaType::QString: return tagged("string", value.toString());
    case QMetaType::QByteArray: return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList: return tagged("strings", QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant& item : value.toList()) items.append(tagged(item));
        return tagged("list", items);
    }
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) members.insert(it.key(), tagged(it.value()));
        return tagged("map", members);
    }
    default: return variantTagged(value);
    }
}

// The value a tagged object holds; invalid for an unknown kind or a payload
// that does not fit it.
QVariant untagged(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    // toObject gives an empty object for anything that is not one, so this also turns away bare
    // numbers, text and arrays.
    if (object.size() != 1) return {};
    const QString kind = object.begin().key();
    const QJsonValue payload = object.begin().value();
    if (kind == u"bool") return payload.isBool() ? QVariant(payload.toBool()) : QVariant();
    if (kind == u"int") {
        const std::optional<qint64> number = integerFrom(payload);
        // Checked before narrowing: 3000000000 under this kind is refused, not wrapped to a
        // negative int.
        if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) return {};
        return QVariant(int(*number));
    }
    if (kind == u"int64") {
        const std::optional<qint64> number = integerFrom(payload);
        return number ? QVariant(qlonglong(*number)) : QVariant();
    }
    if (kind == u"double") return payload.isDouble() ? QVariant(payload.toDouble()) : QVariant();
    if (kind == u"string") return payload.isString() ? QVariant(payload.toString()) : QVariant();
    if (kind == u"data") {
        if (!payload.isString()) return {};
        // Strict decoding refuses the whole payload at a bad character, where the default would
        // skip it and yield other bytes.
        const auto decoded = QByteArray::fromBase64Encoding(payload.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    if (kind == u"strings") {
        if (!payload.isArray()) return {};
        QStringList strings;
        for (const QJsonValue item : payload.toArray()) {
            if (!item.isString()) return {};
            strings.append(item.toString());
        }
        return QVariant(strings);
    }
    if (kind == u"list") {
        if (!payload.isArray()) return {};
        QVariantList items;
        for (const QJsonValue item : payload.toArray()) {
            QVariant read = untagged(item);
            // One unreadable item discards the whole list, so the remaining items never shift
            // position.
            if (!read.isValid()) return {};
            items.append(std::move(read));
        }
        return QVariant(items);
    }
    if (kind == u"map") {
        if (!payload.isObject()) return {};
        QVariantMap map;
        const QJsonObject members = payload.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            QVariant read = untagged(it.value());
            if (!read.isValid()) return {};
            map.insert(it.key(), std::move(read));
        }
        return QVariant(map);
    }
    if (kind == u"variant") {
        if (!payload.isString()) return {};
        const auto decoded = QByteArray::fromBase64Encoding(payload.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return {};
        QDataStream stream(*decoded);
        stream.setVersion(variantStreamVersion);
        QVariant value;
        stream >> value;
        // Truncated bytes leave the stream in an error status, and what was read is then dropped.
        return stream.status() == QDataStream::Ok ? value : QVariant();
    }
    return {};
}

bool readDevice(QIODevice& device, QSettings::SettingsMap& values)
{
    const QByteArray bytes = device.readAll();
    // An empty file is an empty document (QSettings may create one).
    if (bytes.trimmed().isEmpty()) return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return false;
    return readSettingsDocument(document, values);
}

bool writeDevice(QIODevice& device, const QSettings::SettingsMap& values)
{
    // The settings are the user's alone (QSettings keeps the mode of the file it replaces).
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = settingsDocument(values).toJson(QJsonDocument::Indented);
    // A short write, or the -1 of a failed one, differs from the full size and counts as failure.
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format settingsFormat()
{
    // A function static, so registration runs once and later calls return the same format;
    // registering again would use up another of the few custom formats QSettings has.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readDevice, writeDevice, Qt::CaseSensitive);
    return format;
}

QJsonDocument settingsDocument(const QSettings::SettingsMap& values)
{
    QJsonObject members;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!it.value().isValid()) continue;
        members.insert(SettingsUserDefaults::unescapeKey(it.key()), tagged(it.value()));
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), documentVersion},
                                     {QStringLiteral("values"), members}});
}

bool readSettingsDocument(const QJsonDocument& document, QSettings::SettingsMap& values)
{
    const QJsonObject root = document.object();
    // A document that is an array fails the first test, and a missing or non-numeric version reads
    // as 0 and fails the second.
    if (!document.isObject() || root.value(u"version").toInt() != documentVersion) return false;
    const QJsonValue members = root.value(u"values");
    if (!members.isObject()) return false;
    const QJsonObject object = members.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QVariant value = untagged(it.value());
        // Replaces a value already in the map under the same key; the map is not cleared first, so
        // its other entries stay.
        if (value.isValid()) values.insert(SettingsUserDefaults::escapeKey(it.key()), std::move(value));
    }
    return true;
}

} // namespace QuorvelKit
