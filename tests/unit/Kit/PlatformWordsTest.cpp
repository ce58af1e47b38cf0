// The texts that name the Mac, its menu bar or its biometrics come from one
// table, and on Linux none of what the app shows for them names the Mac.

#include "Agents/AgentSettings/AgentSettingsModel.h"
#include "Kit/PlatformWords.h"
#include "Services/ServerAddress/ServerAddress.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using Quorvel::PlatformWords;

namespace {

bool namesTheMac(const QString& text)
{
    return text.contains(QStringLiteral("Mac")) || text.contains(QStringLiteral("menu bar"))
        || text.contains(QStringLiteral("Touch ID")) || text.contains(QStringLiteral("Face ID"));
}

} // namespace

TEST(PlatformWords, EveryRowNamesTheMacAndItsLinuxTextDoesNot)
{
    ASSERT_FALSE(PlatformWords::rows().empty());
    for (const Quorvel::PlatformWordsRow& row : PlatformWords::rows()) {
        const QString mac = QString::fromUtf8(row.mac);
        SCOPED_TRACE(mac.toStdString());
        EXPECT_TRUE(namesTheMac(mac));
        EXPECT_FALSE(namesTheMac(QString::fromUtf8(row.here)));
        EXPECT_EQ(PlatformWords::text(mac), QString::fromUtf8(row.here));
    }
    // A text the table does not hold stands as written.
    EXPECT_EQ(PlatformWords::text(QStringLiteral("Start Timer")), QStringLiteral("Start Timer"));
}

// The server address's plain-http message and the agents' activity footer
// say "this computer" through the table's rows, not texts of their own.
TEST(PlatformWords, TheAppsTextsThatSayThisMacComeFromTheTable)
{
    const struct {
        const char* name;
        QString mac;
        QString shown;
        QString expected;
    } cases[] = {
        {"plain http", QStringLiteral("Use an https address. Only a server on this Mac or the local network can be plain http."),
         Quorvel::ServerAddress::OwnServerError(Quorvel::ServerAddress::OwnServerError::Kind::needsHTTPS).description(),
         QStringLiteral("Use an https address. Only a server on this computer or the local network can be plain http.")},
        {"activity footer", QStringLiteral("this Mac"), Quorvel::AgentSettingsModel::activityFooter(),
         QStringLiteral("this computer")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformWords::text(c.mac), c.expected);
        EXPECT_TRUE(c.shown.contains(c.expected)) << c.shown.toStdString();
        EXPECT_FALSE(namesTheMac(c.shown)) << c.shown.toStdString();
    }
}
