/*
 * Checks how LocalStore::fileURL turns a server URL and a user name into the place of an SQLite
 * file. The name is made of host, explicit port and user joined by hyphens, with unsuitable
 * characters replaced by underscores. Each test keeps a DataHome alive while it runs, and the last
 * one shows that the file lies below its path.
 */
#include "Store/LocalStore.h"

#include "support/DataHome.h"
#include "support/QtPrinters.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuorvelKit::LocalStore;

namespace {

using QuorvelTest::DataHome;

// Keeps only the last path component. A slash from the user name that was not replaced would cut
// the name short and fail the comparison.
QString fileName(const char* server, const QString& user)
{
    return QFileInfo(LocalStore::fileURL(QUrl(QString::fromUtf8(server)), user).toLocalFile()).fileName();
}

} // namespace

TEST(LocalStoreFileName, HostPortAndUser)
{
    const DataHome home;
    // The host is lowercased and the URL path is dropped. Dots and hyphens of the user name stay
    // while slashes become underscores, so "../../etc" turns into the single component
    // ".._.._etc". The colons of an IPv6 host are replaced too: ::1 becomes __1.
    const struct {
        const char* server;
        QString user;
        QString name;
    } cases[] = {
        {"https://127.0.0.1:444", "a b+c", "127.0.0.1-444-a_b_c.sqlite"},
        {"https://127.0.0.1", "a b+c", "127.0.0.1-a_b_c.sqlite"},
        {"https://127.0.0.1:443/api/", "u", "127.0.0.1-443-u.sqlite"}, // an explicit port is written, even the default
        {"http://Quorvel.Example.com/base", "u-1.x", "quorvel.example.com-u-1.x.sqlite"},
        {"http://[::1]:8080", "u", "__1-8080-u.sqlite"},
        {"https://127.0.0.1", "a/b:c@d%e_f g", "127.0.0.1-a_b_c_d_e_f_g.sqlite"},
        {"https://127.0.0.1", "../../etc", "127.0.0.1-.._.._etc.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(fileName(c.server, c.user), c.name);
    }
}

TEST(LocalStoreFileName, NoHostGivesServer)
{
    const DataHome home;
    EXPECT_EQ(fileName("file:///var/data", "u"), QStringLiteral("server-u.sqlite"));
    // A relative URL has no host either, so the same fallback word is used.
    EXPECT_TRUE(fileName("relative/path", "u").startsWith(QStringLiteral("server-")));
}

TEST(LocalStoreFileName, LettersAndNumbersOfAnyScriptStayWholeCharacters)
{
    const DataHome home;
    // Replacement works on whole visible characters, not on UTF-16 units. The thumb with its skin
    // tone takes four units but becomes one underscore, and so does a space with a combining mark.
    const struct {
        const char* name;
        QString user;
        QString kept;
    } cases[] = {
        {"precomposed", QStringLiteral("Jos\u00e9"), QStringLiteral("Jos\u00e9")},
        {"decomposed", QStringLiteral("Jose\u0301"), QStringLiteral("Jose\u0301")},
        {"Greek", QStringLiteral("\u03a9\u03bc\u03ad\u03b3\u03b1"), QStringLiteral("\u03a9\u03bc\u03ad\u03b3\u03b1")},
        {"Japanese", QStringLiteral("\u65e5\u672c"), QStringLiteral("\u65e5\u672c")},
        {"Arabic-Indic digits", QStringLiteral("\u0663\u0664"), QStringLiteral("\u0663\u0664")},
        {"emoji with a skin tone is one character", QStringLiteral("a\U0001F44D\U0001F3FDb"), QStringLiteral("a_b")},
        {"combining mark after a space", QStringLiteral("a \u0301b"), QStringLiteral("a_b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileName("https://h", c.user), QStringLiteral("h-") + c.kept + QStringLiteral(".sqlite"));
    }
}

TEST(LocalStoreFileName, LivesInTheQuorvelFolderOfTheDataHome)
{
    const DataHome home;
    const QUrl url = LocalStore::fileURL(QUrl(QStringLiteral("https://h")), QStringLiteral("u"));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), home.path() + QStringLiteral("/Quorvel/h-u.sqlite"));
}
