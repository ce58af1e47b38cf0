#include "Support/UserDefaults.h"

#include "Support/SettingsFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <limits>

namespace QuorvelKit {

namespace {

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
        qsizetype i = 0;
        while (i < text.size() && text[i].isSpace()) ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
        while (i < text.size() && text[i] == u'0') ++i;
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
    if (iniPath.isEmpty() || QFileInfo::exists(path) || !QFileInfo::exists(iniPath)) return;
    // The INI file's keys are the escaped keys this store wrote there.
    QSettings ini(iniPath, QSettings::IniFormat);
    const QStringList keys = ini.allKeys();
    for (const QString& key : keys) m_settings->setValue(key, ini.value(key));
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError && (keys.isEmpty() || QFileInfo::exists(path)))
        QFile::remove(iniPath);
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

QVariant SettingsUserDefaults::value(const QString& key) const { return m_settings->value(escapeKey(key)); }

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(escapeKey(key), value);
}

void SettingsUserDefaults::remove(const QString& key) { m_settings->remove(escapeKey(key)); }

void SettingsUserDefaults::sync() { m_settings->sync(); }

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
