#include "Support/UserDefaults.h"

#include "Support/SettingsFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace QuorvelKit {

namespace {

QString standardPath(QSettings::Format format)
{
    return QSettings(format, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
}

} // namespace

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
