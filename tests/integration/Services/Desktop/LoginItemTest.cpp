// Opening at login through an XDG autostart entry in a temporary
// configuration folder.
#include "XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuorvelPlatform::XdgLoginItem;

namespace {

// Gives the text after "Exec=" on the first line that starts with it. A file that can't be opened
// and one without such a line both give an empty string, so either shows up as a failed comparison
// in the caller.
QString execLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    return {};
}

TEST(LoginItem, OnWritesAnEntryWhoseExecIsTheProgram)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The path holds a space, a dollar sign, double quotes, backticks, a percent sign and a
    // backslash, each of which has a meaning of its own in an Exec value. No program is created
    // there.
    const QString program = config.filePath(QStringLiteral("My Apps/$HOME \"q\" `x` 100%\\bin/quorvel"));
    XdgLoginItem item(QStringLiteral("quorvel"), QStringLiteral("Quorvel"), program, config.path());
    EXPECT_FALSE(item.status());
    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.status());
    EXPECT_EQ(item.filePath(), config.path() + QStringLiteral("/autostart/quorvel.desktop"));
    // execLine hands over the raw text, so execArguments has to undo all the quoting and give back
    // one argument; a space left unquoted would split the path at "My Apps".
    EXPECT_EQ(XdgLoginItem::execArguments(execLine(item.filePath())), QStringList{program});

    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(item.filePath()));
    EXPECT_FALSE(item.status());
    EXPECT_EQ(item.setEnabled(false), std::nullopt); // a missing file is success
}

TEST(LoginItem, ExecValuesParseBackToTheirProgram)
{
    const QString programs[] = {
        QStringLiteral("/usr/bin/quorvel"), QStringLiteral("/opt/Quorvel App/quorvel"), QStringLiteral("/tmp/$(rm -rf ~)"),
        QStringLiteral("/a\\b/c\"d`e$f%g"), QStringLiteral("/tmp/new\nline"),
    };
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        const QString value = XdgLoginItem::execValue(program);
        // A raw line break would end the Exec line early and turn the rest of the path into a line
        // of its own.
        EXPECT_FALSE(value.contains(u'\n'));
        EXPECT_EQ(XdgLoginItem::execArguments(value), QStringList{program});
    }
    EXPECT_EQ(XdgLoginItem::execArguments(QStringLiteral("quorvel --hidden")),
              (QStringList{QStringLiteral("quorvel"), QStringLiteral("--hidden")}));
}

TEST(LoginItem, HiddenEntriesAreOff)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    XdgLoginItem item(QStringLiteral("quorvel"), QStringLiteral("Quorvel"), QStringLiteral("/usr/bin/quorvel"), config.path());
    // QFile creates files but not folders, so the folder must be there before the entry is opened
    // for writing.
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("autostart")));
    QFile file(item.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The spaces around "=" are part of the case: the key has to be recognised with them too.
    file.write("[Desktop Entry]\nType=Application\nExec=quorvel\nHidden = true\n");
    file.close();
    EXPECT_FALSE(item.status());
    EXPECT_EQ(item.setEnabled(true), std::nullopt); // written anew, not hidden
    EXPECT_TRUE(item.status());
}

TEST(LoginItem, AFileInPlaceOfTheFolderIsAnError)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // A plain file takes the name the folder needs, so the folder can't be made.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgLoginItem item(QStringLiteral("quorvel"), QStringLiteral("Quorvel"), QStringLiteral("/usr/bin/quorvel"), config.path());
    const std::optional<QString> error = item.setEnabled(true);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("Couldn't"))) << error->toStdString();
    EXPECT_FALSE(item.status());
}

} // namespace
