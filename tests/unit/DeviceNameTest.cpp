/*
 * Checks how a device name is made from a computer's name, and where that name comes from.
 * DeviceName::make() puts a fixed prefix before the name and cuts the whole to 100 grapheme
 * clusters. LinuxComputerName reads the pretty host name from a machine-info file and otherwise
 * gives the system's host name. DeviceName::current() joins the two steps.
 */
#include "LinuxComputerName.h"
#include "Time/DeviceName.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using QuorvelPlatform::LinuxComputerName;
namespace DeviceName = QuorvelKit::DeviceName;

namespace {

// The finder starts at position 0 and each call moves it to the end of the next cluster, until it
// returns -1. Empty text counts as 0.
qsizetype graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

} // namespace

TEST(DeviceName, PutsThePrefixBeforeTheComputersName)
{
    EXPECT_EQ(DeviceName::make(QStringLiteral("Office PC")), "Linux app on Office PC");
    EXPECT_EQ(DeviceName::make(std::nullopt), "Linux app on a Linux computer");
    EXPECT_EQ(DeviceName::make(QString()), "Linux app on a Linux computer");
    EXPECT_EQ(DeviceName::make(QStringLiteral("  \t")), "Linux app on a Linux computer");
}

TEST(DeviceName, CutsToOneHundredUserPerceivedCharacters)
{
    const QString name(95, u'x');
    const QString made = DeviceName::make(name);
    // The prefix takes 13 characters, which leaves 87 of the 95 for the name. Nothing marks the
    // cut.
    EXPECT_EQ(made, "Linux app on " + name.left(87));
    EXPECT_EQ(made.size(), 100);

    // Clusters of several code units count once and are never split.
    const QString accented = QStringLiteral("e\u0301");                                // e + combining acute
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // joined with U+200D
    // One accented cluster is 2 code units and one family is 8: three surrogate pairs and two
    // joiners. A limit counted in code units would cut both texts far too early.
    for (const QString& cluster : {accented, family}) {
        SCOPED_TRACE(cluster.toStdString());
        QString long_;
        for (int i = 0; i < 95; ++i) long_ += cluster;
        const QString cut = DeviceName::make(long_);
        EXPECT_EQ(graphemes(cut), 100);
        EXPECT_TRUE(cut.endsWith(cluster));
        EXPECT_EQ(cut, "Linux app on " + long_.left(87 * cluster.size()));
    }
    // 13 + 87 fits exactly, and 13 + 86 stays one below the limit.
    EXPECT_EQ(DeviceName::make(QString(87, u'y')).size(), 100);
    EXPECT_EQ(DeviceName::make(QString(86, u'y')).size(), 99);
}

TEST(LinuxComputerName, ReadsThePrettyHostName)
{
    struct Case {
        const char* machineInfo;
        std::optional<QString> expected;
    };
    // Values may be in double quotes, in single quotes or bare with a backslash before a space,
    // and are read as UTF-8. A commented, empty or blank entry gives no name.
    const Case cases[] = {
        {"PRETTY_HOSTNAME=\"Lena's Laptop\"\n", QStringLiteral("Lena's Laptop")},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME='Office \"Blue\"'\nDEPLOYMENT=production\n",
         QStringLiteral("Office \"Blue\"")},
        {"PRETTY_HOSTNAME=Plain\\ Name", QStringLiteral("Plain Name")},
        {"PRETTY_HOSTNAME=\"caf\xc3\xa9\"", QStringLiteral("caf\u00e9")},
        {"# PRETTY_HOSTNAME=\"commented\"\n", std::nullopt},
        {"PRETTY_HOSTNAME=\n", std::nullopt},
        {"PRETTY_HOSTNAME=\"  \"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineInfo);
        EXPECT_EQ(LinuxComputerName::prettyHostname(c.machineInfo), c.expected);
    }
}

TEST(LinuxComputerName, FallsBackToTheHostNameWithoutMachineInfo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("machine-info");
    {
        // The inner scope closes the file, which flushes the text to disk before LinuxComputerName
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PRETTY_HOSTNAME=\"Studio\"\n");
    }
    EXPECT_EQ(LinuxComputerName(path).localizedName(), QStringLiteral("Studio"));
    EXPECT_EQ(DeviceName::current(LinuxComputerName(path)), "Linux app on Studio");

    // The host name differs between machines, so the expected value is read here. Where it is
    // empty, there must be no name at all.
    const auto hostName = QSysInfo::machineHostName().trimmed();
    const auto fallback = LinuxComputerName(dir.filePath("missing")).localizedName();
    if (hostName.isEmpty()) EXPECT_FALSE(fallback);
    else EXPECT_EQ(fallback, hostName);
}
