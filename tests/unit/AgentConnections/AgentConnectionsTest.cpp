// The agents' MCP configuration: the endpoint, the two files' entries, the
// files the tools use, and the cleaning of tool output.
#include "AgentConnections/AgentConnections.h"
#include "Support/UnicodeCharacters.h"

#include "support/Paths.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <optional>

namespace AgentConnectionsTests {

using namespace QuorvelKit;
namespace AC = QuorvelKit::AgentConnections;

namespace {

// Both the sameEndpoint cases and the sample files are checked against this address. It has a path
// below the host, so a change of letter case or a slash in the path can be told from one in the
// host.
const QUrl mcpUrl(QStringLiteral("https://h.example/base/mcp"));

// QFile does not create missing folders, so the parents are made first. An ASSERT needs a void
// function and leaves only that function: if the open fails, the failure is recorded but the
// calling test runs on without the file.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The result holds only the given pairs and nothing of the real process environment, so a variable
// set on the developer's machine cannot change a test. A pair with an empty value still inserts
// its name, which is how the tests tell "set but empty" from the unset case, written as {}.
QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> values)
{
    QProcessEnvironment e;
    for (const auto& [key, value] : values) e.insert(key, value);
    return e;
}

} // namespace

TEST(AgentConnections, EndpointIsThePathWithoutTrailingSlashesAndMcp)
{
    struct Case {
        const char* server;
        const char* endpoint;
    };
    const Case cases[] = {
        {"https://h", "https://h/mcp"},
        {"https://h/", "https://h/mcp"},
        {"https://h//", "https://h/mcp"},
        {"https://h/base/", "https://h/base/mcp"},
        {"https://h/base", "https://h/base/mcp"},
        {"http://user@127.0.0.1:8080/a%2Fb/", "http://user@127.0.0.1:8080/a%2Fb/mcp"},
        // Query and fragment are dropped, never followed by "/mcp".
        {"https://h/?a=1", "https://h/mcp"},
        {"https://h/base#top", "https://h/base/mcp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const QUrl url = AC::mcpEndpoint(QUrl(QString::fromUtf8(c.server)));
        EXPECT_EQ(AC::endpointText(url), QString::fromUtf8(c.endpoint));
    }
    // The endpoint text is ASCII, whatever the address held.
    const QString text = AC::endpointText(AC::mcpEndpoint(QUrl(QStringLiteral("https://zürich.example/ä b"))));
    // The host is turned into its punycode form, while the path is percent-encoded from UTF-8: "ä"
    // is the two bytes C3 A4 and the space is 20.
    EXPECT_EQ(text, QStringLiteral("https://xn--zrich-kva.example/%C3%A4%20b/mcp"));
}

TEST(AgentConnections, SameEndpointIgnoresOnlySchemeAndHostCaseAndTrailingSlashes)
{
    struct Case {
        const char* configured;
        bool same;
    };
    // The left text is what a user may have typed into a configuration file, so blanks around it
    // are ignored along with the trailing slashes. Everything else, including the query and the
    // scheme itself, has to match mcpUrl.
    const Case cases[] = {
        {"https://h.example/base/mcp", true},
        {"HTTPS://H.Example/base/mcp", true},
        {"https://h.example/base/mcp/", true},
        {"  https://h.example/base/mcp//\t", true},
        {"https://h.example/Base/mcp", false},      // the path keeps its case
        {"https://h.example:443/base/mcp", false},  // an explicit port is another text
        {"https://h.example/base/mcp?x=1", false},
        {"http://h.example/base/mcp", false},
        {"", false},
        {"https://h.example/base/%6Dcp", true},     // an escaped unreserved letter is that letter to the URL reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        EXPECT_EQ(AC::sameEndpoint(QString::fromUtf8(c.configured), mcpUrl), c.same);
    }
    // claudeURL and codexURL answer nullopt when they find no usable entry, so nullopt must never
    // count as a match.
    EXPECT_FALSE(AC::sameEndpoint(std::nullopt, mcpUrl));
    // Escapes are compared as written: an encoded "/" is not a "/".
    EXPECT_FALSE(AC::sameEndpoint(QStringLiteral("https://h/a%2Fb/mcp"), QUrl(QStringLiteral("https://h/a/b/mcp"))));
    // The pair is tested in both directions, since decoding only one of the two sides would still
    // pass one of the checks.
    EXPECT_FALSE(AC::sameEndpoint(QStringLiteral("https://h/a/b/mcp"), QUrl(QStringLiteral("https://h/a%2Fb/mcp"))));
    EXPECT_FALSE(AC::sameEndpoint(QStringLiteral("https://h:443/mcp"), QUrl(QStringLiteral("https://h/mcp"))));
}

// The type is optional: an entry without one, or with one that is not text such as 7, is accepted.
// Only a text type other than exactly "http" rules the entry out, so "HTTP" and "sse" give nothing
// even with a good url.
TEST(AgentConnections, ClaudeEntryNeedsAnHttpTypeAndATextURL)
{
    struct Case {
        const char* name;
        const char* json;
        // nullopt means that claudeURL has to return nothing for this input, which is different
        // from returning an empty text.
        std::optional<const char*> url;
    };
    // Each rejected row breaks one level of the path mcpServers, quorvel, url, or the document
    // around it. The "broken" row lacks its last closing brace, so a complete entry inside it must
    // still not be picked out of the damaged text.
    const Case cases[] = {
        {"entry with type", R"({"mcpServers":{"quorvel":{"type":"http","url":"https://h/mcp"}}})", "https://h/mcp"},
        {"no type", R"({"mcpServers":{"quorvel":{"url":"https://h/mcp"}}})", "https://h/mcp"},
        {"type not text", R"({"mcpServers":{"quorvel":{"type":7,"url":"https://h/mcp"}}})", "https://h/mcp"},
        {"HTTP", R"({"mcpServers":{"quorvel":{"type":"HTTP","url":"https://h/mcp"}}})", std::nullopt},
        {"sse", R"({"mcpServers":{"quorvel":{"type":"sse","url":"https://h/mcp"}}})", std::nullopt},
        {"url not text", R"({"mcpServers":{"quorvel":{"type":"http","url":["https://h/mcp"]}}})", std::nullopt},
        {"no url", R"({"mcpServers":{"quorvel":{"type":"http"}}})", std::nullopt},
        {"entry not an object", R"({"mcpServers":{"quorvel":"https://h/mcp"}})", std::nullopt},
        {"other name", R"({"mcpServers":{"Quorvel":{"url":"https://h/mcp"}}})", std::nullopt},
        {"servers not an object", R"({"mcpServers":[{"quorvel":{"url":"https://h/mcp"}}]})", std::nullopt},
        {"top level an array", R"([{"mcpServers":{"quorvel":{"url":"https://h/mcp"}}}])", std::nullopt},
        {"broken", R"({"mcpServers":{"quorvel":{"url":"https://h/mcp"}})", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = AC::claudeURL(QByteArray(c.json));
        if (c.url) {
            // The assertion has to come before the dereference, because reading an empty optional
            // is undefined. When it fails it ends the whole test, so the remaining rows are not
            // run.
            ASSERT_TRUE(url);
            EXPECT_EQ(*url, QString::fromUtf8(*c.url));
        } else {
            // The streamed message is evaluated only when the check fails, and then url holds a
            // value, so the dereference is valid there.
            EXPECT_FALSE(url) << url->toStdString();
        }
    }
}

// The rows show why a search for lines would not do: one table can be written with quoted keys,
// inline or dotted, and a url line counts only in the right table. A syntax error anywhere
// discards the file, so in "unquoted url" the correct second line does not rescue the entry.
TEST(AgentConnections, CodexEntryIsReadAsTOML)
{
    struct Case {
        const char* name;
        QByteArray toml;
        std::optional<QString> url;
    };
    const QString h = QStringLiteral("https://h/mcp");
    // The text of url is returned after TOML unescaping and is not checked as an address, so a
    // quote inside it comes through. In the byte escapes, a hex escape runs on as long as hex
    // digits follow; "\xa8url" works because "u" is not one.
    const Case cases[] = {
        {"bare header, comment, literal string", "[mcp_servers.quorvel]   # c\nurl = 'https://h/mcp'\n", h},
        {"basic-string key", "[mcp_servers.\"quorvel\"]\nurl = \"https://h/mcp\"\n", h},
        {"literal-string key", "[mcp_servers.'quorvel']\nurl = \"https://h/mcp\"\n", h},
        {"inline table", "mcp_servers = { quorvel = { url = \"https://h/mcp\" } }\n", h},
        {"dotted keys", "mcp_servers.quorvel.url = \"https://h/mcp\"\n", h},
        // Spaces inside the brackets name the same table, for Codex too.
        {"spaced header", "[ mcp_servers.quorvel ]\nurl = \"https://h/mcp\"\n", h},
        {"other keys and tables", "model = \"x\"\n[mcp_servers.other]\nurl = \"https://o/mcp\"\n"
                                  "[mcp_servers.quorvel]\nbearer_token_env_var = \"T\"\nurl = \"https://h/mcp\"\n"
                                  "[profiles.a]\nmodel = \"y\"\n",
         h},
        {"CRLF", "[mcp_servers.quorvel]\r\nurl = \"https://h/mcp\"\r\n", h},
        {"escaped quote stays", "[mcp_servers.quorvel]\nurl = \"https://h/a\\\"b\"\n", QStringLiteral("https://h/a\"b")},
        {"unicode escape", "[mcp_servers.quorvel]\nurl = \"https://h/\\u0041\"\n", QStringLiteral("https://h/A")},
        {"sub-table only", "[mcp_servers.quorvel.env]\nurl = \"https://h/mcp\"\n", std::nullopt},
        {"url before the header", "url = \"https://h/mcp\"\n[mcp_servers.quorvel]\nenabled = true\n", std::nullopt},
        // Not TOML: the whole file is unreadable, as it is to Codex.
        {"unquoted url", "[mcp_servers.quorvel]\nurl = https://h/mcp\nurl = \"https://h/mcp\"\n", std::nullopt},
        {"unterminated", "[mcp_servers.quorvel]\nurl = \"https://h/mcp\n", std::nullopt},
        {"U+2028 between lines", "[mcp_servers.quorvel]\xe2\x80\xa8url = \"https://h/mcp\"\n", std::nullopt},
        {"url not text", "[mcp_servers.quorvel]\nurl = 5\n", std::nullopt},
        {"array of tables", "[[mcp_servers.quorvel]]\nurl = \"https://h/mcp\"\n", std::nullopt},
        {"invalid UTF-8", "# \xff\n[mcp_servers.quorvel]\nurl = \"https://h/mcp\"\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AC::codexURL(c.toml), c.url);
    }
    // A line separator inside a comment is only text.
    EXPECT_EQ(AC::codexURL("# a\xe2\x80\xa8 b\n[mcp_servers.quorvel]\nurl = \"https://h/mcp\"\n"), h);
}

// The order of the steps matters, because claudeFile looks at the disk. The first checks run while
// the temporary home is empty, and each later write changes the answer of the checks after it.
TEST(AgentConnections, FilesTheToolsUse)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    // Codex: CODEX_HOME when set and not empty.
    EXPECT_EQ(AC::codexHome(home, {}), home + QStringLiteral("/.codex"));
    // A variable that is set but empty must act like an unset one; otherwise the empty text would
    // be taken as a folder.
    EXPECT_EQ(AC::codexHome(home, environment({{QStringLiteral("CODEX_HOME"), QString()}})),
              home + QStringLiteral("/.codex"));
    EXPECT_EQ(AC::codexHome(home, environment({{QStringLiteral("CODEX_HOME"), home + QStringLiteral("/c")}})),
              home + QStringLiteral("/c"));
    // A relative CODEX_HOME is resolved against the current working folder, not against the home.
    EXPECT_EQ(AC::codexHome(home, environment({{QStringLiteral("CODEX_HOME"), QStringLiteral("rel")}})),
              QDir::current().absoluteFilePath(QStringLiteral("rel")));

    // Claude Code: the home's file, the configured folder's, and the older
    // ".config.json" of either folder whenever it exists.
    const auto configured = environment({{QStringLiteral("CLAUDE_CONFIG_DIR"), home + QStringLiteral("/ccd")}});
    EXPECT_EQ(AC::claudeFile(home, {}), home + QStringLiteral("/.claude.json"));
    EXPECT_EQ(AC::claudeFile(home, environment({{QStringLiteral("CLAUDE_CONFIG_DIR"), QString()}})),
              home + QStringLiteral("/.claude.json"));
    // Nothing has been created under "ccd" yet, so the path is returned whether or not the file or
    // its folder exists.
    EXPECT_EQ(AC::claudeFile(home, configured), home + QStringLiteral("/ccd/.claude.json"));
    write(home + QStringLiteral("/.claude/.config.json"), "{}");
    // With both files present, the next check shows that the older ".config.json" wins over
    // ".claude.json", and not merely that it fills in for a missing one.
    write(home + QStringLiteral("/.claude.json"), "{}");
    EXPECT_EQ(AC::claudeFile(home, {}), home + QStringLiteral("/.claude/.config.json"));
    // The home's ".config.json" exists by now but has no say once another folder is configured.
    EXPECT_EQ(AC::claudeFile(home, configured), home + QStringLiteral("/ccd/.claude.json"));
    write(home + QStringLiteral("/ccd/.config.json"), "{}");
    EXPECT_EQ(AC::claudeFile(home, configured), home + QStringLiteral("/ccd/.config.json"));
}

TEST(AgentConnections, ConnectionsReadTheSampleFiles)
{
    // claudeConnection is given the file itself, while codexConnection is given the folder that
    // holds config.toml. Each sample is also compared with mcpUrl, which shows that the address
    // decides and not the mere presence of an entry.
    const QString samples = QuorvelTest::fixturesDir() + QStringLiteral("/agents");
    const QUrl sample(QStringLiteral("https://quorvel.example/mcp"));
    EXPECT_TRUE(AC::claudeConnection(samples + QStringLiteral("/claude.json"), sample));
    EXPECT_FALSE(AC::claudeConnection(samples + QStringLiteral("/claude.json"), mcpUrl));
    EXPECT_TRUE(AC::codexConnection(samples + QStringLiteral("/codex"), sample));
    EXPECT_FALSE(AC::codexConnection(samples + QStringLiteral("/codex"), mcpUrl));

    // Missing files, folders and other kinds of file answer "not connected".
    QTemporaryDir dir;
    EXPECT_FALSE(AC::claudeConnection(dir.path() + QStringLiteral("/.claude.json"), sample));
    // The path here is the folder itself, which exists but cannot be read as a file.
    EXPECT_FALSE(AC::claudeConnection(dir.path(), sample));
    EXPECT_FALSE(AC::codexConnection(dir.path() + QStringLiteral("/none"), sample));
    const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/config.toml"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test run. The mode lets the owner read it, and the assertion stops the
    // test if it was not made, since a missing file would give the same answer for the wrong
    // reason.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_FALSE(AC::codexConnection(dir.path(), sample)); // and does not block
}

TEST(AgentConnections, StripTerminalEscapesKeepsTheVisibleLines)
{
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    const QString esc(QChar(0x1b));
    const QString bel(QChar(0x07));
    // A carriage return ends a line just as a newline does, so each progress redraw stays as its
    // own line, and lines left blank are dropped. Title and link sequences may end with BEL or
    // with escape and backslash. An escape that starts no recognised sequence is removed alone, so
    // the "(B" after it stays. Blanks are trimmed even when an escape follows them, as after
    // "done", so trimming has to see the text without its escapes.
    const Case cases[] = {
        {"colours", esc + "[1;31mError" + esc + "[0m: " + esc + "[33mdenied" + esc + "[39m\r\n\r\n  \r\n",
         QStringLiteral("Error: denied")},
        {"hyperlink", "Open " + esc + "]8;;https://h/x" + bel + "the page" + esc + "]8;;" + esc + "\\ now",
         QStringLiteral("Open the page now")},
        {"title", esc + "]0;claude" + bel + "ready", QStringLiteral("ready")},
        {"progress redraws", QStringLiteral("Waiting 1\rWaiting 2\rWaiting 3\n"),
         QStringLiteral("Waiting 1\nWaiting 2\nWaiting 3")},
        {"private modes and cursor", esc + "[?25l" + esc + "[2K" + esc + "[1G  done\t " + esc + "[?25h",
         QStringLiteral("done")},
        {"lone escape", esc + "(B" + "text" + QChar(0x01), QStringLiteral("(Btext")},
        {"tab inside", QStringLiteral(" a\tb "), QStringLiteral("a\tb")},
        {"escapes alone", esc + "[0m" + esc + "[?25h\r\n \n\t\n" + esc + "]0;x" + bel, QString()},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AC::stripTerminalEscapes(c.in), c.out);
    }
}

// A cluster is what a reader sees as one character, and cutting inside one would leave a stray
// joiner or accent. A count above the length returns the whole text, and 0 returns an empty one.
TEST(UnicodeCharacters, LastCharactersCountsClusters)
{
    const QString family = QStringLiteral("👩‍👩‍👧"); // one cluster, several code points
    const QString accented = QStringLiteral("e\u0301");
    EXPECT_EQ(UnicodeCharacters::lastCharacters(QStringLiteral("abcdef"), 3), QStringLiteral("def"));
    EXPECT_EQ(UnicodeCharacters::lastCharacters(QStringLiteral("ab"), 3), QStringLiteral("ab"));
    EXPECT_EQ(UnicodeCharacters::lastCharacters(QStringLiteral("ab"), 0), QString());
    // The accented letter alone takes two QChars, so counting QChars would return only that letter
    // and lose the family.
    EXPECT_EQ(UnicodeCharacters::lastCharacters(QStringLiteral("x") + family + accented, 2), family + accented);
    EXPECT_EQ(UnicodeCharacters::lastCharacters(family + family + family, 2), family + family);
    // CR and LF together form one cluster, so the two last characters are the line break and "b".
    EXPECT_EQ(UnicodeCharacters::lastCharacters(QStringLiteral("a\r\nb"), 2), QStringLiteral("\r\nb"));
}

} // namespace AgentConnectionsTests
