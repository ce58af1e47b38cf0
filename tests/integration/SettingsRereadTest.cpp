// User defaults read back in a new process with the kinds they were written
// with, and settings kept in the former INI form are read once.
#include "Support/UserDefaults.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using QuorvelKit::SettingsUserDefaults;

// What a fresh process reads under `keys`: key → value, absent keys left out.
QVariantMap readSettingsInChild(const QString& path, const QString& iniPath, const QStringList& keys)
{
    // Reading in a separate process means that no value can be answered from this process's
    // memory, only from the files.
    QProcess child;
    // The two paths come first even when a caller has no INI file, so the keys start at the third
    // argument.
    child.start(QStringLiteral(QUORVEL_SETTINGS_READER), QStringList{path, iniPath} + keys);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        // ASSERT macros need a function returning void; this one records the failure and returns
        // an empty map.
        ADD_FAILURE() << "settings reader failed: " << child.readAllStandardError().toStdString();
        return {};
    }
    // The reader prints a JSON object whose values are base64 text, each holding a QVariant
    // serialized by QDataStream. That carries the type along with the value, which plain JSON
    // would lose for byte arrays or dates.
    const QJsonObject printed = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    QVariantMap values;
    for (auto it = printed.begin(); it != printed.end(); ++it) {
        QDataStream stream(QByteArray::fromBase64(it.value().toString().toLatin1()));
        // The stream version sets the serialized layout, so it is fixed before anything is read.
        stream.setVersion(QDataStream::Qt_6_4);
        QVariant value;
        stream >> value;
        values.insert(it.key(), value);
    }
    return values;
}

struct ValueKind {
    const char* key;
    QVariant value;
};

TEST(SettingsReread, ValuesKeepTheirKindsInANewProcess)
{
    // Many entries are near neighbours that a careless format would merge: 5 and "5", true and
    // "true", an empty string list and an empty variant list. The wide number does not fit an int,
    // the bytes include a zero and are not valid UTF-8, and the last keys contain slashes, percent
    // signs and a backslash.
    const ValueKind kinds[] = {
        {"flag", true},
        {"off", false},
        {"count", 5},
        {"negative", -7},
        {"wide", qlonglong(1) << 60},
        {"ratio", 1.5},
        {"five", QStringLiteral("5")},
        {"trueText", QStringLiteral("true")},
        {"emptyText", QStringLiteral("")},
        {"bytes", QByteArray("\0\xff{\"uses\":{}}", 14)},
        {"oneString", QStringList{QStringLiteral("a")}},
        {"noStrings", QStringList{}},
        {"emptyList", QVariantList{}},
        {"mixed", QVariantList{1, QStringLiteral("x"), true, QStringList{QStringLiteral("y")}}},
        {"map", QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QByteArray("z")}}},
        {"when", QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC)},
        {"account:https://quorvel.example/", QStringLiteral("u1")},
        {"100%\\a/b%2F", QStringLiteral("escaped")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QStringList keys;
    {
        // The store is synced and destroyed before the child starts, so the file is complete when
        // it is read.
        SettingsUserDefaults defaults(path);
        for (const ValueKind& kind : kinds) {
            defaults.setValue(QString::fromUtf8(kind.key), kind.value);
            keys.append(QString::fromUtf8(kind.key));
        }
        defaults.sync();
    }

    const QVariantMap read = readSettingsInChild(path, QString(), keys + QStringList{QStringLiteral("absent")});
    for (const ValueKind& kind : kinds) {
        SCOPED_TRACE(kind.key);
        ASSERT_TRUE(read.contains(QString::fromUtf8(kind.key)));
        const QVariant value = read.value(QString::fromUtf8(kind.key));
        // Types are compared separately because QVariant equality converts between numeric types:
        // an int 5 equals a qlonglong 5.
        EXPECT_EQ(value.typeId(), kind.value.typeId()) << value.typeName() << " for " << kind.value.typeName();
        EXPECT_EQ(value, kind.value);
    }
    EXPECT_FALSE(read.contains(QStringLiteral("absent")));
}

TEST(SettingsReread, AnIniFileIsReadOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quorvel.json"));
    const QString iniPath = dir.filePath(QStringLiteral("Quorvel.conf"));
    const QString account = QStringLiteral("account:https://quorvel.example/");
    const QString usage = QStringLiteral("paletteUsage.w1");
    const auto writeIni = [&](const QString& user) {
        // As the store wrote it before: escaped keys in QSettings' INI form.
        QSettings ini(iniPath, QSettings::IniFormat);
        // QSettings treats a slash in a key as a group separator, so a key holding a URL has to be
        // escaped first.
        ini.setValue(SettingsUserDefaults::escapeKey(account), user);
        ini.setValue(SettingsUserDefaults::escapeKey(usage), QByteArray("{\"uses\":{}}"));
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    };
    writeIni(QStringLiteral("u1"));

    // The move happens inside the child: it finds no JSON file, takes both values from the INI
    // file, writes the JSON file and removes the old one.
    const QVariantMap moved = readSettingsInChild(path, iniPath, {account, usage});
    EXPECT_EQ(moved.value(account), QVariant(QStringLiteral("u1")));
    EXPECT_EQ(moved.value(usage), QVariant(QByteArray("{\"uses\":{}}")));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(iniPath));

    // Once moved, the JSON file holds the settings; a later INI file is ignored.
    EXPECT_EQ(readSettingsInChild(path, QString(), {account}).value(account), QVariant(QStringLiteral("u1")));
    // A different user name shows which file answered: "stale" would mean the INI file had been
    // read again.
    writeIni(QStringLiteral("stale"));
    EXPECT_EQ(readSettingsInChild(path, iniPath, {account}).value(account), QVariant(QStringLiteral("u1")));
    // An ignored INI file is also left on disk, unlike the one that was moved.
    EXPECT_TRUE(QFileInfo::exists(iniPath));
}

} // namespace
