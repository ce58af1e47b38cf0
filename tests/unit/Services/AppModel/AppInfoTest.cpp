// The app's information keys: built into a resource, overridden as text by an
// environment variable named as the key; the built-in addresses read from them.
#include "AppInfo.h"
#include "Services/ServerAddress/ServerAddress.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace AppInfoTests {

using QuorvelPlatform::AppInfo::value;
using namespace Quorvel;

namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& text)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, text);
    }
    ~ScopedVariable()
    {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(AppInfo, BuiltKeysAreTextAndTheEnvironmentOverridesThemAsText)
{
    for (const char* key : {"QuorvelServerURL", "QuorvelWebURL", "QuorvelFormerServerURLs"}) {
        SCOPED_TRACE(key);
        if (qEnvironmentVariableIsSet(key)) continue; // overridden by whoever runs the tests
        EXPECT_EQ(value(QString::fromUtf8(key)).metaType().id(), QMetaType::QString);
    }
    EXPECT_FALSE(value(QStringLiteral("QuorvelNoSuchKey")).isValid());

    {
        ScopedVariable server("QuorvelServerURL", "http://127.0.0.1:5000");
        EXPECT_EQ(value(QStringLiteral("QuorvelServerURL")), QVariant(QStringLiteral("http://127.0.0.1:5000")));
    }
    {
        // Whatever it spells, an override is text: a number stays "42", empty stays empty.
        ScopedVariable number("QuorvelWebURL", "42");
        EXPECT_EQ(value(QStringLiteral("QuorvelWebURL")), QVariant(QStringLiteral("42")));
        EXPECT_FALSE(ServerAddress::infoURL(value(QStringLiteral("QuorvelWebURL"))));
        ScopedVariable unknown("QuorvelNoSuchKey", "");
        EXPECT_EQ(value(QStringLiteral("QuorvelNoSuchKey")), QVariant(QString()));
    }
}

// The built-in addresses are read once, on first use; this is their first use
// in this process (each test file runs in its own).
TEST(AppInfo, BuiltInAddressesComeFromTheKeys)
{
    ScopedVariable server("QuorvelServerURL", " https://hosted.example/api ");
    ScopedVariable web("QuorvelWebURL", "app.hosted.example");
    ScopedVariable former("QuorvelFormerServerURLs", "https://old.example http://older.example https://old.example/v1");

    ASSERT_TRUE(ServerAddress::cloud());
    EXPECT_EQ(ServerAddress::cloud()->toString(), QStringLiteral("https://hosted.example/api"));
    // An unusable web address falls back to the hosted server's own.
    EXPECT_EQ(ServerAddress::cloudWebApp(), *ServerAddress::cloud());
    EXPECT_EQ(ServerAddress::formerServers(),
              (QList<QUrl>{QUrl(QStringLiteral("https://old.example")), QUrl(QStringLiteral("https://old.example/v1"))}));

    // Kept for the app's life.
    ScopedVariable later("QuorvelServerURL", "https://elsewhere.example");
    EXPECT_EQ(ServerAddress::cloud()->toString(), QStringLiteral("https://hosted.example/api"));
}

} // namespace

} // namespace AppInfoTests
