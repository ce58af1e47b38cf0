/*
 * Checks the JSON form of the signed-in user's records, such as the user record, preferences,
 * agent settings and sessions, and the values derived from them when fields are absent. Small
 * builder functions give complete bodies, which a table of rows edits to provoke one outcome at a
 * time through RecordCaseTest. The remaining tests decode bodies and ask the records questions:
 * which workspace is current, which settings apply without stored ones, whether a date format
 * starts with the month, and when two settings are equal. The builders, the key list and the
 * expected preferences describe the same data and have to change together.
 */
#include "Records/AgentAccessResponse.h"
#include "Records/AgentActivitySettingsRequest.h"
#include "Records/AgentActivitySettingsResponse.h"
#include "Records/ChangePasswordRequest.h"
#include "Records/DefaultWorkspaceRequest.h"
#include "Records/DeleteAccountRequest.h"
#include "Records/FirstStepsRequest.h"
#include "Records/MeResponse.h"
#include "Records/OrganizationSummary.h"
#include "Records/PreferencesRequest.h"
#include "Records/PreferencesResponse.h"
#include "Records/ProfileRequest.h"
#include "Records/PushDeviceRequest.h"
#include "Records/SessionResponse.h"

#include "support/RecordCases.h"

#include "JsonEdits.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// The baseline for every preferences row and for the nested part of me(). Its values have to agree
// with preferencesWithWeekStart(1), because the decoding rows edit this object and compare the
// result with that record.
QJsonObject preferences()
{
    return QJsonObject{{"weekStart", 1},         {"dateFormat", "dd.MM.yyyy"}, {"timeFormat", "24h"},
                       {"durationFormat", "hms"}, {"pomodoroEnabled", false},   {"pomodoroMinutes", 25},
                       {"pomodoroBreakMinutes", 5}, {"pomodoroAutoStop", false}};
}

// The role defaults to "member", and "admin" is used as a valid alternative. "owner" is valid for
// an organization, as in me(), but not for a workspace: MeWorkspaceRoleOwner expects dataCorrupted
// at workspaces[1].role.
QJsonObject workspaceJson(const QString& id, const QString& role = "member")
{
    return QJsonObject{{"id", id}, {"organizationId", "org-1"}, {"name", "Workspace " + id}, {"role", role}};
}

// A user record without any of its optional fields.
QJsonObject me()
{
    // These eight keys are the ones listed in meKeys. A required field added to the record needs
    // an entry in both places, or the rows that write a user back will disagree with the list.
    return QJsonObject{{"id", "user-1"},
                       {"email", "ada@example.com"},
                       {"emailConfirmed", true},
                       {"fullName", "Ada"},
                       {"timeZone", "Europe/Berlin"},
                       {"preferences", preferences()},
                       {"organizations", QJsonArray{QJsonObject{{"id", "org-1"}, {"name", "Acme"}, {"role", "owner"}}}},
                       {"workspaces", QJsonArray{workspaceJson("ws-1"), workspaceJson("ws-2", "admin")}}};
}

// A session without device or agent details, so it can serve as the minimal case. The list row
// adds an intact agent to the first copy and one lacking canWrite to the second, which has to fail
// at [1].agent.canWrite.
QJsonObject sessionJson()
{
    return QJsonObject{{"id", "s-1"},
                       {"signedInAt", "2024-03-01T08:00:00Z"},
                       {"lastActiveAt", "2024-03-05T09:30:00Z"},
                       {"isCurrent", true}};
}

// A complete agent entry, used on its own and inside a session. Replacing canWrite with the text
// "true" has to fail with typeMismatch: texts aren't converted to booleans.
const QJsonObject agent{{"workspaceId", "ws-1"}, {"workspaceName", "Acme"}, {"canWrite", true}};

// What a user record writes when its optional fields are absent or null. Rows that set firstSteps
// or hasPassword to false append those names, since false counts as a value and is written.
const QStringList meKeys{"id",          "email",         "emailConfirmed", "fullName", "timeZone",
                         "preferences", "organizations", "workspaces"};

// The record that preferences() decodes to, apart from weekStart. The two pomodoro flags aren't
// set here and keep the record's defaults, which are compared with the false values in the body.
// The parameter is 32 bits wide like the accepted range: 7 and -1 decode, while 2147483648, one
// above the largest qint32, is refused as dataCorrupted.
PreferencesResponse preferencesWithWeekStart(qint32 weekStart)
{
    return PreferencesResponse{.weekStart = weekStart,
                               .dateFormat = "dd.MM.yyyy",
                               .timeFormat = "24h",
                               .durationFormat = "hms",
                               .pomodoroMinutes = 25,
                               .pomodoroBreakMinutes = 5};
}

// Turns the object into body text and decodes that, so the tests below get their records from JSON
// rather than from hand-filled fields.
MeResponse decodedMe(const QJsonObject& object) { return json::decodeBody<MeResponse>(text(object)); }

} // namespace

// Rows that break a nested record expect the full path from the outermost value, such as
// preferences.pomodoroAutoStop. The error kinds separate similar inputs: a missing workspaces key
// is keyNotFound, a null timeZone is valueNotFound because the field is required, and the role
// "Owner" is dataCorrupted because it is a text but not a known role, case included. An optional
// field set to null, by contrast, decodes as absent and isn't written back. Empty lists and empty
// texts are values and are written.
INSTANTIATE_TEST_SUITE_P(
    AccountUserRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<MeResponse>("MeResponse"),
        fixture<OrganizationSummary>("OrganizationSummary"),
        fixture<PreferencesResponse>("PreferencesResponse"),
        fixture<PreferencesRequest>("PreferencesRequest"),
        fixture<ProfileRequest>("ProfileRequest"),
        fixture<AgentActivitySettingsRequest>("AgentActivitySettingsRequest"),
        fixture<AgentActivitySettingsResponse>("AgentActivitySettingsResponse"),
        fixture<AgentAccessResponse>("AgentAccessResponse"),
        fixture<SessionResponse>("SessionResponse"),
        fixture<PushDeviceRequest>("PushDeviceRequest"),
        fixture<ChangePasswordRequest>("ChangePasswordRequest"),
        fixture<DeleteAccountRequest>("DeleteAccountRequest"),
        fixture<DefaultWorkspaceRequest>("DefaultWorkspaceRequest"),
        fixture<FirstStepsRequest>("FirstStepsRequest"),

        // The user record without its four optional fields writes none of them.
        writesKeys<MeResponse>("MeWithoutOptionals", text(me()), meKeys),
        writesKeys<MeResponse>("MeOptionalsNull",
                               text(with(with(with(with(me(), "defaultWorkspaceId", QJsonValue::Null), "agentActivity",
                                                   QJsonValue::Null),
                                              "firstSteps", QJsonValue::Null),
                                         "hasPassword", QJsonValue::Null)),
                               meKeys),
        writesKeys<MeResponse>("MeFalseFlagsWritten", text(with(with(me(), "firstSteps", false), "hasPassword", false)),
                               meKeys + QStringList{"firstSteps", "hasPassword"}),
        writesKeys<MeResponse>("MeEmptyLists",
                               text(with(with(me(), "organizations", QJsonArray{}), "workspaces", QJsonArray{})), meKeys),

        // A broken nested record fails the whole user record, with its path.
        failsAt<MeResponse>("MePreferencesWithoutAutoStop",
                            text(with(me(), "preferences", without(preferences(), {"pomodoroAutoStop"}))),
                            "preferences.pomodoroAutoStop", Kind::keyNotFound),
        failsAt<MeResponse>(
            "MeOrganizationRoleCapital",
            text(with(me(), "organizations",
                      QJsonArray{QJsonObject{{"id", "org-1"}, {"name", "Acme"}, {"role", "Owner"}}})),
            "organizations[0].role", Kind::dataCorrupted),
        failsAt<MeResponse>("MeWorkspaceRoleOwner",
                            text(with(me(), "workspaces",
                                      QJsonArray{workspaceJson("ws-1"), workspaceJson("ws-2", "owner")})),
                            "workspaces[1].role", Kind::dataCorrupted),
        failsAt<MeResponse>("MeAgentActivityWithoutTitles",
                            text(with(me(), "agentActivity", QJsonObject{{"sync", true}})), "agentActivity.titles",
                            Kind::keyNotFound),
        failsAt<MeResponse>("MeWithoutWorkspaces", text(without(me(), {"workspaces"})), "workspaces",
                            Kind::keyNotFound),
        failsAt<MeResponse>("MeTimeZoneNull", text(with(me(), "timeZone", QJsonValue::Null)), "timeZone",
                            Kind::valueNotFound),

        // Agent-activity settings: a null syncedSince is absent.
        decodesTo<AgentActivitySettingsResponse>("SettingsSyncedSinceNull",
                                                 R"({"sync": true, "titles": false, "syncedSince": null})",
                                                 AgentActivitySettingsResponse{.sync = true, .titles = false}),
        writesKeys<AgentActivitySettingsResponse>("SettingsWithoutSyncedSince", R"({"sync": false, "titles": false})",
                                                  {"sync", "titles"}),
        writesKeys<AgentActivitySettingsRequest>("SettingsRequestFalseWritten", R"({"sync": false, "titles": false})",
                                                 {"sync", "titles"}),
        failsAt<AgentActivitySettingsRequest>("SettingsRequestWithoutSync", R"({"titles": false})", "sync",
                                              Kind::keyNotFound),
        failsAt<AgentAccessResponse>("AgentCanWriteText", text(with(agent, "canWrite", "true")), "canWrite",
                                     Kind::typeMismatch),

        // Preferences: weekStart is not limited; the request needs only the three format texts.
        decodesTo<PreferencesResponse>("PreferencesWeekStartSeven", text(with(preferences(), "weekStart", 7)),
                                       preferencesWithWeekStart(7)),
        decodesTo<PreferencesResponse>("PreferencesWeekStartMinusOne", text(with(preferences(), "weekStart", -1)),
                                       preferencesWithWeekStart(-1)),
        decodesTo<PreferencesResponse>("PreferencesFreeFormatTexts",
                                       text(with(with(with(preferences(), "timeFormat", "12H"), "durationFormat", "xyz"),
                                                 "dateFormat", "")),
                                       [] {
                                           // Starts at 1 because the body built above keeps the
                                           // weekStart of preferences(). The lambda is called on
                                           // the spot, as the row needs a finished record and not
                                           // a function.
                                           auto p = preferencesWithWeekStart(1);
                                           // The three changes mirror the edits made to the body.
                                           // None of the texts is a usual format, yet all have to
                                           // decode: the record doesn't check them against a list.
                                           p.timeFormat = "12H";
                                           p.durationFormat = "xyz";
                                           p.dateFormat = "";
                                           return p;
                                       }()),
        writesKeys<PreferencesRequest>("PreferencesRequestFormatsOnly",
                                       R"({"dateFormat": "d MMM yyyy", "timeFormat": "24h", "durationFormat": "hm"})",
                                       {"dateFormat", "durationFormat", "timeFormat"}),
        failsAt<PreferencesRequest>("PreferencesRequestWithoutDateFormat",
                                    R"({"timeFormat": "24h", "durationFormat": "hm"})", "dateFormat", Kind::keyNotFound),
        failsAt<PreferencesResponse>("PreferencesWeekStartBeyond32Bits",
                                     text(with(preferences(), "weekStart", qint64(2147483648))), "weekStart",
                                     Kind::dataCorrupted),

        // Profile and password texts are kept as given, empty ones included.
        decodesTo<ProfileRequest>("ProfileKeepsSpaces", R"({"fullName": "  Ada  ", "timeZone": ""})",
                                  ProfileRequest{.fullName = "  Ada  ", .timeZone = ""}),
        writesKeys<ChangePasswordRequest>("ChangePasswordEmpty", R"({"currentPassword": "", "newPassword": ""})",
                                          {"currentPassword", "newPassword"}),
        writesKeys<DeleteAccountRequest>("DeleteAccountWithoutPassword", "{}", {}),
        writesKeys<DeleteAccountRequest>("DeleteAccountEmptyPassword", R"({"password": ""})", {"password"}),
        writesKeys<FirstStepsRequest>("FirstStepsAbsent", "{}", {}),
        writesKeys<FirstStepsRequest>("FirstStepsFalse", R"({"hidden": false})", {"hidden"}),
        writesKeys<DefaultWorkspaceRequest>("DefaultWorkspaceAbsent", "{}", {}),
        writesKeys<PushDeviceRequest>("PushDeviceSandboxOnly", R"({"sandbox": false})", {"sandbox"}),

        // Sessions.
        writesKeys<SessionResponse>("SessionWithoutDeviceOrAgent", text(sessionJson()),
                                    {"id", "signedInAt", "lastActiveAt", "isCurrent"}),
        failsAt<std::vector<SessionResponse>>(
            "SessionListAgentWithoutCanWrite",
            text(QJsonArray{with(sessionJson(), "agent", agent),
                            with(sessionJson(), "agent", without(agent, {"canWrite"}))}),
            "[1].agent.canWrite", Kind::keyNotFound),
        decodesTo<std::vector<SessionResponse>>("SessionListEmpty", "[]", {}),
    }),
    RecordCaseTest::caseName);

// The current workspace is the one whose id equals defaultWorkspaceId exactly; failing that, the
// first in the list; and with an empty list, none. For example, "ws-9" and "WS-2" match nothing in
// a list of ws-1 and ws-2, so both give ws-1.
TEST(MeResponse, CurrentWorkspace)
{
    // The match used in the first row is the second element. If it were the first, a version that
    // ignored the id and took the front of the list would pass too.
    const QJsonArray two{workspaceJson("ws-1"), workspaceJson("ws-2", "admin")};
    const struct {
        const char* name;
        // Undefined stands for a body without the key and Null for a key holding JSON null; the
        // loop below treats them differently.
        QJsonValue defaultId;
        QJsonArray workspaces;
        // An empty optional means that no workspace is expected at all.
        std::optional<QString> expected;
    } cases[] = {
        {"matching id", "ws-2", two, "ws-2"},
        {"absent id", QJsonValue::Undefined, two, "ws-1"},
        {"null id", QJsonValue::Null, two, "ws-1"},
        {"unknown id", "ws-9", two, "ws-1"},
        {"id differing in case", "WS-2", two, "ws-1"},
        {"empty id", "", two, "ws-1"},
        {"no workspaces, matching nothing", "ws-2", QJsonArray{}, std::nullopt},
        {"no workspaces, no id", QJsonValue::Undefined, QJsonArray{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the row's name to failure messages, which would otherwise point at the same line
        // for each row.
        SCOPED_TRACE(c.name);
        QJsonObject object = with(me(), "workspaces", c.workspaces);
        // Leaves the key out for Undefined rows, relying on me() not having it. Null rows do
        // insert it, so the absent and the null id are tested as two different bodies.
        if (!c.defaultId.isUndefined()) object.insert("defaultWorkspaceId", c.defaultId);
        const auto current = decodedMe(object).currentWorkspace();
        // Has to stop the test on a mismatch: otherwise a workspace found where none is expected
        // would lead to reading the empty expected value below.
        ASSERT_EQ(current.has_value(), c.expected.has_value());
        // Both sides being empty is a correct outcome for the rows without workspaces, and then
        // there is no id to compare.
        if (current) {
            EXPECT_EQ(current->id, *c.expected);
        }
    }
}

// Absent fields have fixed readings: a missing hasPassword counts as true, and missing agent
// activity counts as both switches off. Only an explicit false makes effectiveHasPassword() false.
TEST(MeResponse, ReadingsOfAbsentFields)
{
    const MeResponse bare = decodedMe(me());
    EXPECT_TRUE(bare.effectiveHasPassword());
    EXPECT_FALSE(decodedMe(with(me(), "hasPassword", false)).effectiveHasPassword());
    EXPECT_TRUE(decodedMe(with(me(), "hasPassword", true)).effectiveHasPassword());

    // Leaves syncedSince unset. Since that field takes part in equality, the default reading must
    // not carry a date either.
    const AgentActivitySettingsResponse off{.sync = false, .titles = false};
    EXPECT_EQ(bare.effectiveAgentActivity(), off);
    // The free function also accepts no user at all and gives the same reading as for a user
    // without settings.
    EXPECT_EQ(effectiveAgentActivity(std::nullopt), off);
    const QJsonObject on{{"sync", true}, {"titles", true}, {"syncedSince", "2024-03-01T08:00:00Z"}};
    const MeResponse syncing = decodedMe(with(me(), "agentActivity", on));
    // Stored settings come back unchanged, syncedSince included, and not just the two switches.
    EXPECT_EQ(syncing.effectiveAgentActivity(), *syncing.agentActivity);
    EXPECT_EQ(effectiveAgentActivity(syncing), *syncing.agentActivity);

    // Without a user the format is "dd.MM.yyyy", the very text that me() holds. The next check
    // therefore stores "MM/dd/yyyy", which shows that a user's own format wins over the default.
    EXPECT_EQ(effectiveDateFormat(std::nullopt), "dd.MM.yyyy");
    EXPECT_EQ(effectiveDateFormat(decodedMe(with(me(), "preferences", with(preferences(), "dateFormat", "MM/dd/yyyy")))),
              "MM/dd/yyyy");
}

// The first character alone decides, and it has to be a capital M. "MMM d, yyyy" qualifies;
// "mm/dd/yyyy" fails on case, " MM/dd/yyyy" on its leading space, which isn't trimmed, and
// "yyyy-MM-dd" because the year comes first. An empty pattern has no first character and gives
// false.
TEST(PreferencesResponse, MonthFirstExactlyForALeadingCapitalM)
{
    const struct {
        const char* pattern;
        bool monthFirst;
    } cases[] = {
        {"MM/dd/yyyy", true}, {"M/d/yy", true},      {"MMM d, yyyy", true}, {"dd/MM/yyyy", false},
        {"dd.MM.yyyy", false}, {"d MMM yyyy", false}, {"yyyy-MM-dd", false}, {"mm/dd/yyyy", false},
        {" MM/dd/yyyy", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(readsMonthFirst(QString::fromLatin1(c.pattern)), c.monthFirst);
    }
    // Ties the fallback constant to the rule: replacing it with a pattern that starts with M would
    // fail here.
    EXPECT_FALSE(readsMonthFirst(fallbackDateFormat));
}

// Two settings with the same switches still differ if one has a date and the other has none, or if
// their dates differ.
TEST(AgentActivitySettingsResponse, SyncedSinceTakesPartInEquality)
{
    const auto read = [](const char* body) { return json::decodeBody<AgentActivitySettingsResponse>(body); };
    const auto none = read(R"({"sync": true, "titles": true})");
    const auto march = read(R"({"sync": true, "titles": true, "syncedSince": "2024-03-01T00:00:00Z"})");
    const auto april = read(R"({"sync": true, "titles": true, "syncedSince": "2024-04-01T00:00:00Z"})");
    EXPECT_NE(none, march);
    EXPECT_NE(march, april);
    // Dates are compared as instants, not as texts: 01:00 at offset +01:00 is midnight UTC, the
    // same moment that march holds.
    EXPECT_EQ(march, read(R"({"sync": true, "titles": true, "syncedSince": "2024-03-01T01:00:00+01:00"})"));
}
