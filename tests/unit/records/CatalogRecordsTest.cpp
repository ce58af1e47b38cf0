/*
 * Checks the JSON form of projects, tasks, clients, tags and project members, in both directions.
 * Small builders come in pairs, one giving JSON and one the record it must decode to, and the rows
 * edit one or both sides of a pair. The rows for responses look at decoding, at errors and at the
 * keys written back, while encodesTo starts from a request built in code, compares its JSON and
 * reads it back. The tests after the table cover the text for a client's number of active projects
 * and the equality on which the decoding rows depend.
 */
#include "Records/ClientRequest.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectChoice.h"
#include "Records/ProjectMemberRequest.h"
#include "Records/ProjectMemberResponse.h"
#include "Records/ProjectRequest.h"
#include "Records/ProjectResponse.h"
#include "Records/TagRequest.h"
#include "Records/TagResponse.h"
#include "Records/TaskRequest.h"
#include "Records/TaskResponse.h"

#include "standin/StandinCatalog.h"
#include "support/RecordCases.h"

#include "EncodeCases.h"
#include "JsonEdits.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// JSON twin of taskValue: the two must agree member for member, since TaskEstimateMissing compares
// them directly and the project rows do so through the tasks list. estimateSeconds is left out
// here, and rows that need it add it.
QJsonObject taskJson()
{
    return QJsonObject{{"id", "task-1"}, {"projectId", "proj-1"}, {"name", "Docs"}, {"isDone", false},
                       {"trackedSeconds", 600}};
}

// Returns a fresh value on each call, so a row or test may change its copy freely. estimateSeconds
// stays unset, which is the expected result both for a missing and for a null estimate.
TaskResponse taskValue()
{
    return TaskResponse{.id = "task-1", .projectId = "proj-1", .name = "Docs", .isDone = false, .trackedSeconds = 600};
}

// A project with every optional field left out, as the stand-in sends it.
QJsonObject projectJson()
{
    // Only the members that matter to the rows are passed. projectValue also expects isPrivate,
    // separateBilledTime, canManage and billingMode, so a change to what StandinCatalog::project
    // fills in has to be followed there.
    return QuorvelStandin::StandinCatalog::project("proj-1", "Website",
                                                   {{"color", "#0B83D9"},
                                                    {"isBillable", true},
                                                    {"trackedSeconds", 3600},
                                                    {"tasks", QJsonArray{taskJson()}}});
}

// The record that projectJson must decode to. Optional fields are not named and so stay unset;
// naming one here would break ProjectOptionalsAbsent.
ProjectResponse projectValue()
{
    return ProjectResponse{.id = "proj-1",
                           .name = "Website",
                           .color = "#0B83D9",
                           .isPrivate = false,
                           .isBillable = true,
                           .separateBilledTime = false,
                           .trackedSeconds = 3600,
                           .tasks = {taskValue()},
                           .canManage = true,
                           .billingMode = BillingMode::asTracked};
}

// The count is a qint64 so that a row can write 2147483648, one more than a 32-bit field holds,
// and expect dataCorrupted. With a 32-bit parameter that number could not reach the JSON.
// archivedAt is left out, as for a client that is not archived.
QJsonObject clientJson(qint64 count)
{
    return QJsonObject{{"id", "client-1"}, {"name", "Acme"}, {"activeProjectCount", count}};
}

// The ten keys written when no optional field is set. A project whose clientId and dailyHours are
// null must give the same ten, so null is read like absence and is not written back.
const QStringList projectRequiredKeys{"id",        "name",           "color",     "isPrivate",  "isBillable",
                                      "separateBilledTime", "trackedSeconds", "tasks", "canManage", "billingMode"};

} // namespace

// An error inside a list carries the index of the element, so a bad mode in the second project is
// reported at [1].billingMode although the first one is valid. encodesTo compares compact text
// after parsing the expected JSON, and QJsonObject keeps its keys sorted, so neither the layout
// nor the member order of the literals matters. The client count is tested on both sides of its
// limit: 2147483647 is read, 2147483648 is refused. 1706788800000 is 2024-02-01T12:00:00Z in
// milliseconds since 1970.
INSTANTIATE_TEST_SUITE_P(
    CatalogRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<ProjectResponse>("ProjectResponse"),
        fixture<ProjectRequest>("ProjectRequest"),
        fixture<ProjectChoice>("ProjectChoice"),
        fixture<ProjectMemberRequest>("ProjectMemberRequest"),
        fixture<ProjectMemberResponse>("ProjectMemberResponse"),
        fixture<TaskResponse>("TaskResponse"),
        fixture<TaskRequest>("TaskRequest"),
        fixture<ClientResponse>("ClientResponse"),
        fixture<ClientRequest>("ClientRequest"),
        fixture<TagResponse>("TagResponse"),
        fixture<TagRequest>("TagRequest"),

        // Projects: five optional fields, absent when left out, not written back.
        decodesTo<ProjectResponse>("ProjectOptionalsAbsent", text(projectJson()), projectValue()),
        writesKeys<ProjectResponse>("ProjectOptionalsAbsentKeys", text(projectJson()), projectRequiredKeys),
        writesKeys<ProjectResponse>("ProjectOptionalsNull",
                                    text(with(with(projectJson(), "clientId", QJsonValue::Null), "dailyHours",
                                              QJsonValue::Null)),
                                    projectRequiredKeys),
        decodesTo<ProjectResponse>("ProjectEmptyTasks", text(with(projectJson(), "tasks", QJsonArray{})), [] {
            // The expected project is built from projectValue, so the tasks list is the only
            // difference from the plain case.
            auto p = projectValue();
            // A list that is present but empty is valid. The next row removes the member
            // altogether and gets keyNotFound.
            p.tasks = {};
            return p;
        }()),
        failsAt<ProjectResponse>("ProjectWithoutTasks", text(without(projectJson(), {"tasks"})), "tasks",
                                 Kind::keyNotFound),
        failsAt<ProjectResponse>("ProjectTaskWithoutIsDone",
                                 text(with(projectJson(), "tasks",
                                           QJsonArray{taskJson(), without(taskJson(), {"isDone"})})),
                                 "tasks[1].isDone", Kind::keyNotFound),
        // An unknown billing mode fails the whole list; the texts are case-sensitive.
        failsAt<std::vector<ProjectResponse>>(
            "ProjectListUnknownBillingMode",
            text(QJsonArray{projectJson(), with(projectJson(), "billingMode", "hourly")}), "[1].billingMode",
            Kind::dataCorrupted),
        failsAt<std::vector<ProjectResponse>>("ProjectListBillingModeCase",
                                              text(QJsonArray{with(projectJson(), "billingMode", "PerDay")}),
                                              "[0].billingMode", Kind::dataCorrupted),
        decodesTo<std::vector<ProjectResponse>>("ProjectListReads",
                                                text(QJsonArray{projectJson(),
                                                                with(projectJson(), "billingMode", "fullDay")}),
                                                {projectValue(), [] {
                                                     // The second element of the expected list. It
                                                     // differs from the first in its mode, so the
                                                     // comparison would also notice two projects read in
                                                     // the wrong order.
                                                     auto p = projectValue();
                                                     p.billingMode = BillingMode::fullDay;
                                                     return p;
                                                 }()}),
        failsAt<ProjectResponse>("ProjectColorNull", text(with(projectJson(), "color", QJsonValue::Null)), "color",
                                 Kind::valueNotFound),
        failsAt<ProjectResponse>("ProjectEstimateFraction", text(with(projectJson(), "estimateSeconds", 1.5)),
                                 "estimateSeconds", Kind::dataCorrupted),

        // What the app sends: the quick creation, and the editor's whole state.
        encodesTo<ProjectRequest>("ProjectRequestQuickCreation", ProjectRequest{.name = "Website", .color = "#0B83D9"},
                                  R"({"color": "#0B83D9", "name": "Website"})"),
        encodesTo<ProjectRequest>(
            "ProjectRequestPrivateNotBillable",
            ProjectRequest{.name = "Website", .color = "#0B83D9", .isPrivate = true, .isBillable = false},
            R"({"color": "#0B83D9", "isBillable": false, "isPrivate": true, "name": "Website"})"),
        failsAt<ProjectRequest>("ProjectRequestWithoutColor", R"({"name": "Website"})", "color", Kind::keyNotFound),
        encodesTo<ProjectChoice>("ProjectChoiceEmpty", ProjectChoice{}, "{}"),
        encodesTo<ProjectChoice>("ProjectChoiceProjectOnly", ProjectChoice{.projectId = "proj-1"},
                                 R"({"projectId": "proj-1"})"),
        encodesTo<ProjectMemberRequest>("MemberRequestEmpty", ProjectMemberRequest{}, "{}"),
        writesKeys<ProjectMemberResponse>(
            "MemberWithoutRate",
            R"({"userId": "u1", "fullName": "Ana", "email": "ana@example.com", "isManager": true})",
            {"userId", "fullName", "email", "isManager"}),

        // Tasks.
        decodesTo<TaskResponse>("TaskEstimateMissing", text(taskJson()), taskValue()),
        decodesTo<TaskResponse>("TaskEstimateNull", text(with(taskJson(), "estimateSeconds", QJsonValue::Null)),
                                taskValue()),
        decodesTo<TaskResponse>("TaskEstimateBeyond32Bits", text(with(taskJson(), "estimateSeconds", 4294967296LL)), [] {
            // The same edit as in the JSON, made on the plain task, so the other fields keep their
            // known values.
            auto t = taskValue();
            // 2 to the power of 32, one more than an unsigned 32-bit number can hold; a narrower
            // field on the way would cut it to 0.
            t.estimateSeconds = 4294967296LL;
            return t;
        }()),
        failsAt<TaskResponse>("TaskWithoutIsDone", text(without(taskJson(), {"isDone"})), "isDone", Kind::keyNotFound),
        failsAt<TaskResponse>("TaskWithoutTrackedSeconds", text(without(taskJson(), {"trackedSeconds"})),
                              "trackedSeconds", Kind::keyNotFound),
        failsAt<TaskResponse>("TaskIsDoneNumber", text(with(taskJson(), "isDone", 0)), "isDone", Kind::typeMismatch),
        encodesTo<TaskRequest>("TaskRequestOnlyName", TaskRequest{.name = "Docs"}, R"({"name": "Docs"})"),
        encodesTo<TaskRequest>("TaskRequestNotDone", TaskRequest{.name = "Docs", .isDone = false},
                               R"({"isDone": false, "name": "Docs"})"),

        // Tags: other members are read past and not kept.
        writesKeys<TagResponse>("TagDropsOtherKey", R"({"id": "t1", "name": "Deep work", "color": "red"})",
                                {"id", "name"}),
        failsAt<TagResponse>("TagWithoutName", R"({"id": "t1"})", "name", Kind::keyNotFound),
        encodesTo<TagRequest>("TagRequestName", TagRequest{.name = "Deep work"}, R"({"name": "Deep work"})"),

        // Clients.
        decodesTo<ClientResponse>("ClientActive", text(clientJson(2)),
                                  ClientResponse{.id = "client-1", .name = "Acme", .activeProjectCount = 2}),
        writesKeys<ClientResponse>("ClientActiveKeys", text(clientJson(2)), {"id", "name", "activeProjectCount"}),
        decodesTo<ClientResponse>("ClientArchived", text(with(clientJson(0), "archivedAt", "2024-02-01T12:00:00Z")),
                                  ClientResponse{.id = "client-1",
                                                 .name = "Acme",
                                                 .archivedAt = Instant::fromMillis(1706788800000),
                                                 .activeProjectCount = 0}),
        failsAt<std::vector<ClientResponse>>("ClientListWithoutCount",
                                             text(QJsonArray{clientJson(1),
                                                             without(clientJson(1), {"activeProjectCount"})}),
                                             "[1].activeProjectCount", Kind::keyNotFound),
        failsAt<ClientResponse>("ClientCountBeyond32Bits", text(clientJson(2147483648LL)), "activeProjectCount",
                                Kind::dataCorrupted),
        decodesTo<ClientResponse>("ClientCountMax", text(clientJson(2147483647LL)),
                                  ClientResponse{.id = "client-1", .name = "Acme", .activeProjectCount = 2147483647}),
        encodesTo<ClientRequest>("ClientRequestName", ClientRequest{.name = "Acme"}, R"({"name": "Acme"})"),
    }),
    RecordCaseTest::caseName);

// Only 1 takes the singular. Zero takes the plural like the larger counts, which a test for "more
// than one" would get wrong.
TEST(CatalogRecords, ActiveProjectsText)
{
    const struct {
        qint32 count;
        const char* text;
    } cases[] = {{1, "1 active project"}, {0, "0 active projects"}, {2, "2 active projects"},
                 {12, "12 active projects"}};
    for (const auto& c : cases) {
        // Adds the count to a failure message. The expectation stands on one line for all four
        // counts, and without the trace a failure would not say as directly which one it was.
        SCOPED_TRACE(c.count);
        // The function takes a whole client, so one is built for each count with the other fields
        // fixed. The expected text is a plain char array and has to become a QString before the
        // two can be compared.
        EXPECT_EQ(activeProjectsText(ClientResponse{.id = "c", .name = "Acme", .activeProjectCount = c.count}),
                  QString::fromUtf8(c.text));
    }
}

// The rows using decodesTo are only as strict as the equality of the records: a field that the
// comparison passed over could be read wrongly without failing them.
TEST(CatalogRecords, TasksDifferingInTrackedSecondsAreUnequal)
{
    auto other = taskValue();
    // 601 against 600, with all other fields equal, so this field alone has to decide.
    other.trackedSeconds += 1;
    EXPECT_FALSE(taskValue() == other);
    // The counterpart: two values built separately are equal, so the inequality above comes from
    // the changed field and not from a comparison that is false for everything.
    EXPECT_TRUE(taskValue() == taskValue());
}

// Comparing projects has to go into their tasks and not stop at the number of them: both lists
// hold one task with the same id.
TEST(CatalogRecords, ProjectsDifferingInOneTaskAreUnequal)
{
    auto other = projectValue();
    // Relies on projectValue holding a task, since the index is not checked against the size. The
    // flag goes from false to true.
    other.tasks[0].isDone = true;
    EXPECT_FALSE(projectValue() == other);
}
