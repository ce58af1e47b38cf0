/*
 * Exercises the settings store in its file-backed and in-memory forms. Keys holding slashes are
 * escaped on the way into QSettings, which would otherwise read a slash as a group separator, and
 * the JSON document on disk holds them unescaped. Values keep their kind through a save and
 * reload, and the typed reads depend on that kind. The file tests call sync before they look at
 * the disk and work in temporary directories, so they do not touch real settings.
 */
#include "Support/SettingsFormat.h"
#include "Support/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

using QuorvelKit::MemoryUserDefaults;
using QuorvelKit::SettingsUserDefaults;

TEST(UserDefaults, EscapedKeysRoundTrip)
{
    // "%2F" is the telling key: unless the percent sign is escaped as well, unescaping would turn
    // it into a slash and it would clash with a real one.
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
    const QString path = dir.filePath("defaults.json");
    {
        // The inner block ends the writer's life before the same path is opened again below.
        SettingsUserDefaults defaults(path);
        defaults.setValue("account:https://quorvel.example/", "u1");
        // This key differs from the one before only by its trailing slash, so any trimming of
        // slashes would make the second write replace the first.
        defaults.setValue("account:https://quorvel.example", "u2");
        defaults.setValue("paletteUsage.w1", QByteArray("{\"uses\":{}}"));
        defaults.sync();
    }
    SettingsUserDefaults reopened(path);
    EXPECT_EQ(reopened.value("account:https://quorvel.example/").toString(), "u1");
    EXPECT_EQ(reopened.value("account:https://quorvel.example").toString(), "u2");
    const QVariant bytes = reopened.value("paletteUsage.w1");
    // The kind is checked apart from the content, because a QString would also convert to the same
    // bytes.
    EXPECT_EQ(bytes.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(bytes.toByteArray(), QByteArray("{\"uses\":{}}"));
    // This is the part before the first slash, which would show up as a group if the key had been
    // split.
    EXPECT_FALSE(reopened.contains("account:https:"));

    // No groups were made from the slashes: the file holds the keys whole.
    QSettings raw(path, QuorvelKit::settingsFormat());
    EXPECT_TRUE(raw.childGroups().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading the JSON directly shows the stored form, without the escaping that a read through
    // QSettings involves.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object().value("values").toObject();
    // QJsonObject returns its keys sorted, so the expected list has to be in that order too.
    EXPECT_EQ(stored.keys(), QStringList({"account:https://quorvel.example", "account:https://quorvel.example/",
                                          "paletteUsage.w1"}));

    // QSettings removes a group's children along with it, so this checks that removing one key
    // spares its near twin.
    reopened.remove("account:https://quorvel.example/");
    EXPECT_FALSE(reopened.contains("account:https://quorvel.example/"));
    EXPECT_TRUE(reopened.contains("account:https://quorvel.example"));
}

namespace {

// The settings file is replaced whenever it is written, so its inode tells
// whether a sync wrote it.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // A failed stat gives 0, which the test below rules out right after its first sync.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Writing what is stored, of the same kind, leaves the file alone; a new
// value or a new kind is written and reads back.
TEST(UserDefaults, SettingsWriteOnlyWhatChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString flag = QStringLiteral("activity.claude");
    const QString account = QStringLiteral("account:https://a/");
    SettingsUserDefaults defaults(path);
    defaults.setValue(flag, true);
    defaults.setValue(account, QStringLiteral("user-1"));
    defaults.sync();
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, ino_t(0));

    // Same values and same kinds, so the sync must leave the inode as it was.
    defaults.setValue(flag, true);
    defaults.setValue(account, QStringLiteral("user-1"));
    defaults.sync();
    EXPECT_EQ(inodeOf(path), written);

    // true and 1 convert to each other, so a comparison by converted value would miss this change
    // of kind.
    defaults.setValue(flag, 1);
    defaults.sync();
    const ino_t retyped = inodeOf(path);
    EXPECT_NE(retyped, written);
    defaults.setValue(account, QStringLiteral("user-2"));
    defaults.sync();
    // The comparison is with the file just before, not the first one, since a file system may
    // reuse an inode number once it is free.
    EXPECT_NE(inodeOf(path), retyped);

    SettingsUserDefaults reopened(path);
    EXPECT_EQ(reopened.value(flag).metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(reopened.value(flag).toInt(), 1);
    EXPECT_EQ(reopened.value(account).toString(), QStringLiteral("user-2"));
}

// What the reader makes of documents it did not write: a value of an unknown
// kind or with a payload that does not fit its kind is absent; a document of
// another form is refused whole.
TEST(UserDefaults, SettingsDocumentsReadStrictly)
{
    struct Case {
        const char* json;
        bool readable;
        QStringList keys;
    };
    // A bad entry is dropped without harming its neighbours, but a list with one bad element is
    // dropped whole. An int must be whole and fit 32 bits, so 1.5 and 5000000000 go, while the
    // text "7" is accepted. A value must name exactly one kind: two kinds or none make it absent.
    // The document itself needs version 1 and an object under "values".
    const Case cases[] = {
        {R"({"version":1,"values":{"a":{"bool":true},"b":{"colour":"red"}}})", true, {"a"}},
        {R"({"version":1,"values":{"a":{"int":1.5},"b":{"int":5000000000},"c":{"int":"7"}}})", true, {"c"}},
        {R"({"version":1,"values":{"a":{"bool":"true"},"b":{"string":5},"c":{"data":"*"}}})", true, {}},
        {R"({"version":1,"values":{"a":{"bool":true,"int":1},"b":{}}})", true, {}},
        {R"({"version":1,"values":{"a":{"list":[{"int":1},{"what":0}]},"b":{"strings":["x",1]}}})", true, {}},
        {R"({"version":1,"values":{"a/b":{"string":"x"}}})", true, {"a%2Fb"}},
        {R"({"version":2,"values":{}})", false, {}},
        {R"({"values":{}})", false, {}},
        {R"({"version":1,"values":[]})", false, {}},
        {R"([1])", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QSettings::SettingsMap values;
        EXPECT_EQ(QuorvelKit::readSettingsDocument(QJsonDocument::fromJson(c.json), values), c.readable);
        // Keys come back escaped, so "a/b" in the document is "a%2Fb" in the map. A refused
        // document must leave the map empty.
        EXPECT_EQ(values.keys(), c.keys);
    }
}

TEST(UserDefaults, MemoryBackend)
{
    MemoryUserDefaults defaults;
    // An absent key reads as an invalid QVariant, not as an error.
    EXPECT_FALSE(defaults.value("k").isValid());
    defaults.setValue("k/1", 5);
    EXPECT_EQ(defaults.value("k/1").toInt(), 5);
    defaults.remove("k/1");
    EXPECT_FALSE(defaults.contains("k/1"));
}

// The typed reads: strict kinds, and the lenient Boolean.
TEST(UserDefaults, TypedReads)
{
    MemoryUserDefaults defaults;
    defaults.setValue("flag", true);
    defaults.setValue("count", 5);
    defaults.setValue("wide", qlonglong(1) << 40);
    // 2^63 is one more than the largest qint64, so the integer read must give nothing instead of
    // wrapping to a negative number.
    defaults.setValue("huge", qulonglong(1) << 63);
    defaults.setValue("ratio", 2.0);
    defaults.setValue("five", QStringLiteral("5"));
    defaults.setValue("bytes", QByteArray("[]"));

    EXPECT_EQ(defaults.boolValue("flag"), true);
    EXPECT_EQ(defaults.boolValue("count"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("missing"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("count"), 5);
    EXPECT_EQ(defaults.integerValue("wide"), qint64(1) << 40);
    EXPECT_EQ(defaults.integerValue("huge"), std::nullopt);
    // 2.0 is a whole number but stored as a double, and the strict read goes by the kind, not the
    // value.
    EXPECT_EQ(defaults.integerValue("ratio"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("five"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("flag"), std::nullopt);
    EXPECT_EQ(defaults.dataValue("bytes"), QByteArray("[]"));
    EXPECT_EQ(defaults.dataValue("five"), std::nullopt);

    // Numbers are true when not zero. For text, leading blanks, one sign and then zeros are passed
    // over, and the next character decides: " +0yes" comes down to "y" and "\t-0009" to "9", both
    // true, while "+-1" stops at its second sign. Byte arrays and lists are false whatever they
    // hold.
    const std::pair<QVariant, bool> lenient[] = {
        {QVariant(), false},
        {true, true},
        {false, false},
        {0, false},
        {-2, true},
        {0.0, false},
        {0.25, true},
        {QStringLiteral(" +0yes"), true},
        {QStringLiteral("\t-0009"), true},
        {QStringLiteral("True"), true},
        {QStringLiteral("y"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("+-1"), false},
        {QStringLiteral(""), false},
        {QStringLiteral("  "), false},
        {QByteArray("1"), false},
        {QStringList{QStringLiteral("1")}, false},
    };
    for (const auto& [value, expected] : lenient) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(MemoryUserDefaults::lenientBool(value), expected);
    }
}
