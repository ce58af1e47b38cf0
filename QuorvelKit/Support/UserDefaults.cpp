/*
 * Reads typed values out of a key-value store and provides the store that QSettings backs. The
 * typed readers fetch a QVariant through the virtual value() and look at its stored type before
 * converting, so a value of the wrong kind gives no result instead of a converted one. The typed
 * writers build the container types those readers accept and pass them to setValue(). The
 * QSettings store escapes a key on its way in, and its constructor restricts file access and moves
 * an older INI file before the store is used.
 */
#include "Support/UserDefaults.h"

#include "Support/PrivateFiles.h"
#include "Support/SettingsFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <filesystem>
#include <limits>

namespace QuorvelKit {

namespace {

// The temporary QSettings serves only to work out the file name. The organization and application
// names must be set on QCoreApplication before this runs.
QString standardPath(QSettings::Format format)
{
    return QSettings(format, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
}

} // namespace

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant stored = value(key);
    // QVariant would convert a text such as "true" or a number to a Boolean, so the type is tested
    // before toBool().
    if (stored.typeId() != QMetaType::Bool) return std::nullopt;
    return stored.toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return stored.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong wide = stored.toULongLong();
        // A value above the signed maximum, such as 2^63, has no qint64 form and would turn
        // negative in the cast, so it reads as absent.
        if (wide > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(wide);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray) return std::nullopt;
    return stored.toByteArray();
}

UserDefaults::Kind UserDefaults::kind(const QString& key) const { return kind(value(key)); }

UserDefaults::Kind UserDefaults::kind(const QVariant& value)
{
    // An absent key arrives here as an invalid QVariant, which keeps it apart from a stored value
    // of an unlisted type, reported as other.
    if (!value.isValid()) return Kind::absent;
    switch (value.typeId()) {
    case QMetaType::Bool: return Kind::boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong: return Kind::integer;
    case QMetaType::Double:
    case QMetaType::Float: return Kind::real;
    case QMetaType::QString: return Kind::text;
    case QMetaType::QByteArray: return Kind::data;
    case QMetaType::QStringList: return Kind::texts;
    case QMetaType::QVariantList: return Kind::list;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: return Kind::map;
    default: return Kind::other;
    }
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return stored.toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QStringList) return stored.toStringList();
    // A list of general values is accepted too, if its elements pass the check below. An empty one
    // gives an empty list, not an absent result.
    if (stored.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList texts;
    for (const QVariant& item : stored.toList()) {
        // One element of another kind rejects the whole list; no partial result is returned.
        if (item.typeId() != QMetaType::QString) return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

namespace {

// The members of a stored dictionary when every value has the kind `type`.
template <typename T>
std::optional<std::map<QString, T>> typedMap(const QVariant& stored, int type)
{
    // A hash is copied into a map, so both dictionary kinds go through the same check.
    QVariantMap members;
    if (stored.typeId() == QMetaType::QVariantMap)
        members = stored.toMap();
    else if (stored.typeId() == QMetaType::QVariantHash) {
        const QVariantHash hash = stored.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) members.insert(it.key(), it.value());
    } else
        return std::nullopt;
    std::map<QString, T> values;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // The test is on the exact type, so a dictionary of Booleans with one integer member is
        // rejected whole. An empty dictionary gives an empty map.
        if (it.value().typeId() != type) return std::nullopt;
        values.emplace(it.key(), it.value().value<T>());
    }
    return values;
}

} // namespace

std::optional<std::map<QString, QString>> UserDefaults::stringMapValue(const QString& key) const
{
    return typedMap<QString>(value(key), QMetaType::QString);
}

std::optional<std::map<QString, bool>> UserDefaults::boolMapValue(const QString& key) const
{
    return typedMap<bool>(value(key), QMetaType::Bool);
}

void UserDefaults::setStringList(const QString& key, const QStringList& values) { setValue(key, values); }

void UserDefaults::setStringMap(const QString& key, const std::map<QString, QString>& values)
{
    // The std::map is rebuilt as a QVariantMap because typedMap() recognizes only QVariantMap and
    // QVariantHash when reading back.
    QVariantMap members;
    for (const auto& [name, text] : values) members.insert(name, text);
    setValue(key, members);
}

void UserDefaults::setBoolMap(const QString& key, const std::map<QString, bool>& values)
{
    QVariantMap members;
    for (const auto& [name, flag] : values) members.insert(name, flag);
    setValue(key, members);
}

bool UserDefaults::lenientBool(const QString& key) const { return lenientBool(value(key)); }

bool UserDefaults::lenientBool(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong: return value.toLongLong() != 0 || value.toULongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble() != 0; // NaN too, as a number other than 0
    case QMetaType::QString: {
        const QString text = value.toString();
        // The index moves past white space, one sign and then zeros, and the next character
        // decides. " -007" stops at "7" and is true; "0.5" stops at "." and is false.
        qsizetype i = 0;
        while (i < text.size() && text[i].isSpace()) ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
        while (i < text.size() && text[i] == u'0') ++i;
        // Nothing is left after the skipped part, as with an empty text, "+" or "000".
        if (i == text.size()) return false;
        const char16_t c = text[i].unicode();
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    default: return false;
    }
}

SettingsUserDefaults::SettingsUserDefaults()
    : SettingsUserDefaults(standardPath(settingsFormat()), standardPath(QSettings::IniFormat))
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString& path, const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(path, settingsFormat()))
{
    // Owner-only, a file an earlier version left included; QSettings makes
    // a missing folder on its first write, and the format writes files 0600.
    try {
        // A failure to prepare the folder is swallowed, so constructing the store does not fail
        // because of it.
        makePrivateFolder(QFileInfo(path).path());
    } catch (const std::filesystem::filesystem_error&) {
    }
    makePrivateFile(path);
    // An existing settings file wins over the INI file, so values already stored here are not
    // overwritten by older ones.
    if (iniPath.isEmpty() || QFileInfo::exists(path) || !QFileInfo::exists(iniPath)) return;
    // The INI file's keys are the escaped keys this store wrote there.
    QSettings ini(iniPath, QSettings::IniFormat);
    const QStringList keys = ini.allKeys();
    for (const QString& key : keys) m_settings->setValue(key, ini.value(key));
    // The write is forced now, because the INI file may be removed only once its values are known
    // to have reached the new file.
    m_settings->sync();
    // An INI file without keys gives nothing to write, so the new file may not exist; the INI file
    // is then removed on the status alone.
    if (m_settings->status() == QSettings::NoError && (keys.isEmpty() || QFileInfo::exists(path)))
        QFile::remove(iniPath);
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

QVariant SettingsUserDefaults::value(const QString& key) const { return m_settings->value(escapeKey(key)); }

// The types are compared as well as the values because QVariant treats equal numbers of different
// types as equal. Replacing int 1 with a qint64 1 therefore still writes, and the stored kind
// follows the last write.
void SettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    const QString stored = escapeKey(key);
    // The same value of the same kind again changes nothing, and does not
    // write the file: the app sets some settings at every start.
    if (const QVariant old = m_settings->value(stored); old.isValid() && old.metaType() == value.metaType() && old == value)
        return;
    m_settings->setValue(stored, value);
}

void SettingsUserDefaults::remove(const QString& key) { m_settings->remove(escapeKey(key)); }

void SettingsUserDefaults::sync() { m_settings->sync(); }

// "%" is escaped along with the separators so that a key that already contains "%2F" stays
// distinct from one with "/": "a/b" becomes "a%2Fb", while "a%2Fb" becomes "a%252Fb".
QString SettingsUserDefaults::escapeKey(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (QChar c : key) {
        switch (c.unicode()) {
        case u'%': out += u"%25"; break;
        case u'/': out += u"%2F"; break;
        case u'\\': out += u"%5C"; break;
        default: out += c;
        }
    }
    return out;
}

// Decodes in one pass from left to right and steps over each decoded code, so "%252F" gives "%2F"
// and is not decoded again to "/". Other codes, lower-case ones included, and a "%" with fewer
// than two characters after it are copied as they stand.
QString SettingsUserDefaults::unescapeKey(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const QStringView code = QStringView(stored).mid(i + 1, 2);
            if (code == u"25") { out += u'%'; i += 2; continue; }
            if (code == u"2F") { out += u'/'; i += 2; continue; }
            if (code == u"5C") { out += u'\\'; i += 2; continue; }
        }
        out += stored[i];
    }
    return out;
}

} // namespace QuorvelKit
