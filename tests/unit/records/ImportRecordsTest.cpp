/*
 * Checks the bodies of an import: the request, the preview with its people and problems, and the
 * result. Most rows start from a fixture, change or drop one member with the helpers of
 * JsonEdits.h, turn the object back into text and hand it to the same table-driven test as the
 * other record families. A failure can then come only from the edited member, and the expected
 * path names it.
 */
#include "Records/ImportAssignment.h"
#include "Records/ImportNewProject.h"
#include "Records/ImportPerson.h"
#include "Records/ImportPreview.h"
#include "Records/ImportProblem.h"
#include "Records/ImportRequest.h"
#include "Records/ImportResult.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Both objects are shared by many rows. with() and without() take their object by value and return
// the edited copy, so no row sees the edit of another.
const QJsonObject preview = fixtureObject("ImportPreview");
const QJsonObject result = fixtureObject("ImportResult");

// Decodes the unedited fixture afresh on each call, so a row can alter its own copy.
// PreviewAutoOrder compares against it unchanged, so the fixture itself has to decode to the auto
// order.
ImportPreview previewFixture() { return json::decodeBody<ImportPreview>(readFixture("records/ImportPreview.json")); }

} // namespace

// Order texts match exactly: "auto" is the JSON text of DateOrder::auto_, so the C++ name "auto_"
// is refused like any unknown text. A preview's problems is a list and a result's problems is a
// number, so giving either the other's kind is a typeMismatch. 2147483648 is one above the largest
// 32-bit integer but still a number, hence dataCorrupted. Counts may be negative down to the
// 32-bit minimum, spelled -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    ImportRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<ImportRequest>("ImportRequest"),
        fixture<ImportAssignment>("ImportAssignment"),
        fixture<ImportPreview>("ImportPreview"),
        fixture<ImportPerson>("ImportPerson"),
        fixture<ImportNewProject>("ImportNewProject"),
        fixture<ImportProblem>("ImportProblem"),
        fixture<ImportResult>("ImportResult"),

        writesKeys<ImportRequest>("RequestOnlyContent", R"({"content": ""})", {"content"}),
        decodesTo<ImportRequest>("RequestAutoOrder", R"({"content": "x", "dateOrder": "auto"})",
                                 ImportRequest{.content = "x", .dateOrder = DateOrder::auto_}),
        failsAt<ImportRequest>("RequestWithoutContent", R"({"dateOrder": "auto"})", "content", Kind::keyNotFound),
        failsAt<ImportRequest>("RequestAssignmentWithoutKey", R"({"content": "x", "assignments": [{"userId": "u1"}]})",
                               "assignments[0].key", Kind::keyNotFound),

        decodesTo<ImportPreview>("PreviewAutoOrder", text(with(preview, "dateOrder", "auto")), previewFixture()),
        decodesTo<ImportPreview>("PreviewDayMonthYear", text(with(preview, "dateOrder", "dayMonthYear")), [] {
            // The lambda is called on the spot. Starting from the decoded fixture and changing one
            // field makes the row also prove that the other fields are left as they were.
            auto value = previewFixture();
            value.dateOrder = DateOrder::dayMonthYear;
            return value;
        }()),
        failsAt<ImportPreview>("PreviewOrderIdentifier", text(with(preview, "dateOrder", "auto_")), "dateOrder",
                               Kind::dataCorrupted),
        failsAt<ImportPreview>("PreviewOrderCapitalised", text(with(preview, "dateOrder", "Auto")), "dateOrder",
                               Kind::dataCorrupted),
        failsAt<ImportPreview>("PreviewOrderSnakeCase", text(with(preview, "dateOrder", "day_month_year")), "dateOrder",
                               Kind::dataCorrupted),
        failsAt<ImportPreview>("PreviewOrderMissing", text(without(preview, {"dateOrder"})), "dateOrder",
                               Kind::keyNotFound),
        decodesTo<ImportPreview>("PreviewWithoutRange", text(without(preview, {"from", "to"})), [] {
            auto value = previewFixture();
            // Both ends of the range are optional: dropping the two keys must give empty
            // optionals, not a keyNotFound failure.
            value.from.reset();
            value.to.reset();
            return value;
        }()),
        failsAt<ImportPreview>("PreviewWithoutProblemCount", text(without(preview, {"problemCount"})), "problemCount",
                               Kind::keyNotFound),
        failsAt<ImportPreview>("PreviewProblemsNumber", text(with(preview, "problems", 3)), "problems",
                               Kind::typeMismatch),
        failsAt<ImportPreview>("PreviewProblemWithoutLine",
                               text(with(preview, "problems", QJsonArray{QJsonObject{{"message", "Bad"}}})),
                               "problems[0].line", Kind::keyNotFound),
        failsAt<ImportPreview>("PreviewPersonWithoutSeconds",
                               text(with(preview, "people", QJsonArray{without(fixtureObject("ImportPerson"), {"seconds"})})),
                               "people[0].seconds", Kind::keyNotFound),
        writesKeys<ImportPerson>("PersonWithoutOptionals", R"({"key": "k", "name": "", "entries": 0, "seconds": 0})",
                                 {"key", "name", "entries", "seconds"}),
        decodesTo<ImportNewProject>("NewProjectWithoutClient", R"({"name": "Internal", "client": null})",
                                    ImportNewProject{.name = "Internal"}),

        failsAt<ImportResult>("ResultProblemsArray", text(with(result, "problems", QJsonArray{})), "problems",
                              Kind::typeMismatch),
        failsAt<ImportResult>("ResultCreatedBeyond32Bits", text(with(result, "created", 2147483648.0)), "created",
                              Kind::dataCorrupted),
        decodesTo<ImportResult>("ResultNegativeCounts",
                                R"({"created": -1, "duplicates": 0, "skipped": 0, "problems": 0, "newClients": 0,
                                    "newProjects": 0, "newTasks": 0, "newTags": -2147483648})",
                                ImportResult{.created = -1, .newTags = -2147483647 - 1}),
    }),
    RecordCaseTest::caseName);
