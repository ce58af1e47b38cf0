#include "Support/UserDefaults.h"

#include <QSettings>

namespace QuorvelKit {

SettingsUserDefaults::SettingsUserDefaults() : m_settings(std::make_unique<QSettings>()) {}

SettingsUserDefaults::SettingsUserDefaults(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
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
