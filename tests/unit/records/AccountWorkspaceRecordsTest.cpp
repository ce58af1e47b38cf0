/*
 * Checks that workspace, member, invitation and OAuth consent records decode from JSON and encode
 * back as agreed. The work is mostly one table of named rows run by RecordCaseTest, and many rows
 * start from a base object declared above the table and edit a copy with with() or without(). A
 * failure row names both the path of the bad key and the error kind: keyNotFound for a missing
 * required key, typeMismatch for the wrong JSON type, dataCorrupted for the right type holding an
 * unacceptable value. Enum case order and equality on an optional field do not fit the table, so
 * they have plain tests after it.
 */
#include "Records/AcceptedInvitationResponse.h"
#include "Records/CreateWorkspaceRequest.h"
#include "Records/InvitationPreview.h"
#include "Records/InvitationResponse.h"
#include "Records/InviteRequest.h"
#include "Records/MemberResponse.h"
#include "Records/OAuthAuthorizationPreview.h"
#include "Records/OAuthAuthorizationRequest.h"
#include "Records/OAuthConsentRequest.h"
#include "Records/OAuthRedirectResponse.h"
#include "Records/OrganizationRole.h"
#include "Records/SentInvitationResponse.h"
#include "Records/UpdateMemberRequest.h"
#include "Records/WorkspaceSettingsRequest.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"

#include "support/RecordCases.h"

#include "JsonEdits.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Settings without their two optional fields.
const QJsonObject workspaceSettings{{"name", "Acme"},
                                    {"currency", "EUR"},
                                    {"onlyAdminsCreateProjects", false},
                                    {"onlyAdminsCreateTags", true},
                                    {"requireDescription", false},
                                    {"requireProject", true},
                                    {"requireTask", false},
                                    {"requireTag", false}};

// Holds neither hourlyRate nor laborCost, so MemberWithoutRates can require that absent rates stay
// absent when written. MemberZeroRates adds a rate of 0 and expects its key back, because zero is
// a value and not the same as unset. joinedAt needs its time part: the bare day 2023-11-20 is
// dataCorrupted.
const QJsonObject workspaceMember{{"userId", "u-2"},
                                  {"fullName", "Jonas"},
                                  {"email", "jonas@example.com"},
                                  {"role", "member"},
                                  {"joinedAt", "2023-11-20T14:03:07Z"}};

// Serves at two depths. On its own it is an InvitationResponse body, where isExpired must be a
// JSON boolean and the text "true" is a typeMismatch. Placed under the key "invitation" of a
// SentInvitationResponse, the same object has its bad role reported as "invitation.role", so the
// path must include the outer key.
const QJsonObject invitation{{"id", "inv-1"},      {"email", "rosa@example.com"}, {"role", "admin"},
                             {"expiresAt", "2024-04-01T00:00:00Z"}, {"isExpired", true}, {"invitedBy", "Jonas"}};

// Valid as it stands, so a row that changes only status fails because of status. Matching is by
// exact lower-case text: "expired" decodes to InvitationStatus::expired, while "Pending" is
// dataCorrupted even though "pending" is accepted.
const QJsonObject invitationPreview{{"email", "rosa@example.com"},
                                    {"workspaceName", "Acme"},
                                    {"organizationName", "Acme Ltd"},
                                    {"invitedBy", "Jonas"},
                                    {"status", "pending"}};

// PreviewWithoutClientHost expects exactly these four keys back, so an unset optional must not be
// written as an extra null key. asksToWrite is false here and still has to be written, and leaving
// it out of the input is keyNotFound: the decoder may not quietly assume that no write access was
// asked for.
const QJsonObject clientPreview{
    {"clientName", "Codex"}, {"redirectHost", "localhost"}, {"localRedirect", true}, {"asksToWrite", false}};

// Nested under "request" in ConsentOnlyRequest. An empty object is accepted in that place too, as
// ConsentApproveFalse shows, but a consent body without the "request" key itself is keyNotFound.
const QJsonObject authorization{{"clientId", "codex"}, {"state", "s"}};

} // namespace

// GoogleTest needs the names that caseName returns to be unique in this suite and made of letters,
// digits or underscores, so give a new row a fresh name of that form. Expected values built with
// designated initialisers rely on member defaults: SettingsReads names only the two true flags,
// and the four false flags in the JSON must match the defaults of the members left out. Roles
// depend on the type: "owner" is an OrganizationRole case but is dataCorrupted in a
// WorkspaceSummary. An empty name, as in SettingsRequestNameAndCurrency, still counts as present
// and is written.
INSTANTIATE_TEST_SUITE_P(
    AccountWorkspaceRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<WorkspaceSummary>("WorkspaceSummary"),
        fixture<WorkspaceSettingsResponse>("WorkspaceSettingsResponse"),
        fixture<WorkspaceSettingsRequest>("WorkspaceSettingsRequest"),
        fixture<UpdateMemberRequest>("UpdateMemberRequest"),
        fixture<MemberResponse>("MemberResponse"),
        fixture<CreateWorkspaceRequest>("CreateWorkspaceRequest"),
        fixture<InvitationPreview>("InvitationPreview"),
        fixture<InvitationResponse>("InvitationResponse"),
        fixture<InviteRequest>("InviteRequest"),
        fixture<SentInvitationResponse>("SentInvitationResponse"),
        fixture<AcceptedInvitationResponse>("AcceptedInvitationResponse"),
        fixture<OAuthAuthorizationRequest>("OAuthAuthorizationRequest"),
        fixture<OAuthAuthorizationPreview>("OAuthAuthorizationPreview"),
        fixture<OAuthConsentRequest>("OAuthConsentRequest"),
        fixture<OAuthRedirectResponse>("OAuthRedirectResponse"),

        // Workspaces and their settings.
        failsAt<WorkspaceSummary>(
            "SummaryRoleOwner", R"({"id": "w", "organizationId": "o", "name": "W", "role": "owner"})", "role",
            Kind::dataCorrupted),
        failsAt<WorkspaceSummary>(
            "SummaryRoleCapital", R"({"id": "w", "organizationId": "o", "name": "W", "role": "Admin"})", "role",
            Kind::dataCorrupted),
        writesKeys<WorkspaceSettingsResponse>("SettingsWithoutOptionals", text(workspaceSettings),
                                              workspaceSettings.keys()),
        decodesTo<WorkspaceSettingsResponse>(
            "SettingsReads", text(with(workspaceSettings, "lockedBefore", "2024-02-01")),
            WorkspaceSettingsResponse{.name = "Acme",
                                      .currency = "EUR",
                                      .onlyAdminsCreateTags = true,
                                      .lockedBefore = "2024-02-01",
                                      .requireProject = true}),
        failsAt<WorkspaceSettingsResponse>("SettingsWithoutRequireTag",
                                           text(without(workspaceSettings, {"requireTag"})), "requireTag",
                                           Kind::keyNotFound),
        failsAt<WorkspaceSettingsResponse>("SettingsRateText", text(with(workspaceSettings, "defaultHourlyRate", "90")),
                                           "defaultHourlyRate", Kind::typeMismatch),
        writesKeys<WorkspaceSettingsRequest>("SettingsRequestNameAndCurrency", R"({"name": "", "currency": "EUR"})",
                                             {"name", "currency"}),
        failsAt<WorkspaceSettingsRequest>("SettingsRequestWithoutCurrency", R"({"name": "Acme"})", "currency",
                                          Kind::keyNotFound),
        writesKeys<UpdateMemberRequest>("UpdateMemberEmpty", "{}", {}),
        failsAt<UpdateMemberRequest>("UpdateMemberRoleOwner", R"({"role": "owner"})", "role", Kind::dataCorrupted),
        writesKeys<CreateWorkspaceRequest>("CreateWorkspaceName", R"({"name": "New"})", {"name"}),

        // Members.
        writesKeys<MemberResponse>("MemberWithoutRates", text(workspaceMember), workspaceMember.keys()),
        writesKeys<MemberResponse>("MemberZeroRates",
                                   text(with(with(workspaceMember, "hourlyRate", 0), "laborCost", 12.5)),
                                   workspaceMember.keys() + QStringList{"hourlyRate", "laborCost"}),
        failsAt<MemberResponse>("MemberJoinedAtNotADate", text(with(workspaceMember, "joinedAt", "2023-11-20")),
                                "joinedAt", Kind::dataCorrupted),

        // Invitations.
        decodesTo<InvitationPreview>("PreviewExpired", text(with(invitationPreview, "status", "expired")),
                                     InvitationPreview{.email = "rosa@example.com",
                                                       .workspaceName = "Acme",
                                                       .organizationName = "Acme Ltd",
                                                       .invitedBy = "Jonas",
                                                       .status = InvitationStatus::expired}),
        failsAt<InvitationPreview>("PreviewStatusCapital", text(with(invitationPreview, "status", "Pending")), "status",
                                   Kind::dataCorrupted),
        failsAt<InvitationResponse>("InvitationIsExpiredText", text(with(invitation, "isExpired", "true")), "isExpired",
                                    Kind::typeMismatch),
        writesKeys<InviteRequest>("InviteWithoutRole", R"({"email": "rosa@example.com"})", {"email"}),
        writesKeys<InviteRequest>("InviteWithRole", R"({"email": "rosa@example.com", "role": "member"})",
                                  {"email", "role"}),
        failsAt<SentInvitationResponse>(
            "SentInvitationUnknownRole",
            text(QJsonObject{{"invitation", with(invitation, "role", "guest")}, {"inviteUrl", "u"}, {"emailSent", false}}),
            "invitation.role", Kind::dataCorrupted),

        // Agent authorization consent.
        writesKeys<OAuthAuthorizationRequest>("AuthorizationEmpty", "{}", {}),
        decodesTo<OAuthAuthorizationRequest>("AuthorizationEmptyReads", "{}", OAuthAuthorizationRequest{}),
        writesKeys<OAuthConsentRequest>("ConsentOnlyRequest", text(QJsonObject{{"request", authorization}}),
                                        {"request"}),
        writesKeys<OAuthConsentRequest>("ConsentApproveFalse",
                                        text(QJsonObject{{"request", QJsonObject{}}, {"approve", false}}),
                                        {"request", "approve"}),
        failsAt<OAuthConsentRequest>(
            "ConsentWithoutRequest",
            text(QJsonObject{{"approve", true}, {"workspaceId", "w"}, {"allowWrite", true}}), "request",
            Kind::keyNotFound),
        writesKeys<OAuthAuthorizationPreview>("PreviewWithoutClientHost", text(clientPreview), clientPreview.keys()),
        failsAt<OAuthAuthorizationPreview>("PreviewWithoutAsksToWrite", text(without(clientPreview, {"asksToWrite"})),
                                           "asksToWrite", Kind::keyNotFound),
    }),
    RecordCaseTest::caseName);

// Pins both the membership and the order of each enum's case list. Vectors compare element by
// element, so adding, removing or moving a case fails here until the expected list is changed with
// it.
TEST(WorkspaceRecords, RoleCasesInOrder)
{
    // The extra parentheses around the vector are needed: the preprocessor does not treat braces
    // as grouping, so the comma between the cases would otherwise split the macro's arguments.
    EXPECT_EQ(allCases<WorkspaceRole>(), (std::vector{WorkspaceRole::admin, WorkspaceRole::member}));
    // This enum starts with owner, which WorkspaceRole lacks, so the two role types cannot stand
    // in for each other.
    EXPECT_EQ(allCases<OrganizationRole>(),
              (std::vector{OrganizationRole::owner, OrganizationRole::admin, OrganizationRole::member}));
    EXPECT_EQ(allCases<InvitationStatus>(), (std::vector{InvitationStatus::pending, InvitationStatus::accepted,
                                                         InvitationStatus::revoked, InvitationStatus::expired}));
}

// Both values come from the same base JSON and differ only in whether lockedBefore is present. If
// equality skipped that field, setting a lock date would look like no change at all to code that
// compares settings.
TEST(WorkspaceRecords, LockedBeforeTakesPartInEquality)
{
    const auto open = json::decodeBody<WorkspaceSettingsResponse>(text(workspaceSettings));
    // with() gives back an edited copy, so the shared base keeps no lockedBefore and the value
    // decoded above stays the unlocked one.
    const auto locked =
        json::decodeBody<WorkspaceSettingsResponse>(text(with(workspaceSettings, "lockedBefore", "2024-02-01")));
    EXPECT_NE(open, locked);
}
