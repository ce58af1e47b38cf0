// The connector's pure parts: the search path, which shell runs, the agents'
// table and the command texts offered for copying.
#include "Services/AgentConnector/AgentConnector.h"
#include "Services/AgentConnector/ShellCommand.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QSet>

using Quorvel::AgentConnector;
using Quorvel::ShellCommand;
using Agent = AgentConnector::Agent;

namespace {

// No value leaves PATH unset, which is a different case from a PATH set to an empty string.
QProcessEnvironment withPath(std::optional<QString> path)
{
    QProcessEnvironment e;
    if (path) e.insert(QStringLiteral("PATH"), *path);
    return e;
}

// The install folders in the order they are expected, five of the seven below the home folder. The
// home must come without a trailing slash.
QString candidates(const QString& home)
{
    return home + "/.local/bin:" + home + "/.claude/local:/opt/homebrew/bin:/usr/local/bin:" + home + "/.bun/bin:" +
           home + "/.volta/bin:" + home + "/.npm-global/bin";
}

} // namespace

// The install folders go after the user's own PATH, so a program found there still wins. Empty
// components are dropped and duplicates stay. A folder already listed is not added again, but the
// comparison is by text, so one with a trailing slash counts as different.
TEST(ShellCommand, SearchPathAppendsTheInstallFolders)
{
    const QString me = QStringLiteral("/Users/me");
    struct Case {
        const char* name;
        // Unset brings in the four system folders before the install folders; set but empty brings
        // in the install folders alone.
        std::optional<QString> path;
        QString expected;
    };
    const Case cases[] = {
        {"the example", QStringLiteral("/usr/bin:/bin"),
         QStringLiteral("/usr/bin:/bin:/Users/me/.local/bin:/Users/me/.claude/local:/opt/homebrew/bin:/usr/local/bin:"
                        "/Users/me/.bun/bin:/Users/me/.volta/bin:/Users/me/.npm-global/bin")},
        {"absent", std::nullopt, "/usr/bin:/bin:/usr/sbin:/sbin:" + candidates(me)},
        {"empty", QString(), candidates(me)},
        {"empty components", QStringLiteral("::/usr/bin:"), "/usr/bin:" + candidates(me)},
        {"duplicates kept", QStringLiteral("/bin:/bin"), "/bin:/bin:" + candidates(me)},
        {"candidate present", QStringLiteral("/opt/homebrew/bin:/usr/bin"),
         QStringLiteral("/opt/homebrew/bin:/usr/bin:/Users/me/.local/bin:/Users/me/.claude/local:/usr/local/bin:"
                        "/Users/me/.bun/bin:/Users/me/.volta/bin:/Users/me/.npm-global/bin")},
        {"candidate with a slash is another text", QStringLiteral("/opt/homebrew/bin/"),
         "/opt/homebrew/bin/:" + candidates(me)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellCommand::searchPath(withPath(c.path), me), c.expected);
    }
    // A trailing slash on the home folder is removed first, so the result has no double slashes.
    EXPECT_EQ(ShellCommand::searchPath(withPath(QStringLiteral("/bin")), QStringLiteral("/Users/me/")),
              "/bin:" + candidates(me));
}

TEST(ShellCommand, PreparesTheLoginShellWithTheSearchPath)
{
    QProcessEnvironment e;
    e.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    e.insert(QStringLiteral("KEEP"), QStringLiteral("1"));
    ShellCommand::Options options;
    options.environment = e;
    options.home = QStringLiteral("/h");
    // After the -c script a shell takes the next argument as $0 and the one after it as $1. Here
    // "name" is $0, and "$1" is "a b", passed whole without being quoted into the script.
    const ShellCommand command(QStringLiteral("echo \"$1\""), {QStringLiteral("name"), QStringLiteral("a b")}, options);
    EXPECT_EQ(command.executable(), QStringLiteral("/bin/bash"));
    EXPECT_EQ(command.arguments(), (QStringList{"-ilc", "echo \"$1\"", "name", "a b"}));
    // The environment has no PATH, so the system folders come first, as in the "absent" case
    // above.
    EXPECT_EQ(command.environment().value(QStringLiteral("PATH")), "/usr/bin:/bin:/usr/sbin:/sbin:" + candidates("/h"));
    EXPECT_EQ(command.environment().value(QStringLiteral("KEEP")), QStringLiteral("1"));

    // A null string here means SHELL is not set at all and "" means it is set but empty; both fall
    // back to zsh.
    for (const QString& shell : {QString(), QStringLiteral("")}) {
        QProcessEnvironment unset;
        if (!shell.isNull()) unset.insert(QStringLiteral("SHELL"), shell);
        options.environment = unset;
        EXPECT_EQ(ShellCommand(QStringLiteral("true"), {}, options).executable(), QStringLiteral("/bin/zsh"));
    }
}

// A SHELL that was given is launched as it is, except that fish and nu are replaced by /bin/sh
// because they do not take POSIX scripts. When none was given, the order is zsh if it exists, then
// the account's shell if it exists, then /bin/sh.
TEST(ShellCommand, LaunchesAPosixShell)
{
    const QSet<QString> present = {"/bin/zsh", "/bin/bash", "/bin/sh", "/usr/bin/fish", "/usr/local/bin/nu",
                                   "/bin/dash"};
    const auto exists = [&](const QString& path) { return present.contains(path); };
    // A system without zsh. It has no ksh either, which makes the account shell /bin/ksh a missing
    // one.
    const QSet<QString> noZsh = {"/bin/bash", "/bin/sh", "/usr/bin/fish"};
    const auto existsNoZsh = [&](const QString& path) { return noZsh.contains(path); };
    using Launch = ShellCommand::Launch;
    struct Case {
        const char* name;
        QString executable;
        // Whether the executable came from SHELL. It decides what a missing /bin/zsh means: when
        // given it is launched anyway, otherwise the account's shell is tried.
        bool given;
        QString account;
        bool zsh;
        // The flags differ by the reason for using /bin/sh: -lc when it stands in for fish or nu,
        // -ilc when no other shell was found.
        Launch launch;
    };
    const Case cases[] = {
        {"SHELL bash", "/bin/bash", true, "", true, {"/bin/bash", "-ilc"}},
        {"SHELL dash", "/bin/dash", true, "", true, {"/bin/dash", "-ilc"}},
        {"unset, zsh there", "/bin/zsh", false, "/bin/bash", true, {"/bin/zsh", "-ilc"}},
        {"unset, no zsh: the account's shell", "/bin/zsh", false, "/bin/bash", false, {"/bin/bash", "-ilc"}},
        {"unset, no zsh, no account shell", "/bin/zsh", false, "", false, {"/bin/sh", "-ilc"}},
        {"unset, no zsh, account shell missing", "/bin/zsh", false, "/bin/ksh", false, {"/bin/sh", "-ilc"}},
        {"unset, no zsh, account shell fish", "/bin/zsh", false, "/usr/bin/fish", false, {"/bin/sh", "-lc"}},
        {"SHELL fish", "/usr/bin/fish", true, "", true, {"/bin/sh", "-lc"}},
        {"SHELL nu", "/usr/local/bin/nu", true, "", true, {"/bin/sh", "-lc"}},
        // An explicit but wrong SHELL is launched as it is, and fails.
        {"SHELL missing", "/nonexistent", true, "/bin/bash", true, {"/nonexistent", "-ilc"}},
        {"SHELL zsh missing", "/bin/zsh", true, "/bin/bash", false, {"/bin/zsh", "-ilc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two lambdas have different types, so both branches are converted to std::function to
        // give the conditional one type.
        const Launch launch = ShellCommand::launchFor(c.executable, c.given, c.account,
                                                      c.zsh ? std::function<bool(const QString&)>(exists)
                                                            : std::function<bool(const QString&)>(existsNoZsh));
        EXPECT_EQ(launch.program, c.launch.program);
        EXPECT_EQ(launch.flags, c.launch.flags);
    }
}

TEST(AgentConnector, AgentsHaveOneTable)
{
    EXPECT_EQ(AgentConnector::allAgents.size(), 2u);
    EXPECT_EQ(AgentConnector::allAgents[0], Agent::claude);
    EXPECT_EQ(AgentConnector::rawValue(Agent::claude), QStringLiteral("claude"));
    EXPECT_EQ(AgentConnector::rawValue(Agent::codex), QStringLiteral("codex"));
    EXPECT_EQ(AgentConnector::title(Agent::claude), QStringLiteral("Claude Code"));
    EXPECT_EQ(AgentConnector::title(Agent::codex), QStringLiteral("Codex"));
    EXPECT_EQ(AgentConnector::agentNamed(QStringLiteral("codex")), Agent::codex);
    // Names are matched exactly: "codex" is the raw value, while "Codex" is the title and finds no
    // agent.
    EXPECT_EQ(AgentConnector::agentNamed(QStringLiteral("Codex")), std::nullopt);
}

// These texts are pasted into a shell, so the endpoint is quoted, but only when it holds a
// character that needs it; a plain address stays readable.
TEST(AgentConnector, CommandTextsQuoteTheEndpointForAShell)
{
    const QUrl plain(QStringLiteral("https://q.example:8443/base/mcp"));
    EXPECT_EQ(AgentConnector::addCommand(plain, Agent::claude),
              QStringLiteral("claude mcp add --transport http --scope user quorvel https://q.example:8443/base/mcp"));
    EXPECT_EQ(AgentConnector::addCommand(plain, Agent::codex),
              QStringLiteral("codex mcp add quorvel --url https://q.example:8443/base/mcp"));
    EXPECT_EQ(AgentConnector::removeCommand(), QStringLiteral("claude mcp remove --scope user quorvel"));
    // Claude Code gets a second line that signs in. For Codex the text to copy is the add command
    // alone.
    EXPECT_EQ(AgentConnector::copyCommands(plain, Agent::claude),
              QStringLiteral("claude mcp add --transport http --scope user quorvel https://q.example:8443/base/mcp\n"
                             "claude mcp login quorvel"));
    EXPECT_EQ(AgentConnector::copyCommands(plain, Agent::codex), AgentConnector::addCommand(plain, Agent::codex));

    const QUrl odd = QUrl::fromEncoded("https://h/it's;a&b/mcp?x=1");
    // Inside single quotes a quote cannot be escaped, so it is written as close, escaped quote,
    // reopen: it's becomes 'it'\''s'. The semicolon, the ampersand and the question mark need no
    // more than the surrounding quotes.
    EXPECT_EQ(AgentConnector::addCommand(odd, Agent::codex),
              QStringLiteral("codex mcp add quorvel --url 'https://h/it'\\''s;a&b/mcp?x=1'"));

    // Letters outside ASCII pass unquoted, while a question mark is quoted because a shell would
    // expand it as a pattern. An empty text becomes '' so that it still counts as an argument.
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"abc-_./:@%+=,", "abc-_./:@%+=,"},
        {"zürich", "zürich"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$(x)", "'$(x)'"},
        {"a?b", "'a?b'"},
        {"", "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Both sides are decoded as UTF-8, without which the case with the umlaut would compare
        // the wrong characters.
        EXPECT_EQ(AgentConnector::shellQuoted(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

// These lists are arguments for a program and not text for a shell, so the address keeps its quote
// and semicolon with nothing added; quoting it here would make the quotes part of the address. The
// program's own name is not in the list.
TEST(AgentConnector, ToolsGetArgumentVectors)
{
    const QUrl url = QUrl::fromEncoded("https://h/a';b/mcp");
    EXPECT_EQ(AgentConnector::addArguments(url, Agent::claude),
              (QStringList{"mcp", "add", "--transport", "http", "--scope", "user", "quorvel", "https://h/a';b/mcp"}));
    EXPECT_EQ(AgentConnector::addArguments(url, Agent::codex),
              (QStringList{"mcp", "add", "quorvel", "--url", "https://h/a';b/mcp"}));
    EXPECT_EQ(AgentConnector::removeArguments(), (QStringList{"mcp", "remove", "--scope", "user", "quorvel"}));
    EXPECT_EQ(AgentConnector::signInArguments(), (QStringList{"mcp", "login", "quorvel"}));
}
