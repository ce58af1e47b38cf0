// Preparing a split: separate requests and shares, their blockers and the
// rules' messages, the drift cut and the minutes of each part.
#include "Services/SplitApplier/SplitApplier.h"

#include "ApplierCases.h"
#include "ApplierTargets.h"
#include "Entries/SplitPart.h"
#include "support/TrackerProbe.h"

#include <gtest/gtest.h>

namespace SplitApplierPrepareTests {

using namespace ApplierCases;
namespace Applier = Quorvel::SplitApplier;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;
using QuorvelTest::onAlpha;
using QuorvelTest::onBeta;
using QuorvelTest::onGamma;

namespace {

// An Alpha entry with task a1 and the billable flag set.
TimeEntryResponse alphaEntry(Instant start, std::optional<Instant> stop)
{
    // The description is not set here, so the tests that expect "Work" rely on what entry() fills
    // in.
    TimeEntryResponse e = entry("e1", start, stop, QStringLiteral("alpha"));
    e.taskId = QStringLiteral("a1");
    // Alpha is not billable in the catalog, so a true flag on an Alpha piece can only have been
    // carried over from this entry.
    e.isBillable = true;
    e.tagIds = {QStringLiteral("t1")};
    return e;
}

// Three stretches whose details each test something. The first starts at 9:05, so a request
// starting at 9:00 must have been widened to the entry. The Alpha part names no task, so a1 on
// that piece comes from the entry. The Gamma part names a1, which belongs to Alpha and has to be
// dropped. The percentages do not match the stretch lengths (Beta and Gamma both get 45 minutes
// when the end is 12:00), so they cannot be the source of the boundaries.
SplitSuggestion threeStretches(Instant start, Instant end)
{
    return suggestion(start, end, {part(onAlpha, 50), part(onBeta, 30, "b1"), part(onGamma, 20, "a1")},
                      {{onAlpha, at(9, 5)}, {onBeta, at(10, 30)}, {onGamma, at(11, 15)}});
}

// Unwraps the two nested variants: a Preparation holds either a blocker or a Prepared, and a
// Prepared holds either separate requests or shares. The result refers into the argument, so a
// caller that passes a temporary must copy it, as `const auto requests = separate(...)` does;
// binding it to a reference would leave that reference dangling.
const std::vector<EntryRequest>& separate(const Applier::Preparation& preparation)
{
    // Static because a reference to it is returned and must stay valid after the call.
    static const std::vector<EntryRequest> none;
    const auto* prepared = std::get_if<Applier::Prepared>(&preparation);
    if (!prepared || !std::holds_alternative<Applier::Separate>(*prepared)) {
        // ADD_FAILURE records the failure but does not end the test. Callers therefore assert the
        // size before indexing, and the empty list returned here stops them at that point.
        ADD_FAILURE() << "not separate requests";
        return none;
    }
    return std::get<Applier::Separate>(*prepared).requests;
}

} // namespace

// ---- Separate requests ----

TEST(SplitApplierPrepare, SeparateRequestsRunFromTheEntrysStartToItsStop)
{
    CatalogCase c;
    const auto entry = alphaEntry(at(9), at(12));
    const auto requests = separate(Applier::prepare(threeStretches(at(9), at(12)), entry, std::nullopt, c.catalog));
    ASSERT_EQ(requests.size(), 3u);
    // Each piece ends where the next begins, so the pieces cover the entry without gaps. The first
    // one starts at the entry's 9:00, not at the stretch's own 9:05.
    const std::vector<std::pair<Instant, Instant>> times{{at(9), at(10, 30)}, {at(10, 30), at(11, 15)},
                                                         {at(11, 15), at(12)}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(requests[k].start, times[k].first);
        EXPECT_EQ(requests[k].stop, times[k].second);
        EXPECT_EQ(requests[k].details.description, QStringLiteral("Work"));
        EXPECT_EQ(requests[k].details.tagIds, std::vector<QString>{QStringLiteral("t1")});
        // A separate request goes to one project as a whole, so it carries no shares.
        EXPECT_TRUE(requests[k].details.shares.empty());
        // describeParts is an optional flag, and EXPECT_FALSE on an optional passes only when it
        // is empty. An explicit false would fail here.
        EXPECT_FALSE(requests[k].describeParts);
    }
}

// Covers the three sources of a piece's details. On the entry's own project the task and flag come
// from the entry, on another project the task comes from the suggestion's part and the flag from
// the catalog, and a task that does not belong to the piece's project is left out.
TEST(SplitApplierPrepare, EachPieceTakesItsProjectsTaskAndBillableFlag)
{
    CatalogCase c;
    const auto requests
        = separate(Applier::prepare(threeStretches(at(9), at(12)), alphaEntry(at(9), at(12)), std::nullopt, c.catalog));
    ASSERT_EQ(requests.size(), 3u);
    struct Expected {
        const char* name;
        QString project;
        std::optional<QString> task;
        std::optional<bool> billable;
    };
    const std::vector<Expected> expected{
        {"the entry's own project keeps its task and flag", "alpha", QStringLiteral("a1"), true},
        {"a task the catalog knows on that project, and its flag", "beta", QStringLiteral("b1"), true},
        {"another project's task is dropped", "gamma", std::nullopt, false},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(requests[k].details.projectId, expected[k].project);
        EXPECT_EQ(requests[k].details.taskId, expected[k].task);
        EXPECT_EQ(requests[k].details.isBillable, expected[k].billable);
    }
}

// Tasks are given on the parts, not on the stretches, so stretches() has to bring the two together
// by target. A task that fails the checks is cleared and the stretch itself stays, with its range
// unchanged.
TEST(SplitApplierPrepare, StretchTasksMustBeKnownOpenAndOnTheirProject)
{
    CatalogCase c;
    struct Case {
        const char* name;
        std::optional<QString> task;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"known, open, on Beta", QStringLiteral("b1"), QStringLiteral("b1")},
        {"on another project", QStringLiteral("g1"), std::nullopt},
        {"unknown", QStringLiteral("zz"), std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto s = suggestion(at(9), at(12), {part(onAlpha, 50), part(onBeta, 50, k.task)},
                                  {{onAlpha, at(9)}, {onBeta, at(10)}});
        const auto stretches = Applier::stretches(s, c.catalog);
        // An empty optional must stop the test here, because the next lines dereference it.
        ASSERT_TRUE(stretches);
        EXPECT_EQ((*stretches)[1].taskId, k.expected);
        EXPECT_EQ((*stretches)[1].range, (QuorvelKit::DateInterval{at(10), at(12)}));
    }
    // a2 is on the right project, so being done is the only reason to drop it.
    const auto done = suggestion(at(9), at(12), {part(onAlpha, 50, "a2"), part(onBeta, 50)}, {{onAlpha, at(9)}, {onBeta, at(10)}});
    EXPECT_EQ((*Applier::stretches(done, c.catalog))[0].taskId, std::nullopt) << "a done task";
}

// The suggestion stays at 9:00 to 12:00 while the entry's times move. Every piece must keep some
// length: a start at 10:30 leaves the Alpha piece empty and is refused, while 10:29 leaves it one
// minute and is accepted. In the same way a stop at 11:15 leaves nothing for Gamma.
TEST(SplitApplierPrepare, MovedTimesNoLongerFit)
{
    CatalogCase c;
    struct Case {
        const char* name;
        Instant start;
        Instant stop;
        bool fits;
    };
    const std::vector<Case> cases{
        {"the start moved to the second stretch's start", at(10, 30), at(12), false},
        {"the start moved a minute before it", at(10, 29), at(12), true},
        {"the stop moved to the last stretch's start", at(9), at(11, 15), false},
        {"the stop moved before it", at(9), at(11), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto prepared = Applier::prepare(threeStretches(at(9), at(12)), alphaEntry(k.start, k.stop),
                                               std::nullopt, c.catalog);
        if (k.fits) {
            const auto requests = separate(prepared);
            ASSERT_EQ(requests.size(), 3u);
            EXPECT_EQ(requests[0].start, k.start);
            EXPECT_EQ(requests[0].stop, at(10, 30));
        } else {
            // The expected value is wrapped step by step, text into Details, Details into Blocker,
            // Blocker into Preparation, so that the comparison covers which kind of blocker came
            // back as well as its text.
            EXPECT_EQ(prepared, Applier::Preparation(Applier::Blocker(Applier::Details{Applier::timesChangedText})));
            EXPECT_EQ(Applier::timesChangedText, QStringLiteral("Its times changed since it was suggested"));
        }
    }
}

// With no stop on the entry, the last piece also has none, and the required details are checked
// only for the pieces that have ended. The final argument of prepare() is the current time, which
// takes the stop's place when the order of times is tested.
TEST(SplitApplierPrepare, ARunningEntrysLastPieceRunsAndIsNotChecked)
{
    CatalogCase c;
    const auto s = suggestion(at(9), at(10), {part(onAlpha, 50), part(onBeta, 50)}, {{onAlpha, at(9)}, {onBeta, at(9, 40)}});
    TimeEntryResponse running = alphaEntry(at(9), std::nullopt);
    // Beta has an open task and the rules require one: only the running piece lacks it.
    const auto prepared = Applier::prepare(s, running, rules(false, false, true), c.catalog, at(10));
    const auto requests = separate(prepared);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].stop, at(9, 40));
    EXPECT_EQ(requests[1].start, at(9, 40));
    EXPECT_FALSE(requests[1].stop);

    // Same stretches, but now is 9:40, exactly where the Beta stretch starts. The last piece would
    // have no length yet, so there are no requests, whereas 10:00 was accepted above.
    EXPECT_FALSE(Applier::separateRequests(*Applier::stretches(s, c.catalog), QuorvelKit::details(running), at(9),
                                           std::nullopt, c.catalog, at(9, 40)))
        << "now stands in for the stop in the order test";
}

// One stretch would only repeat the whole entry, and none gives nothing to build from, so both
// return an empty optional instead of a list of one or zero requests.
TEST(SplitApplierPrepare, FewerThanTwoStretchesMakeNoRequests)
{
    CatalogCase c;
    const std::vector<Quorvel::TimeStretch> one{{QStringLiteral("alpha"), {at(9), at(10)}, std::nullopt}};
    EXPECT_FALSE(Applier::separateRequests(one, EntryDetails{}, at(9), at(10), c.catalog));
    EXPECT_FALSE(Applier::separateRequests({}, EntryDetails{}, at(9), at(10), c.catalog));
}

// ---- Shares ----

TEST(SplitApplierPrepare, SharesOnTheEntrysProjectTakeItsTaskAndFlag)
{
    CatalogCase c;
    // No stretches are passed, so the suggestion has only percentages, and prepare() answers with
    // one request that carries shares instead of several requests.
    const auto s = suggestion(at(9), at(12), {part(onAlpha, 60), part(onBeta, 40, "b1")});
    const auto prepared = Applier::prepare(s, alphaEntry(at(9), at(12)), std::nullopt, c.catalog);
    // std::get throws if the preparation is a blocker, which fails the test. get_if gives null if
    // separate requests came back, which the next line catches.
    const auto* shares = std::get_if<Applier::Shares>(&std::get<Applier::Prepared>(prepared));
    ASSERT_TRUE(shares);
    const EntryRequest& request = shares->request;
    EXPECT_EQ(request.start, at(9));
    EXPECT_EQ(request.stop, at(12));
    EXPECT_FALSE(request.describeParts);
    EXPECT_EQ(request.details.description, QStringLiteral("Work"));
    // Alpha's part named no task and Alpha is not billable in the catalog, so both a1 and the true
    // flag on the first share come from the entry. Beta's come from its part and its project.
    const std::vector<SplitPart> expected{
        SplitPart{QStringLiteral("alpha"), QStringLiteral("a1"), true, 60, std::nullopt},
        SplitPart{QStringLiteral("beta"), QStringLiteral("b1"), true, 40, std::nullopt},
    };
    EXPECT_EQ(request.details.shares, expected);
    EXPECT_EQ(request.details.projectId, QStringLiteral("alpha"));
    EXPECT_EQ(request.details.taskId, QStringLiteral("a1"));
}

// The request as a whole also needs a project, and it takes the one with the highest percentage:
// Beta with 60 against 40, although Alpha comes first and is the entry's own. The entry's task a1
// is not kept, since it belongs to Alpha.
TEST(SplitApplierPrepare, TheLargestShareGivesTheDetailsTheirProject)
{
    CatalogCase c;
    const auto s = suggestion(at(9), at(12), {part(onAlpha, 40), part(onBeta, 60)});
    const auto prepared = Applier::prepare(s, alphaEntry(at(9), at(12)), std::nullopt, c.catalog);
    const auto& request = std::get<Applier::Shares>(std::get<Applier::Prepared>(prepared)).request;
    EXPECT_EQ(request.details.projectId, QStringLiteral("beta"));
    EXPECT_EQ(request.details.taskId, std::nullopt);
    EXPECT_EQ(request.details.isBillable, true);
    // shares() is not given the entry, so Alpha has the catalog's flag here. Carrying over the
    // entry's task and flag is left to prepare().
    const auto shares = Applier::shares(s, c.catalog);
    ASSERT_TRUE(shares);
    EXPECT_FALSE((*shares)[0].isBillable) << "Alpha is not billable by itself";
}

// A repository target with no project behind it blocks the whole split, whether or not the
// suggestion has stretches. The rules passed in require nothing, so the blocker cannot come from a
// missing detail.
TEST(SplitApplierPrepare, APartWithoutAProjectIsUnlinked)
{
    CatalogCase c;
    const Target repository = Target::repository(repo("tools"));
    const std::vector<std::pair<const char*, SplitSuggestion>> cases{
        {"with stretches",
         suggestion(at(9), at(12), {part(onAlpha, 50), part(repository, 50)}, {{onAlpha, at(9)}, {repository, at(10)}})},
        {"without", suggestion(at(9), at(12), {part(onAlpha, 50), part(repository, 50)})},
    };
    for (const auto& [name, s] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Applier::prepare(s, alphaEntry(at(9), at(12)), rules(), c.catalog),
                  Applier::Preparation(Applier::Blocker(Applier::Unlinked{})));
    }
    // Called directly, both functions return an empty optional for such a part; they do not skip
    // it and return the rest.
    EXPECT_FALSE(Applier::stretches(cases[0].second, c.catalog));
    EXPECT_FALSE(Applier::shares(cases[1].second, c.catalog));
}

// ---- Blockers and messages ----

TEST(SplitApplierPrepare, TheFirstMissingDetailBlocks)
{
    CatalogCase c;
    auto request = [](std::optional<QString> project, QString description, std::vector<QString> tags = {}) {
        return EntryRequest{.details = EntryDetails{.description = std::move(description),
                                                    .projectId = std::move(project),
                                                    .tagIds = std::move(tags)},
                            .start = at(9),
                            .stop = at(10),
                            .describeParts = std::nullopt};
    };
    struct Case {
        const char* name;
        std::optional<QuorvelKit::EntryRules> rules;
        EntryRequest request;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"no rules", std::nullopt, request(std::nullopt, ""), std::nullopt},
        {"a description", rules(true), request("alpha", "  "), QStringLiteral("Needs a description")},
        {"a project", rules(false, true), request(std::nullopt, "x"), QStringLiteral("Needs a project")},
        {"a tag", rules(false, false, false, true), request("alpha", "x"), QStringLiteral("Needs a tag")},
        {"a task on Acme's project", rules(false, false, true), request("alpha", "x"), QStringLiteral("Needs a task on Alpha")},
        {"description before tag", rules(true, false, false, true), request("alpha", ""), QStringLiteral("Needs a description")},
        {"nothing missing", rules(true, true, false, true), request("alpha", "x", {"t1"}), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Applier::blocker({k.request}, k.rules, c.catalog), k.expected);
    }
}

// With describeParts set, each share needs a description of its own, and the "Work" on the request
// does not stand in for it. Shares are checked in order: in the first case Alpha and Gamma pass,
// Beta has a blank description, and the last share's missing task is not reached.
TEST(SplitApplierPrepare, ASplitRequestNamesItsFirstShareThatLacksSomething)
{
    CatalogCase c;
    auto split = [](std::vector<SplitPart> shares) {
        return EntryRequest{.details = EntryDetails{.description = QStringLiteral("Work"),
                                                    .projectId = QStringLiteral("alpha"),
                                                    .shares = std::move(shares)},
                            .start = at(9),
                            .stop = at(10),
                            .describeParts = true};
    };
    auto share = [](std::optional<QString> project, std::optional<QString> description,
                    std::optional<QString> task = std::nullopt) {
        // Every share gets 25 percent whatever their number, so most cases do not add up to 100.
        // blocker() looks at missing details and does not object to the total.
        return SplitPart{std::move(project), std::move(task), false, 25, std::move(description)};
    };
    struct Case {
        const char* name;
        QuorvelKit::EntryRules rules;
        EntryRequest request;
        QString expected;
    };
    const std::vector<Case> cases{
        {"a description at the share on Beta, a task after it", rules(true, false, true),
         split({share("alpha", "Fix", "a1"), share("gamma", "Docs", "g1"), share("beta", " ", "b1"),
                share("gamma", "x")}),
         QStringLiteral("Needs a description for Beta")},
        {"a description at a share without a project", rules(true),
         split({share("alpha", "Fix"), share(std::nullopt, "")}), QStringLiteral("Needs a description for a part")},
        {"a task at a share on Gamma", rules(false, false, true),
         split({share("alpha", std::nullopt, "a1"), share("gamma", std::nullopt)}),
         QStringLiteral("Needs a task on Gamma")},
        {"a project at a share", rules(false, true), split({share("alpha", std::nullopt), share(std::nullopt, std::nullopt)}),
         QStringLiteral("Needs a project")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Applier::blocker({k.request}, k.rules, c.catalog), k.expected);
    }
}

TEST(SplitApplierPrepare, FieldMessages)
{
    CatalogCase c;
    using QuorvelKit::DetailField;
    // Despite the variable's name this is the catalog's Alpha, hence "Alpha" in the task message
    // below. Only the task message uses the project, and it falls back to "its project" when given
    // null.
    const QuorvelAPI::ProjectResponse* acme = c.catalog.project(QStringLiteral("alpha"));
    EXPECT_EQ(Applier::fieldMessage(DetailField::description, acme), QStringLiteral("Needs a description"));
    EXPECT_EQ(Applier::fieldMessage(DetailField::projectId, nullptr), QStringLiteral("Needs a project"));
    EXPECT_EQ(Applier::fieldMessage(DetailField::taskId, acme), QStringLiteral("Needs a task on Alpha"));
    EXPECT_EQ(Applier::fieldMessage(DetailField::taskId, nullptr), QStringLiteral("Needs a task on its project"));
    EXPECT_EQ(Applier::fieldMessage(DetailField::tagIds, nullptr), QStringLiteral("Needs a tag"));
}

TEST(SplitApplierPrepare, MissingDetailsNamesTheProjectOrAnEntry)
{
    TrackerStub stub;
    stub.setProjects(projects());
    auto request = [](std::optional<QString> project, std::optional<Instant> stop) {
        return EntryRequest{.details = EntryDetails{.projectId = std::move(project)},
                            .start = at(9),
                            .stop = stop,
                            .describeParts = std::nullopt};
    };
    // This has to run before the settings are stored below: until then the tracker has no rules,
    // and even a request without a description passes.
    EXPECT_EQ(Applier::missingDetails({request("alpha", at(10))}, *stub.tracker), std::nullopt) << "no rules yet";

    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.requireDescription = true;
    QuorvelTest::probe(*stub.tracker).setSettings(settings);
    // The running request comes first and is skipped, so the message is about the second one. The
    // prefix is the project's name, or "An entry" when the request has no project or one the
    // tracker does not know.
    EXPECT_EQ(Applier::missingDetails({request("alpha", std::nullopt), request("alpha", at(10))}, *stub.tracker),
              QStringLiteral("Alpha: A description is required in this workspace."));
    EXPECT_EQ(Applier::missingDetails({request(std::nullopt, at(10))}, *stub.tracker),
              QStringLiteral("An entry: A description is required in this workspace."));
    EXPECT_EQ(Applier::missingDetails({request("unknown", at(10))}, *stub.tracker),
              QStringLiteral("An entry: A description is required in this workspace."));
    EXPECT_EQ(Applier::missingDetails({request("alpha", std::nullopt)}, *stub.tracker), std::nullopt)
        << "a running request is skipped";
}

// ---- The drift cut ----

TEST(SplitApplierPrepare, ADriftCutLiesStrictlyInsideTheEntry)
{
    const std::vector<SplitPart> parts{SplitPart{QStringLiteral("beta"), std::nullopt, true, 100, std::nullopt}};
    const auto stopped = alphaEntry(at(9), at(12));
    struct Case {
        const char* name;
        TimeEntryResponse entry;
        Instant moment;
        bool cut;
    };
    const std::vector<Case> cases{
        {"at the start", stopped, at(9), false},
        {"before the start", stopped, at(8), false},
        {"at the stop", stopped, at(12), false},
        {"after the stop", stopped, at(13), false},
        {"inside", stopped, at(10), true},
        {"long after a running entry's start", alphaEntry(at(9), std::nullopt), QuorvelTest::march(40), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Applier::requests(k.entry, k.moment, parts).has_value(), k.cut);
    }
    EXPECT_FALSE(Applier::requests(stopped, at(10), {})) << "no parts";

    // The pair is copied out of the temporary optional. Binding it by reference would leave both
    // names dangling after this statement.
    const auto [before, after] = *Applier::requests(stopped, at(10), parts);
    // The part before the cut keeps all the entry's details and changes only its stop. The part
    // after takes project and task from the given part, so a1 disappears, while the description
    // stays the entry's.
    EXPECT_EQ(before, (EntryRequest{QuorvelKit::details(stopped), at(9), at(10), std::nullopt}));
    EXPECT_EQ(after.start, at(10));
    EXPECT_EQ(after.stop, at(12));
    EXPECT_EQ(after.details.projectId, QStringLiteral("beta"));
    EXPECT_EQ(after.details.taskId, std::nullopt);
    EXPECT_EQ(after.details.description, QStringLiteral("Work"));
    EXPECT_FALSE(after.describeParts);
    const auto running = Applier::requests(alphaEntry(at(9), std::nullopt), at(10), parts);
    EXPECT_FALSE(running->second.stop);
}

// Part descriptions count only if the entry was already described per part. Then a single part's
// text, trimmed, becomes the description of the whole second request, while two parts keep "Work"
// on the request and set describeParts. If the entry was not described that way, the texts given
// with the parts are ignored.
TEST(SplitApplierPrepare, ADriftCutCarriesPerPartDescriptions)
{
    // Split 50/50 with descriptions of its own: described per part.
    TimeEntryResponse described = splitEntry("e1", at(9), at(12), {share("alpha", 50), share("beta", 50)});
    described.shares[0].description = QStringLiteral("Fix");
    described.shares[1].description = QStringLiteral("Docs");
    const TimeEntryResponse plain = splitEntry("e2", at(9), at(12), {share("alpha", 50), share("beta", 50)});

    // The blanks around the text show that it is trimmed on the way into the request.
    const std::vector<SplitPart> one{SplitPart{QStringLiteral("gamma"), std::nullopt, false, 100, QStringLiteral("  Fix  ")}};
    const std::vector<SplitPart> two{SplitPart{QStringLiteral("alpha"), std::nullopt, false, 50, QStringLiteral("Fix")},
                                     SplitPart{QStringLiteral("gamma"), std::nullopt, false, 50, QStringLiteral("")}};
    struct Case {
        const char* name;
        TimeEntryResponse entry;
        std::vector<SplitPart> parts;
        QString description;
        std::optional<bool> describeParts;
    };
    const std::vector<Case> cases{
        {"described, into one part", described, one, QStringLiteral("Fix"), std::nullopt},
        {"described, into two parts", described, two, QStringLiteral("Work"), true},
        {"not described, into one part", plain, one, QStringLiteral("Work"), std::nullopt},
        {"not described, into two parts", plain, two, QStringLiteral("Work"), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto cut = Applier::requests(k.entry, at(10), k.parts);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->second.details.description, k.description);
        // Comparing the optionals tells an unset flag apart from an explicit false.
        EXPECT_EQ(cut->second.describeParts, k.describeParts);
        EXPECT_EQ(cut->first.details.shares, QuorvelKit::details(k.entry).shares) << "the part before keeps the split";
    }
}

// ---- Seconds per part ----

TEST(SplitApplierPrepare, RoundedSecondsShareWholeMinutes)
{
    struct Case {
        const char* name;
        std::vector<qint64> percents;
        double seconds;
        // Whole minutes in seconds are exact as doubles, so comparing them for equality is sound.
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {"91 minutes over 50/30/20", {50, 30, 20}, 5430, {2760, 1620, 1080}},
        {"61 minutes over 50/50", {50, 50}, 61 * 60, {1860, 1800}},
        {"a negative length", {50, 50}, -600, {0, 0}},
        {"29 seconds round down", {50, 50}, 29, {0, 0}},
        {"30 seconds round up", {100}, 30, {60}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<SplitSuggestion::Part> parts;
        // All parts share one project and still get a result each, in the order of the parts.
        for (qint64 percent : k.percents) parts.push_back(part(Target::project("p"), percent));
        // The suggestion covers one hour, but the results follow the seconds argument: its range
        // plays no part in the division.
        EXPECT_EQ(Applier::roundedSeconds(suggestion(at(9), at(10), parts), k.seconds), k.expected);
    }
}

} // namespace SplitApplierPrepareTests
