#include "Support/UserDefaults.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

using QuorvelKit::MemoryUserDefaults;
using QuorvelKit::SettingsUserDefaults;

TEST(UserDefaults, EscapedKeysRoundTrip)
{
    const QString keys[] = {"account:https://quorvel.example/api", "a\\b", "100%", "%2F", "plain"};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString escaped = SettingsUserDefaults::escapeKey(key);
        EXPECT_FALSE(escaped.contains(u'/'));
        EXPECT_FALSE(escaped.contains(u'\\'));
        EXPECT_EQ(SettingsUserDefaults::unescapeKey(escaped), key);
    }
}

TEST(UserDefaults, SettingsKeepKeysWithSlashesWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("defaults.ini");
    {
        SettingsUserDefaults defaults(path);
        defaults.setValue("account:https://quorvel.example/", "u1");
        defaults.setValue("account:https://quorvel.example", "u2");
        defaults.setValue("paletteUsage.w1", QByteArray("{\"uses\":{}}"));
        defaults.sync();
    }
    SettingsUserDefaults reopened(path);
    EXPECT_EQ(reopened.value("account:https://quorvel.example/").toString(), "u1");
    EXPECT_EQ(reopened.value("account:https://quorvel.example").toString(), "u2");
    const QVariant bytes = reopened.value("paletteUsage.w1");
    EXPECT_EQ(bytes.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(bytes.toByteArray(), QByteArray("{\"uses\":{}}"));
    EXPECT_FALSE(reopened.contains("account:https:"));

    // No groups were made from the slashes.
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_TRUE(raw.childGroups().isEmpty());

    reopened.remove("account:https://quorvel.example/");
    EXPECT_FALSE(reopened.contains("account:https://quorvel.example/"));
    EXPECT_TRUE(reopened.contains("account:https://quorvel.example"));
}

TEST(UserDefaults, MemoryBackend)
{
    MemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.value("k").isValid());
    defaults.setValue("k/1", 5);
    EXPECT_EQ(defaults.value("k/1").toInt(), 5);
    defaults.remove("k/1");
    EXPECT_FALSE(defaults.contains("k/1"));
}
