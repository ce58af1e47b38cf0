#include "Activity/ActivityRepository.h"
#include "Activity/AgentSession.h"
#include "Activity/AgentSessionUpload.h"
#include "Coding/DecodingError.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentSession;
using QuorvelKit::AgentSessionUpload;
using QuorvelKit::AgentSource;

namespace {

constexpr qint64 t0 = 1'700'000'000'000'000; // microseconds

Instant uploadAt(double secondsAfter) { return Instant::fromMicros(t0 + qint64(secondsAfter * 1e6)); }

AgentSession uploadSession(QString title = {}, std::vector<AgentEvent> events = {{uploadAt(0), true}})
{
    AgentSession s;
    s.id = QStringLiteral("claude:s1");
    s.source = AgentSource::claude;
    s.title = std::move(title);
    s.events = std::move(events);
    return s;
}

ActivityRepository uploadRepository()
{
    return ActivityRepository::make(QStringLiteral("origin:codehost/owner/repo"), QStringLiteral("repo"));
}

AgentSessionUpload buildUpload(const AgentSession& s, bool titles = true, bool ignored = false)
{
    return AgentSessionUpload::init(s, uploadRepository(), titles, ignored);
}

std::optional<QString> titleOf(QString title, bool titles = true, bool ignored = false)
{
    return buildUpload(uploadSession(std::move(title)), titles, ignored).title;
}

} // namespace

TEST(AgentSessionUpload, TitlesAreTrimmedClippedAndSharedOnlyWhenAsked)
{
    const QString letters250(250, u'a');
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");          // two UTF-16 units
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"); // four units, one character

    EXPECT_EQ(titleOf(QStringLiteral(" \n\t ")), std::nullopt);
    EXPECT_EQ(titleOf(letters250), QString(200, u'a'));
    EXPECT_EQ(titleOf(QString(199, u'a') + emoji), QString(199, u'a'));
    EXPECT_EQ(titleOf(QString(198, u'a') + flag), QString(198, u'a'));
    EXPECT_EQ(titleOf(QString(196, u'a') + flag), QString(196, u'a') + flag);
    EXPECT_EQ(titleOf(QStringLiteral("  Fix the login\n")), QStringLiteral("Fix the login"));
    EXPECT_EQ(titleOf(QStringLiteral("Fix"), false), std::nullopt);
    EXPECT_EQ(titleOf(QStringLiteral("Fix"), true, true), std::nullopt);
}

// A title is often a prompt's first line, and a prompt may hold a pasted
// secret: what looks like one never leaves in the title, and ordinary words,
// file names, versions and numbers stay as written.
TEST(AgentSessionUpload, TitlesGoWithSecretsMasked)
{
    const QString hidden = AgentSessionUpload::maskedText;
    const struct {
        const char* name;
        QString title;
        QString sent;
    } cases[] = {
        // Kept.
        {"words", QStringLiteral("Fix the login form"), QStringLiteral("Fix the login form")},
        {"a file and a version", QStringLiteral("Bump UserProfile2Settings.tsx to v2.14.3"),
         QStringLiteral("Bump UserProfile2Settings.tsx to v2.14.3")},
        {"a long word", QStringLiteral("internationalization_helpers everywhere"),
         QStringLiteral("internationalization_helpers everywhere")},
        {"an issue number and a short hash", QStringLiteral("Fix #12345 after 1a2b3c4d"),
         QStringLiteral("Fix #12345 after 1a2b3c4d")},
        {"a key named without a value", QStringLiteral("Rotate the API key"), QStringLiteral("Rotate the API key")},
        // Masked.
        {"a token of mixed case and digits", QStringLiteral("use ghp_R2d2C3poXwingY4ndTieF1ghter9000 here"),
         QStringLiteral("use ") + hidden + QStringLiteral(" here")},
        {"an assignment", QStringLiteral("run with OPENAI_API_KEY=abc123 please"),
         QStringLiteral("run with OPENAI_API_KEY=") + hidden + QStringLiteral(" please")},
        {"a quoted password", QStringLiteral("password: \"hunter two\" works"),
         QStringLiteral("password: ") + hidden + QStringLiteral(" works")},
        {"a secret with a colon", QStringLiteral("client_secret:s3cr3t"), QStringLiteral("client_secret:") + hidden},
        {"a long hex run", QStringLiteral("key 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"),
         QStringLiteral("key ") + hidden},
        {"a long lower-case run with digits", QStringLiteral("npm_abcdefghij0123456789abcdefghij0123456789"),
         hidden},
        {"base64 with padding", QStringLiteral("auth dG9rZW4tMTIzNDU2Nzg5MA3x== ok"),
         QStringLiteral("auth ") + hidden + QStringLiteral(" ok")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentSessionUpload::maskingSecrets(c.title), c.sent);
        EXPECT_EQ(titleOf(c.title), c.sent);
    }
    // Masked before clipping: a secret at the end is not cut into a shorter one that passes.
    const QString longTitle = QString(190, u'a') + QStringLiteral(" ghp_R2d2C3poXwingY4ndTieF1ghter9000");
    EXPECT_EQ(titleOf(longTitle), QString(190, u'a') + u' ' + hidden);
}

// A prompt's first line may name files and folders by their paths (the home
// folder's among them): no folder path leaves in the title, a file keeps its
// name, and words that only hold a slash stay as written.
TEST(AgentSessionUpload, TitlesGoWithoutFolderPaths)
{
    const QString hidden = AgentSessionUpload::maskedText;
    const struct {
        const char* name;
        QString title;
        QString sent;
    } cases[] = {
        // Paths.
        {"a file in the home folder", QStringLiteral("Review /Users/ann/src/app/docs/multitenancy.md first"),
         QStringLiteral("Review multitenancy.md first")},
        {"a folder", QStringLiteral("Clean /home/ann/build/ now"), QStringLiteral("Clean ") + hidden + QStringLiteral(" now")},
        {"a folder without the last slash", QStringLiteral("cd /home/ann"), QStringLiteral("cd ") + hidden},
        {"the home folder's short form", QStringLiteral("Read ~/notes/todo.txt and ~ann/x"),
         QStringLiteral("Read todo.txt and ") + hidden},
        {"relative to here", QStringLiteral("Run ./scripts/run and ../other"),
         QStringLiteral("Run ") + hidden + QStringLiteral(" and ") + hidden},
        {"inside the repository", QStringLiteral("Bump src/components/UserProfile2Settings.tsx to v2.14.3"),
         QStringLiteral("Bump UserProfile2Settings.tsx to v2.14.3")},
        {"a file in a folder", QStringLiteral("Update docs/plan.md"), QStringLiteral("Update plan.md")},
        {"a file address", QStringLiteral("Open file:///Users/ann/a%20b.pdf"), QStringLiteral("Open a%20b.pdf")},
        {"a drive", QStringLiteral("Fix C:\\Users\\ann\\app\\main.cs"), QStringLiteral("Fix main.cs")},
        {"a drive with slashes", QStringLiteral("Fix D:/work/app"), QStringLiteral("Fix ") + hidden},
        {"a share", QStringLiteral("Copy \\\\server\\share\\q.xlsx"), QStringLiteral("Copy q.xlsx")},
        {"quoted, bracketed, at a sentence's end",
         QStringLiteral("See \"/Users/ann/a.txt\", (/Users/ann/b.txt) and `/Users/ann/c.txt`."),
         QStringLiteral("See \"a.txt\", (b.txt) and `c.txt`.")},
        {"with a line number", QStringLiteral("Crash at /Users/ann/app/main.cpp:42"), QStringLiteral("Crash at main.cpp:42")},
        {"a name with right-to-left marks", QStringLiteral("Open /Users/\u202Eann/x.md"), QStringLiteral("Open x.md")},
        {"only slashes between", QStringLiteral("a/b/c"), hidden},
        // Not paths.
        {"words with one slash", QStringLiteral("Search and/or filter by TCP/IP in km/h"),
         QStringLiteral("Search and/or filter by TCP/IP in km/h")},
        {"a branch", QStringLiteral("Merge feature/login"), QStringLiteral("Merge feature/login")},
        {"a fraction and a date", QStringLiteral("Half 1/2 on 12/28"), QStringLiteral("Half 1/2 on 12/28")},
        {"a web address", QStringLiteral("Fix https://example.com/acme/web/issues/12"),
         QStringLiteral("Fix https://example.com/acme/web/issues/12")},
        {"a slash command", QStringLiteral("/review the change"), QStringLiteral("/review the change")},
        {"a comment", QStringLiteral("// TODO later"), QStringLiteral("// TODO later")},
        {"escapes", QStringLiteral("Split on \\r\\n"), QStringLiteral("Split on \\r\\n")},
        {"a file alone", QStringLiteral("Fix main.cpp"), QStringLiteral("Fix main.cpp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentSessionUpload::maskingPaths(c.title), c.sent);
        EXPECT_EQ(titleOf(c.title), c.sent);
    }
}

TEST(AgentSessionUpload, RepositoryNameIsClipped)
{
    const auto upload = AgentSessionUpload::init(
        uploadSession(), ActivityRepository::make(QStringLiteral("origin:h/o/r"), QString(230, u'r')), false, false);
    ASSERT_TRUE(upload.repository);
    EXPECT_EQ(upload.repository->identity, QStringLiteral("origin:h/o/r"));
    EXPECT_EQ(upload.repository->name, QString(200, u'r'));
}

TEST(AgentSessionUpload, BranchesAreFilteredSortedAndCapped)
{
    AgentSession s = uploadSession();
    s.branches = {QStringLiteral("main"), QString(), QString(256, u'b'), QString(255, u'c')};
    EXPECT_EQ(buildUpload(s).branches, (std::vector<QString>{QString(255, u'c'), QStringLiteral("main")}));

    AgentSession many = uploadSession();
    std::vector<QString> expected;
    for (int i = 59; i >= 0; --i) many.branches.insert(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 50; ++i) expected.push_back(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(buildUpload(many).branches, expected);

    // Code-point order, not UTF-16 order: U+FF21 before U+1D400.
    AgentSession wide = uploadSession();
    const QString fullwidthA = QString(QChar(0xFF21));
    const QString mathA = QString::fromUcs4(U"\U0001D400");
    wide.branches = {mathA, fullwidthA};
    EXPECT_EQ(buildUpload(wide).branches, (std::vector<QString>{fullwidthA, mathA}));
}

TEST(AgentSessionUpload, RunsSplitAfterQuietSpellsLongerThan180Seconds)
{
    struct Case {
        const char* name;
        std::vector<double> seconds;
        std::vector<std::pair<double, double>> runs;
    };
    const std::vector<Case> cases{
        {"gap over 180 s", {0, 100, 400}, {{0, 100}, {400, 400}}},
        {"gap of exactly 180 s", {0, 180}, {{0, 180}}},
        {"one event", {5}, {{5, 5}}},
        {"held out of order", {400, 0, 100}, {{0, 100}, {400, 400}}},
    };
    for (const Case& c : cases) {
        std::vector<AgentEvent> events;
        for (double s : c.seconds) events.push_back({uploadAt(s), false});
        std::vector<AgentSessionUpload::Run> expected;
        for (auto [a, b] : c.runs)
            expected.push_back({.start = t0 / 1000 + qint64(a * 1000), .end = t0 / 1000 + qint64(b * 1000)});
        EXPECT_EQ(buildUpload(uploadSession({}, events)).runs, expected) << c.name;
    }
}

TEST(AgentSessionUpload, MillisecondsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(AgentSessionUpload::millisecondsOf(1500), 2);
    EXPECT_EQ(AgentSessionUpload::millisecondsOf(-1500), -2);
    EXPECT_EQ(AgentSessionUpload::millisecondsOf(1499), 1);
    EXPECT_EQ(AgentSessionUpload::millisecondsOf(-1499), -1);
    EXPECT_EQ(AgentSessionUpload::millisecondsOf(0), 0);
}

TEST(AgentSessionUpload, SessionsWithoutEventsOrIdentity)
{
    const auto empty = buildUpload(uploadSession({}, {}));
    EXPECT_TRUE(empty.touches.empty());
    EXPECT_TRUE(empty.runs.empty());

    AgentSession s = uploadSession(QStringLiteral("Title"));
    s.parentID = QStringLiteral("claude:parent");
    s.branches = {QStringLiteral("main")};
    const auto noIdentity = AgentSessionUpload::init(
        s, ActivityRepository(QStringLiteral("/tmp/work"), QStringLiteral("work"), std::nullopt, false), true, false);
    EXPECT_EQ(noIdentity.repository, std::nullopt);
    EXPECT_EQ(noIdentity.parentSessionID, QStringLiteral("claude:parent"));
    EXPECT_EQ(noIdentity.title, QStringLiteral("Title"));
    EXPECT_EQ(noIdentity.branches, std::vector<QString>{QStringLiteral("main")});
}

TEST(AgentSessionUpload, IgnoredRepositoriesKeepOnlyTheTopLevelTouches)
{
    AgentSession top = uploadSession(QStringLiteral("Secret"), {{uploadAt(0), true}, {uploadAt(10), false}, {uploadAt(20), true}});
    top.branches = {QStringLiteral("main")};
    const AgentSessionUpload expected{.source = AgentSource::claude,
                                      .sessionID = QStringLiteral("claude:s1"),
                                      .touches = {t0 / 1000, t0 / 1000 + 20'000},
                                      .parserVersion = 2};
    EXPECT_EQ(buildUpload(top, true, true), expected);

    AgentSession sub = top;
    sub.parentID = QStringLiteral("claude:parent");
    const auto subUpload = buildUpload(sub, true, true);
    EXPECT_TRUE(subUpload.touches.empty());
    EXPECT_TRUE(subUpload.runs.empty());
    EXPECT_EQ(subUpload.parentSessionID, std::nullopt);
}

TEST(AgentSessionUpload, DigestIsPinnedToItsBytes)
{
    AgentSessionUpload value{
        .source = AgentSource::claude,
        .sessionID = QStringLiteral("claude:s1"),
        .repository = AgentSessionUpload::Repository{.identity = QStringLiteral("origin:codehost/owner/repo"),
                                                     .name = QStringLiteral("repo")},
        .branches = {QStringLiteral("feature/login"), QStringLiteral("main")},
        .touches = {1700000000000},
        .runs = {{.start = 1700000000000, .end = 1700000100000}},
        .parserVersion = 2,
    };
    EXPECT_EQ(value.json(),
              QByteArray(R"({"branches":["feature\/login","main"],"parserVersion":2,"repository":{"identity":)"
                         R"("origin:codehost\/owner\/repo","name":"repo"},"runs":[{"end":1700000100000,"start":)"
                         R"(1700000000000}],"sessionID":"claude:s1","source":"claude","touches":[1700000000000]})"));
    EXPECT_EQ(value.digest(), QStringLiteral("36acdd77312ba03df917681a"));

    AgentSessionUpload control = value;
    control.title = QStringLiteral("a\x1f" "b\nc");
    EXPECT_TRUE(control.json().contains(R"("title":"a\u001fb\nc")")) << control.json().toStdString();
    EXPECT_EQ(control.digest(), QString::fromLatin1(QCryptographicHash::hash(control.json(), QCryptographicHash::Sha256)
                                                        .first(12)
                                                        .toHex()));

    AgentSessionUpload accented = value;
    accented.repository->name = QString::fromUtf8("d\xC3\xA9p\xC3\xB4t");
    EXPECT_TRUE(accented.json().contains("\"name\":\"d\xC3\xA9p\xC3\xB4t\"")) << accented.json().toStdString();
}

TEST(AgentSessionUpload, DigestFollowsTheValue)
{
    const auto a = buildUpload(uploadSession({}, {{uploadAt(0), true}, {uploadAt(100), false}, {uploadAt(50), true}}));
    const auto b = buildUpload(uploadSession({}, {{uploadAt(50), true}, {uploadAt(0), true}, {uploadAt(100), false}}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.digest(), b.digest());
    EXPECT_EQ(a.digest().size(), 24);

    AgentSessionUpload more = a;
    more.touches.push_back(more.touches.back() + 1);
    EXPECT_NE(more.digest(), a.digest());
}

TEST(AgentSessionUpload, JsonFormReadsBackAndRequiresItsKeys)
{
    AgentSession s = uploadSession(QStringLiteral("T"), {{uploadAt(0), true}});
    s.parentID = QStringLiteral("claude:p");
    const auto value = buildUpload(s);
    EXPECT_EQ(AgentSessionUpload::fromJson(value.json()), value);
    EXPECT_THROW(AgentSessionUpload::fromJson(R"({"sessionID":"x","source":"claude"})"), QuorvelAPI::DecodingError);
    EXPECT_THROW(AgentSessionUpload::fromJson(
                     R"({"branches":[],"parserVersion":2,"runs":[{"start":1}],"sessionID":"x","source":"claude","touches":[]})"),
                 QuorvelAPI::DecodingError);
}
