#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

class QSettings;

namespace QuorvelKit {

// The app's user defaults: values under the lower-camel-case keys the app
// names ("paletteUsage." + a workspace, "account:" + a server address).
// An absent key reads as an invalid QVariant.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    bool contains(const QString& key) const { return value(key).isValid(); }

    // Typed reads. A value of another kind reads as absent.
    // A stored Boolean.
    std::optional<bool> boolValue(const QString& key) const;
    // A stored whole number (an integer kind, not a double or a text).
    std::optional<qint64> integerValue(const QString& key) const;
    // Stored data (bytes).
    std::optional<QByteArray> dataValue(const QString& key) const;
    // The lenient Boolean reading: a Boolean; a number other than 0; a text
    // that, after leading white space, an optional sign and leading zeros,
    // starts with Y, y, T, t or a digit 1 to 9. Anything else, and absent,
    // is false.
    bool lenientBool(const QString& key) const;
    static bool lenientBool(const QVariant& value);

    // The kind of what is stored under a key.
    enum class Kind { absent, boolean, integer, real, text, data, texts, list, map, other };
    Kind kind(const QString& key) const;
    static Kind kind(const QVariant& value);

    // A stored text.
    std::optional<QString> stringValue(const QString& key) const;
    // A stored list whose every element is a text (a list of texts, or a
    // list of values that are all texts).
    std::optional<QStringList> stringListValue(const QString& key) const;
    // A stored dictionary whose every value is a text.
    std::optional<std::map<QString, QString>> stringMapValue(const QString& key) const;
    // A stored dictionary whose every value is a Boolean.
    std::optional<std::map<QString, bool>> boolMapValue(const QString& key) const;

    // Typed writes: a list of texts, a dictionary of texts, a dictionary of
    // Booleans. They read back with the readers above.
    void setStringList(const QString& key, const QStringList& values);
    void setStringMap(const QString& key, const std::map<QString, QString>& values);
    void setBoolMap(const QString& key, const std::map<QString, bool>& values);
};

// Backed by QSettings in the settings format (Support/SettingsFormat.h): one JSON document
// in which every value carries its kind, so a value reads back, in a new
// process too, with the type it was written with (bool, int, text, data,
// lists of any length …). Keys are escaped inside QSettings, since it reads
// "/" and "\" as group separators: "%" "/" "\" become "%25" "%2F" "%5C"; the
// file holds them as the app names them.
//
// Settings kept before this format (an INI file) are read once: when the
// JSON file does not exist yet and the INI file does, its values move into
// the JSON file and the INI file is removed. They keep the kinds the INI
// reader gives (text for numbers and booleans).
class SettingsUserDefaults final : public UserDefaults {
public:
    // The application's standard settings (organization and application
    // names of QCoreApplication), moving the INI file that QSettings' native
    // format kept for them once.
    SettingsUserDefaults();
    // A settings file at `path`; `iniPath`, when given, is an INI file to
    // read once as above.
    explicit SettingsUserDefaults(const QString& path, const QString& iniPath = {});
    ~SettingsUserDefaults() override;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // Writes pending changes to storage.
    void sync();

    static QString escapeKey(const QString& key);
    static QString unescapeKey(const QString& stored);

private:
    std::unique_ptr<QSettings> m_settings;
};

// Kept in memory only: tests and previews.
class MemoryUserDefaults final : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        ++m_writes;
        m_values.insert(key, value);
    }
    void remove(const QString& key) override
    {
        ++m_writes;
        m_values.remove(key);
    }

    const QHash<QString, QVariant>& values() const { return m_values; }
    // How many writes and removals reached the store.
    qint64 writes() const { return m_writes; }

private:
    QHash<QString, QVariant> m_values;
    qint64 m_writes = 0;
};

} // namespace QuorvelKit
