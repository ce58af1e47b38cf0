/*
 * Covers rate periods, retainer periods and the renaming of an organization, mainly for how
 * numbers and unvalidated text pass through. Its rows go to the shared RecordCaseTest, which
 * checks them one at a time. The retainer rows fix the border between whole-number members, which
 * refuse fractions, and real ones, which take both 0 and 55.5.
 */
#include "Records/RatePeriodResponse.h"
#include "Records/RenameOrganizationRequest.h"
#include "Records/RetainerPeriodResponse.h"

#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Holds just the members a retainer period needs in order to decode. The line break inside the raw
// string is plain white space between two JSON members.
const char* const retainer = R"({"start": "2024-03-01", "end": "2024-03-31", "seconds": 3600, "overSeconds": 0,
                                 "overageAmount": 0, "laborCost": 55.5})";

} // namespace

// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Reading it through a
// double would give 9007199254740992, so the row fails unless seconds stays an integer all the
// way. Seconds of 1.5 is dataCorrupted, not cut to 1. An amount of 2 reads as 2.0, but the text
// "2" is a typeMismatch. An empty name is a value and is written back, while null for that
// required member is valueNotFound.
INSTANTIATE_TEST_SUITE_P(
    RateRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<RatePeriodResponse>("RatePeriodResponse"),
        fixture<RetainerPeriodResponse>("RetainerPeriodResponse"),
        fixture<RenameOrganizationRequest>("RenameOrganizationRequest"),

        writesKeys<RatePeriodResponse>("RateOnlyId", R"({"id": "r1"})", {"id"}),
        decodesTo<RatePeriodResponse>("RateWholeAmount", R"({"id": "r1", "amount": 2})",
                                      RatePeriodResponse{.id = "r1", .amount = 2.0}),
        decodesTo<RatePeriodResponse>("RateFractionAmount", R"({"id": "r1", "amount": 2.5})",
                                      RatePeriodResponse{.id = "r1", .amount = 2.5}),
        // A day is text and is never checked.
        decodesTo<RatePeriodResponse>("RateDayUnchecked", R"({"id": "", "effectiveFrom": "not a day"})",
                                      RatePeriodResponse{.id = "", .effectiveFrom = "not a day"}),
        failsAt<RatePeriodResponse>("RateAmountText", R"({"id": "r1", "amount": "2"})", "amount", Kind::typeMismatch),

        decodesTo<RetainerPeriodResponse>("RetainerWithoutOptionals", retainer,
                                          RetainerPeriodResponse{.start = "2024-03-01",
                                                                 .end = "2024-03-31",
                                                                 .seconds = 3600,
                                                                 .overSeconds = 0,
                                                                 .overageAmount = 0,
                                                                 .laborCost = 55.5}),
        failsAt<std::vector<RetainerPeriodResponse>>(
            "RetainerWithoutOverage",
            R"([{"start": "2024-03-01", "end": "2024-03-31", "seconds": 3600, "overSeconds": 0, "laborCost": 1}])",
            "[0].overageAmount", Kind::keyNotFound),
        decodesTo<RetainerPeriodResponse>(
            "RetainerLargeSeconds",
            R"({"start": "", "end": "", "seconds": 9007199254740993, "overSeconds": -1, "overageAmount": 0, "laborCost": 0})",
            RetainerPeriodResponse{.seconds = 9007199254740993, .overSeconds = -1}),
        failsAt<RetainerPeriodResponse>(
            "RetainerSecondsFraction",
            R"({"start": "", "end": "", "seconds": 1.5, "overSeconds": 0, "overageAmount": 0, "laborCost": 0})",
            "seconds", Kind::dataCorrupted),

        decodesTo<RenameOrganizationRequest>("RenameEmpty", R"({"name": ""})", RenameOrganizationRequest{.name = ""}),
        writesKeys<RenameOrganizationRequest>("RenameEmptyKeys", R"({"name": ""})", {"name"}),
        failsAt<RenameOrganizationRequest>("RenameNull", R"({"name": null})", "name", Kind::valueNotFound),
    }),
    RecordCaseTest::caseName);
