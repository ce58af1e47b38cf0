/*
 * Pins down how two records for HTTP error bodies read and write, the second of which adds a map
 * from field names to lists of messages. The rows run through the shared RecordCaseTest and fall
 * into two groups: members that both records treat as optional, and the shape of the errors map.
 * Together they fix what counts as absent, what is dropped on writing and which path a failure in
 * the map reports. An absent map and an empty one must stay different values in both directions.
 */
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"

#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;
using Errors = HttpValidationProblemDetails::ErrorsPayload;

// No member is required, so {} and a body of nulls both decode to the default record. A failure of
// the whole body has the empty path. Null means absent for errors itself, but a member inside the
// map must be a list: {"Name": null} fails with valueNotFound at errors.Name. Paths join the
// member name and the list index, so the 1 in {"Name": ["ok", 1]} is reported at errors.Name[1].
// The status "404" is text and a typeMismatch, while 2147483648 is a number beyond 32 bits and so
// dataCorrupted.
INSTANTIATE_TEST_SUITE_P(
    ProblemRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<ProblemDetails>("ProblemDetails"),
        fixture<HttpValidationProblemDetails>("HttpValidationProblemDetails"),

        // Only title and status: the rest is absent and not written.
        decodesTo<ProblemDetails>("ProblemTitleStatus", R"({"title": "Forbidden", "status": 403})",
                                  ProblemDetails{.title = "Forbidden", .status = 403}),
        writesKeys<ProblemDetails>("ProblemTitleStatusKeys", R"({"title": "Forbidden", "status": 403})",
                                   {"title", "status"}),
        writesKeys<HttpValidationProblemDetails>("ValidationTitleStatusKeys", R"({"title": "Bad", "status": 400})",
                                                 {"title", "status"}),
        decodesTo<ProblemDetails>("ProblemEmpty", "{}", ProblemDetails{}),
        decodesTo<ProblemDetails>("ProblemAllNull",
                                  R"({"type": null, "title": null, "status": null, "detail": null, "instance": null})",
                                  ProblemDetails{}),
        // "type" is the key of _type; "Type" is some other member.
        decodesTo<ProblemDetails>("ProblemType", R"({"type": "about:blank"})", ProblemDetails{._type = "about:blank"}),
        decodesTo<ProblemDetails>("ProblemCapitalType", R"({"Type": "about:blank"})", ProblemDetails{}),
        decodesTo<HttpValidationProblemDetails>("ValidationType", R"({"type": "about:blank"})",
                                                HttpValidationProblemDetails{._type = "about:blank"}),
        writesKeys<HttpValidationProblemDetails>("ValidationTypeKeys", R"({"type": "about:blank", "Type": "x"})",
                                                 {"type"}),
        // ProblemDetails has no errors: read past, never written.
        writesKeys<ProblemDetails>("ProblemDropsErrors", R"({"title": "Bad", "errors": {"name": ["Required."]}})",
                                   {"title"}),
        failsAt<ProblemDetails>("ProblemStatusText", R"({"status": "404"})", "status", Kind::typeMismatch),
        failsAt<ProblemDetails>("ProblemStatusTooBig", R"({"status": 2147483648})", "status", Kind::dataCorrupted),
        failsAt<ProblemDetails>("ProblemNotAnObject", R"(["title"])", "", Kind::typeMismatch),

        // The errors map.
        decodesTo<HttpValidationProblemDetails>(
            "ValidationTwoMembers", R"({"errors": {"Name": ["Required."], "Email": ["Invalid.", "Taken."]}})",
            HttpValidationProblemDetails{
                .errors = Errors{{{"Name", {"Required."}}, {"Email", {"Invalid.", "Taken."}}}}}),
        decodesTo<HttpValidationProblemDetails>("ValidationEmptyErrors", R"({"errors": {}})",
                                                HttpValidationProblemDetails{.errors = Errors{}}),
        writesKeys<HttpValidationProblemDetails>("ValidationEmptyErrorsKeys", R"({"errors": {}})", {"errors"}),
        writesKeys<HttpValidationProblemDetails>("ValidationNullErrors", R"({"title": "Bad", "errors": null})",
                                                 {"title"}),
        decodesTo<HttpValidationProblemDetails>("ValidationEmptyMessages", R"({"errors": {"Name": []}})",
                                                HttpValidationProblemDetails{.errors = Errors{{{"Name", {}}}}}),
        failsAt<HttpValidationProblemDetails>("ValidationMemberString", R"({"errors": {"Name": "Required."}})",
                                              "errors.Name", Kind::typeMismatch),
        failsAt<HttpValidationProblemDetails>("ValidationMemberNumber", R"({"errors": {"Name": 3}})", "errors.Name",
                                              Kind::typeMismatch),
        failsAt<HttpValidationProblemDetails>("ValidationMemberNull", R"({"errors": {"Name": null}})", "errors.Name",
                                              Kind::valueNotFound),
        failsAt<HttpValidationProblemDetails>("ValidationMemberNumberElement", R"({"errors": {"Name": ["ok", 1]}})",
                                              "errors.Name[1]", Kind::typeMismatch),
        failsAt<HttpValidationProblemDetails>("ValidationErrorsArray", R"({"errors": [["Required."]]})", "errors",
                                              Kind::typeMismatch),
        failsAt<HttpValidationProblemDetails>("ValidationErrorsString", R"({"errors": "Required."})", "errors",
                                              Kind::typeMismatch),
        // Member names of the map are free: "type" and "title" are just field names.
        decodesTo<HttpValidationProblemDetails>(
            "ValidationMemberNamedType", R"({"title": "Bad", "errors": {"type": ["Unknown."], "title": ["Long."]}})",
            HttpValidationProblemDetails{.title = "Bad",
                                         .errors = Errors{{{"type", {"Unknown."}}, {"title", {"Long."}}}}}),
    }),
    RecordCaseTest::caseName);
