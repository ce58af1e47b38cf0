// The pure parts of the facade's wrapper groups: file names, request bodies
// and the conversions between core values and REST records.
#include "Activity/AgentSessionUpload.h"
#include "Activity/AgentSource.h"
#include "Activity/BranchRule.h"
#include "Coding/Record.h"
#include "Connection/IntegerRangeError.h"
#include "Connection/PreferenceChanges.h"
#include "Connection/ProjectFields.h"
#include "Connection/QuorvelClient.h"
#include "Records/AgentSessionUpload.h"
#include "Records/PreferencesResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/RepositoryLinkRequest.h"
#include "Records/RepositoryLinkResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace FacadeRequestsTests {

using namespace QuorvelKit;
using QuorvelAPI::Instant;

namespace {

// Works for any record the encoder accepts. The result is compared as a JSON object, so the order
// in which keys were written doesn't matter, but an extra or missing key does.
template <typename R>
QJsonObject encodedBody(const R& record)
{
    return QJsonDocument::fromJson(QuorvelAPI::json::encodeBody(record)).object();
}

// QJsonObject returns its keys sorted, so the expected lists must be in alphabetical order.
QStringList keysOf(const QJsonObject& o) { return o.keys(); }

// 2147483648, one more than a qint32 can hold; its negative is exactly the lowest value that still
// fits. The shift is done in 64 bits because the result doesn't fit in a 32-bit int.
constexpr qint64 beyond32 = qint64(1) << 31;

} // namespace

// ---- Data download file names ----

TEST(ExportFileName, FromContentDisposition)
{
    // Only the part after the last slash or backslash is kept, so ../x/y.json gives y.json and no
    // folder from the header gets through. Spaces and tabs around the name are trimmed after that:
    // "a/ " leaves a single space, then nothing, and so no name. A name of dots alone is refused
    // as well. The filename* form isn't read, but a plain filename next to it is.
    const struct {
        const char* header;
        std::optional<QString> name;
    } cases[] = {
        {R"(attachment; filename="my data.json")", QStringLiteral("my data.json")},
        {"attachment; filename=data.json", QStringLiteral("data.json")},
        {R"(attachment; filename="../x/y.json")", QStringLiteral("y.json")},
        {R"(attachment; filename="a\b\c.json")", QStringLiteral("c.json")},
        {R"(attachment; filename="  d.json ")", QStringLiteral("d.json")},
        {"attachment; filename=\"\td.json\t\"", QStringLiteral("d.json")},
        {R"(attachment; filename="...")", std::nullopt},
        {R"(attachment; filename="")", std::nullopt},
        {R"(attachment; filename="/")", std::nullopt},
        {R"(attachment; filename="a/ ")", std::nullopt},
        {"attachment; filename*=UTF-8''x.json", std::nullopt},
        {R"(attachment; FileName="x.json")", std::nullopt},
        {R"(attachment; filename*=UTF-8''x.json; filename="y.json")", QStringLiteral("y.json")},
        {"attachment; filename=\"x\ny.json\"", QStringLiteral("x\ny.json")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(QuorvelClient::exportFileName(QByteArray(c.header)), c.name);
    }
    // A response without the header gives no name, just like an unusable one.
    EXPECT_EQ(QuorvelClient::exportFileName(std::nullopt), std::nullopt);
}

TEST(ExportFileName, DefaultNameTakesTheUTCDay)
{
    // 23:30 on 6 March 2025 in UTC-5 is already 7 March in UTC.
    const char* previous = std::getenv("TZ");
    // Copied into a string before setenv, because the pointer from getenv may no longer be valid
    // once the environment changes.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    // In POSIX notation EST5 means five hours behind UTC, with no daylight saving time. A name
    // built from the local day would therefore end in 03-06.
    setenv("TZ", "EST5", 1);
    tzset();
    const Instant at = Instant::fromMillis(1'741'321'800'000); // 2025-03-07T04:30:00Z
    const QString name = QuorvelClient::defaultExportFileName(at);
    // The name is already computed, so the zone is put back before the check. The environment
    // belongs to the whole process, and later tests would otherwise run in the wrong zone; a
    // variable that wasn't set before is removed, not left empty.
    if (saved) setenv("TZ", saved->c_str(), 1);
    else unsetenv("TZ");
    // Makes the C library read the restored zone; changing the variable alone may not be enough.
    tzset();
    EXPECT_EQ(name, QStringLiteral("quorvel-data-2025-03-07.json"));
}

// ---- Account ----

TEST(PreferenceChangesRequest, AlwaysAllEightKeys)
{
    // The three flags are false here to show that false is still written, and not left out like an
    // unset field.
    const PreferenceChanges changes{.weekStart = 1,
                                    .dateFormat = QStringLiteral("dd.MM.yyyy"),
                                    .timeFormat = QStringLiteral("24h"),
                                    .durationFormat = QStringLiteral("hms"),
                                    .pomodoroEnabled = false,
                                    .pomodoroMinutes = 25,
                                    .pomodoroBreakMinutes = 5,
                                    .pomodoroAutoStop = false};
    EXPECT_EQ(encodedBody(changes.request()),
              (QJsonObject{{"weekStart", 1},
                           {"dateFormat", "dd.MM.yyyy"},
                           {"timeFormat", "24h"},
                           {"durationFormat", "hms"},
                           {"pomodoroEnabled", false},
                           {"pomodoroMinutes", 25},
                           {"pomodoroBreakMinutes", 5},
                           {"pomodoroAutoStop", false}}));

    // Minutes and flags differ from those in changes, so the checks below can only pass with
    // values read from the response. The weekStart of -1 must come through unaltered.
    QuorvelAPI::PreferencesResponse response{.weekStart = -1,
                                             .dateFormat = changes.dateFormat,
                                             .timeFormat = changes.timeFormat,
                                             .durationFormat = changes.durationFormat,
                                             .pomodoroEnabled = true,
                                             .pomodoroMinutes = 50,
                                             .pomodoroBreakMinutes = 10,
                                             .pomodoroAutoStop = true};
    const PreferenceChanges read = PreferenceChanges::fromPreferences(response);
    EXPECT_EQ(read.weekStart, -1);
    EXPECT_EQ(read.pomodoroMinutes, 50);
    EXPECT_TRUE(read.pomodoroAutoStop);
}

TEST(PreferenceChangesRequest, AnIntegerBeyond32BitsNamesItsField)
{
    // Member pointers let one loop put a bad value into each integer field in turn. The values lie
    // just outside the range on either side: 2147483648 and -2147483649.
    const struct {
        qint64 PreferenceChanges::*member;
        qint64 value;
        const char* field;
    } cases[] = {
        {&PreferenceChanges::weekStart, beyond32, "weekStart"},
        {&PreferenceChanges::pomodoroMinutes, -beyond32 - 1, "pomodoroMinutes"},
        {&PreferenceChanges::pomodoroBreakMinutes, beyond32, "pomodoroBreakMinutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new object for each case, so only the field under test is out of range and the name in
        // the error is unambiguous.
        PreferenceChanges changes;
        changes.*c.member = c.value;
        try {
            (void)changes.request();
            ADD_FAILURE() << "accepted";
        } catch (const IntegerRangeError& e) {
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
            // The error carries the full 64-bit value, not one cut down to 32 bits.
            EXPECT_EQ(e.value(), c.value);
        }
    }
    // Both ends of the range are still accepted: 2147483647 for the minutes and -2147483648 for
    // the week start. The limits are inclusive, so request() must not throw here.
    PreferenceChanges edge;
    edge.pomodoroMinutes = beyond32 - 1;
    edge.weekStart = -beyond32;
    EXPECT_EQ(edge.request().pomodoroMinutes, std::numeric_limits<qint32>::max());
}

// ---- Agent activity ----

TEST(UploadRecord, FieldByField)
{
    // These texts go into the body, so renaming an enum value must not change them.
    const struct {
        AgentSource source;
        const char* text;
    } sources[] = {{AgentSource::claude, "claude"}, {AgentSource::codex, "codex"}, {AgentSource::copilot, "copilot"}};
    for (const auto& s : sources) {
        SCOPED_TRACE(s.text);
        // Branches, touches and runs are deliberately out of order; the upload must keep the given
        // order and not sort them.
        const AgentSessionUpload upload{.source = s.source,
                                        .sessionID = QStringLiteral("s1"),
                                        .parentSessionID = QStringLiteral("p1"),
                                        .repository = AgentSessionUpload::Repository{QStringLiteral("ab12"),
                                                                                     QStringLiteral("quorvel")},
                                        .title = QStringLiteral("Fix it"),
                                        .branches = {QStringLiteral("b"), QStringLiteral("a")},
                                        .touches = {30, 10},
                                        .runs = {{.start = 5, .end = 9}, {.start = 1, .end = 2}},
                                        .parserVersion = 2};
        // The record spells its keys sessionId and parentSessionId, unlike the members, which end
        // in ID.
        EXPECT_EQ(encodedBody(QuorvelClient::uploadRecord(upload)),
                  (QJsonObject{{"source", s.text},
                               {"sessionId", "s1"},
                               {"parentSessionId", "p1"},
                               {"repository", QJsonObject{{"identity", "ab12"}, {"name", "quorvel"}}},
                               {"title", "Fix it"},
                               {"branches", QJsonArray{"b", "a"}},
                               {"touches", QJsonArray{30, 10}},
                               {"runs", QJsonArray{QJsonObject{{"start", 5}, {"end", 9}},
                                                   QJsonObject{{"start", 1}, {"end", 2}}}},
                               {"parserVersion", 2}}));
    }
}

TEST(UploadRecord, AbsentFieldsStayAbsentAndParserVersionIsChecked)
{
    // The three lists are written even when empty, while title, parentSessionId and repository
    // drop out when unset.
    AgentSessionUpload upload{.source = AgentSource::codex, .sessionID = QStringLiteral("s2"), .parserVersion = 2};
    EXPECT_EQ(keysOf(encodedBody(QuorvelClient::uploadRecord(upload))),
              (QStringList{"branches", "parserVersion", "runs", "sessionId", "source", "touches"}));

    // Only the version changes, so the upload that was just accepted now fails because of this
    // field. The check happens when the record is built, before any encoding.
    upload.parserVersion = beyond32;
    try {
        (void)QuorvelClient::uploadRecord(upload);
        ADD_FAILURE() << "accepted";
    } catch (const IntegerRangeError& e) {
        EXPECT_EQ(e.field(), QStringLiteral("parserVersion"));
    }
}

TEST(RepositoryLinkRequest, NoProjectOnlyWhenSetAndRulesAbsentOrListed)
{
    const BranchRule rule{.pattern = QStringLiteral("feature/*"), .projectId = QStringLiteral("p1"), .taskId = std::nullopt};
    // Absent rules and an empty list are different requests: the first leaves out branchRules, the
    // second sends an empty array. The noProject flag is written only when true. In the last case
    // the rule has no task, so its object has no taskId key.
    const struct {
        const char* name;
        bool noProject;
        std::optional<std::vector<BranchRule>> rules;
        QJsonObject expected;
    } cases[] = {
        {"plain", false, std::nullopt, {{"repository", QJsonObject{{"identity", "h"}, {"name", "n"}}}}},
        {"noProject", true, std::nullopt, {{"repository", QJsonObject{{"identity", "h"}, {"name", "n"}}}, {"noProject", true}}},
        {"emptyRules", false, std::vector<BranchRule>{},
         {{"repository", QJsonObject{{"identity", "h"}, {"name", "n"}}}, {"branchRules", QJsonArray{}}}},
        {"oneRule", false, std::vector<BranchRule>{rule},
         {{"repository", QJsonObject{{"identity", "h"}, {"name", "n"}}},
          {"branchRules", QJsonArray{QJsonObject{{"pattern", "feature/*"}, {"projectId", "p1"}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodedBody(QuorvelClient::repositoryLinkRequest(QStringLiteral("h"), QStringLiteral("n"), std::nullopt,
                                                               c.noProject, c.rules)),
                  c.expected);
    }
    // The table passes no project at all, so this call covers the project argument.
    const auto withProject = QuorvelClient::repositoryLinkRequest(QStringLiteral("h"), QStringLiteral("n"),
                                                                  QStringLiteral("p9"), false, std::nullopt);
    EXPECT_EQ(withProject.projectId, QStringLiteral("p9"));
}

TEST(BranchRuleConversion, RulesOfALinkInOrder)
{
    // One rule has a task and one has none, so both forms of the optional are converted.
    QuorvelAPI::RepositoryLinkResponse link;
    link.branchRules = {{.pattern = QStringLiteral("a*"), .projectId = QStringLiteral("p1"), .taskId = QStringLiteral("t1")},
                        {.pattern = QStringLiteral("b*"), .projectId = QStringLiteral("p2"), .taskId = std::nullopt}};
    EXPECT_EQ(rules(link), (std::vector<BranchRule>{{QStringLiteral("a*"), QStringLiteral("p1"), QStringLiteral("t1")},
                                                     {QStringLiteral("b*"), QStringLiteral("p2"), std::nullopt}}));
    // An empty task text is not the same as no task, although a null QString is easily mistaken
    // for an absent value. Equality has to look at whether the optional is set.
    EXPECT_NE((BranchRule{QStringLiteral("a"), QStringLiteral("p"), QString()}),
              (BranchRule{QStringLiteral("a"), QStringLiteral("p"), std::nullopt}));
}

// ---- Catalog ----

TEST(ProjectFieldsRequest, TrimsTheNameAndNeverSendsBillingFields)
{
    // The line end after the name is trimmed along with the spaces. Both flags are false and still
    // sent, while the three unset optionals leave no key.
    const ProjectFields fields{.name = QStringLiteral("  Site \n"),
                               .clientId = std::nullopt,
                               .color = QStringLiteral("#0B83D9"),
                               .isPrivate = false,
                               .isBillable = false,
                               .estimateSeconds = std::nullopt,
                               .hourlyRate = std::nullopt};
    EXPECT_EQ(encodedBody(fields.request()),
              (QJsonObject{{"name", "Site"}, {"color", "#0B83D9"}, {"isPrivate", false}, {"isBillable", false}}));

    ProjectFields full = fields;
    full.clientId = QStringLiteral("c1");
    full.estimateSeconds = 3600;
    full.hourlyRate = 80.5;
    // With every field set, exactly these seven keys appear. isBillable and hourlyRate are among
    // them; separateBilledTime and billingMode, which a project response can carry, are not.
    EXPECT_EQ(keysOf(encodedBody(full.request())),
              (QStringList{"clientId", "color", "estimateSeconds", "hourlyRate", "isBillable", "isPrivate", "name"}));
}

TEST(ProjectFieldsRequest, FromAProjectAndEquality)
{
    // The project has no client, estimate or rate, and these must stay unset instead of turning
    // into empty text or zero. It also carries separateBilledTime and billingMode, which must not
    // show up in the request built from it below.
    const auto project = QuorvelAPI::json::decodeBody<QuorvelAPI::ProjectResponse>(
        R"({"id":"p1","name":"Site","color":"#111111","isPrivate":true,"isBillable":true,"separateBilledTime":true,)"
        R"("trackedSeconds":5,"tasks":[],"canManage":true,"billingMode":"asTracked"})");
    const ProjectFields fields = ProjectFields::fromProject(project);
    EXPECT_EQ(fields.name, QStringLiteral("Site"));
    EXPECT_FALSE(fields.clientId);
    EXPECT_FALSE(fields.estimateSeconds);
    EXPECT_FALSE(fields.hourlyRate);
    EXPECT_TRUE(fields.isPrivate);
    EXPECT_EQ(keysOf(encodedBody(fields.request())), (QStringList{"color", "isBillable", "isPrivate", "name"}));

    // The doubles 0.0 and -0.0 compare equal, yet their bits differ, so a hash over the raw bits
    // would tell them apart. Values that are equal must hash alike, or lookups in a hash table go
    // wrong.
    ProjectFields zero = fields;
    ProjectFields negativeZero = fields;
    zero.hourlyRate = 0.0;
    negativeZero.hourlyRate = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    // A rate of zero is a real value and differs from having no rate.
    EXPECT_NE(zero, fields);
}

} // namespace FacadeRequestsTests
