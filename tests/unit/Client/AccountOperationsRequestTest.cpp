// Requests of the account-level operations as the builder makes them from a
// default Input: method, path with query, Accept and body.
#include "Client/APIProtocol.h"
#include "Client/ClientCall.h"
#include "Client/ClientErrors.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace AccountOperationsRequestTests {

using namespace QuorvelAPI;
namespace Ops = QuorvelAPI::Operations;

namespace {

// Builds the request of one operation from its descriptor and input without sending it. Without an
// argument the input is a default one, whose path parameters are empty.
template <typename Op>
BuiltRequest built(const typename Op::Input& input = {})
{
    return buildRequest(Op::descriptor, requestParts(input, CodingOptions::rest()));
}

// One operation's built request beside what is expected of it. The name only labels a failure.
struct AccountRow {
    std::string name;
    BuiltRequest request;
    QByteArray method;
    QByteArray target;
    std::optional<QByteArray> accept;  // none: no Accept at all
    bool body = false;
};

// Takes the operation as a type and builds its request from a default input, so a row needs to
// state only the expected values. Rows that leave out the last argument expect no body.
template <typename Op>
AccountRow accountRow(QByteArray method, QByteArray target, std::optional<QByteArray> accept, bool body = false)
{
    return {std::string(Op::descriptor.id), built<Op>(), std::move(method), std::move(target), std::move(accept), body};
}

// The header is compared byte for byte, so the order of the types counts. This one and jsonFirst
// name the same two types in opposite order.
const QByteArray problemFirst = "application/problem+json, application/json";
const QByteArray jsonFirst = "application/json, application/problem+json";
const QByteArray problemOnly = "application/problem+json";
const QByteArray jsonOnlyAccept = "application/json";

TEST(AccountOperationsRequest, EachRowSendsItsMethodPathAcceptAndBody)
{
    // An empty path parameter leaves its place in the path empty, which explains targets such as
    // "/api/me/passkeys/" and the double slash in "/api/auth/external//start". The shared report's
    // export shows "?format=" even by default, because its format is sent when empty, while its
    // unset step is left out. A POST does not imply a body: WebRefresh and WebLogout have none.
    const std::vector<AccountRow> rows{
        accountRow<Ops::PreviewAgentAuthorization>("POST", "/api/oauth/authorizations/preview", problemFirst, true),
        accountRow<Ops::AnswerAgentAuthorization>("POST", "/api/oauth/authorizations", problemFirst, true),
        accountRow<Ops::WebRegister>("POST", "/api/auth/web/register", jsonFirst, true),
        accountRow<Ops::WebLogin>("POST", "/api/auth/web/login", jsonFirst, true),
        accountRow<Ops::WebRefresh>("POST", "/api/auth/web/refresh", jsonFirst),
        accountRow<Ops::WebLogout>("POST", "/api/auth/web/logout", std::nullopt),
        accountRow<Ops::WebPasskeyOptions>("POST", "/api/auth/web/passkeys/options", problemFirst),
        accountRow<Ops::WebPasskeyLogin>("POST", "/api/auth/web/passkeys/login", problemFirst, true),
        accountRow<Ops::NativePasskeyOptions>("POST", "/api/auth/passkeys/options", problemFirst),
        accountRow<Ops::NativePasskeyLogin>("POST", "/api/auth/passkeys/login", problemFirst, true),
        accountRow<Ops::ListPasskeys>("GET", "/api/me/passkeys", problemFirst),
        accountRow<Ops::SavePasskey>("POST", "/api/me/passkeys", problemFirst, true),
        accountRow<Ops::PasskeyCreationOptions>("POST", "/api/me/passkeys/options", problemFirst, true),
        accountRow<Ops::RemovePasskey>("DELETE", "/api/me/passkeys/", problemOnly),
        accountRow<Ops::StartExternalSignIn>("GET", "/api/auth/external//start", problemOnly),
        accountRow<Ops::ExchangeExternalSignIn>("POST", "/api/auth/external/exchange", problemFirst, true),
        accountRow<Ops::WebExchangeExternalSignIn>("POST", "/api/auth/web/external/exchange", jsonFirst, true),
        accountRow<Ops::GetCurrentTimeEntry>("GET", "/api/me/time-entries/current", jsonOnlyAccept),
        accountRow<Ops::CreateWorkspace>("POST", "/api/workspaces", jsonFirst, true),
        accountRow<Ops::SetDefaultWorkspace>("PUT", "/api/me/default-workspace", problemOnly, true),
        accountRow<Ops::RenameOrganization>("PUT", "/api/organizations/", jsonFirst, true),
        accountRow<Ops::GetServer>("GET", "/api/server", jsonOnlyAccept),
        accountRow<Ops::ListExternalLogins>("GET", "/api/me/logins", problemFirst),
        accountRow<Ops::RemoveExternalLogin>("DELETE", "/api/me/logins/", problemOnly),
        accountRow<Ops::GetMe>("GET", "/api/me", problemFirst),
        accountRow<Ops::UpdateProfile>("PUT", "/api/me/profile", problemFirst, true),
        accountRow<Ops::UpdatePreferences>("PUT", "/api/me/preferences", problemFirst, true),
        accountRow<Ops::UpdateFirstSteps>("PUT", "/api/me/first-steps", problemFirst, true),
        accountRow<Ops::ChangePassword>("POST", "/api/me/password", problemOnly, true),
        accountRow<Ops::SendConfirmationEmail>("POST", "/api/me/confirmation-email", problemOnly),
        accountRow<Ops::ListSessions>("GET", "/api/me/sessions", problemFirst),
        accountRow<Ops::RevokeSession>("DELETE", "/api/me/sessions/", problemOnly),
        accountRow<Ops::RevokeOtherSessions>("POST", "/api/me/sessions/revoke-others", problemOnly),
        accountRow<Ops::ExportMyData>("GET", "/api/me/export", problemFirst),
        accountRow<Ops::DeleteAccount>("POST", "/api/me/delete", problemOnly, true),
        accountRow<Ops::RegisterPushDevice>("PUT", "/api/me/push-device", problemFirst, true),
        accountRow<Ops::GetAgentActivitySettings>("GET", "/api/me/agent-activity/settings", problemFirst),
        accountRow<Ops::UpdateAgentActivitySettings>("PUT", "/api/me/agent-activity/settings", problemFirst, true),
        accountRow<Ops::UploadAgentSessions>("PUT", "/api/me/agent-activity/sessions", problemFirst, true),
        accountRow<Ops::ListRepositoryLinks>("GET", "/api/me/agent-activity/links", problemFirst),
        accountRow<Ops::ListSplitSuggestionDismissals>("GET", "/api/me/agent-activity/dismissals", problemFirst),
        accountRow<Ops::ListIgnoredRepositories>("GET", "/api/me/agent-activity/ignored", problemFirst),
        accountRow<Ops::IgnoreRepository>("PUT", "/api/me/agent-activity/ignored/", problemOnly),
        accountRow<Ops::UnignoreRepository>("DELETE", "/api/me/agent-activity/ignored/", problemOnly),
        accountRow<Ops::PreviewInvitation>("GET", "/api/invitations/", jsonOnlyAccept),
        accountRow<Ops::AcceptInvitation>("POST", "/api/invitations//accept", jsonFirst),
        accountRow<Ops::ReadSharedReport>("GET", "/api/shared/", problemFirst),
        accountRow<Ops::ExportSharedReport>("GET", "/api/shared//export?format=",
                                     "application/problem+json, text/csv, "
                                     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, application/pdf"),
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.request.request.method, r.method);
        EXPECT_EQ(r.request.request.path, r.target);
        // An absent header compares equal to no value, so the row without an expected Accept fails
        // if one is sent, even an empty one.
        EXPECT_EQ(r.request.request.headerFields.value("Accept"), r.accept);
        if (r.body) {
            // Has to stop the test when there is no body, because the length check below reads it.
            ASSERT_TRUE(r.request.body);
            EXPECT_EQ(r.request.request.headerFields.value("Content-Type"), QByteArray("application/json; charset=utf-8"));
            // The length is the size of the encoded bytes, which can exceed the number of
            // characters.
            EXPECT_EQ(r.request.request.headerFields.value("Content-Length"), QByteArray::number(r.request.body->size()));
        } else {
            // Without a body both content headers must be absent, also for POST and PUT. A
            // Content-Length of 0 would fail here.
            EXPECT_FALSE(r.request.body);
            EXPECT_FALSE(r.request.request.headerFields.contains("Content-Type"));
            EXPECT_FALSE(r.request.request.headerFields.contains("Content-Length"));
        }
        // No operation here sets a header field of its own besides these.
        for (const auto& [name, value] : r.request.request.headerFields.fields())
            EXPECT_TRUE(name == "Accept" || name == "Content-Type" || name == "Content-Length") << name.constData();
    }
}

// Every row's id is the name of its Client method ("register" is register_).
TEST(AccountOperationsRequest, EveryRowIsNamedAfterItsMethod)
{
    // The macro is applied to each entry of the operation list and turns it into a pair: the
    // method's name as text and the id from the type's descriptor. An operation added to that list
    // is checked here without a new row.
    const std::vector<std::pair<std::string_view, std::string_view>> rows{
#define QUORVEL_ROW_NAME(name, Type) {#name, Operations::Type::descriptor.id},
        QUORVEL_API_OPERATIONS(QUORVEL_ROW_NAME)
#undef QUORVEL_ROW_NAME
    };
    for (const auto& [method, id] : rows) {
        SCOPED_TRACE(std::string(method));
        // The one exception is needed because register is a C++ keyword and can't name a method,
        // while the id keeps the plain word.
        EXPECT_EQ(method == "register_" ? std::string_view("register") : method, id);
    }
}

// A path parameter may contain characters that have a meaning in a URL. These cases check that
// such a value fills exactly one segment and leaves the rest of the path alone.
TEST(AccountOperationsRequest, PathParametersStayOneEscapedSegment)
{
    struct Case {
        const char* name;
        BuiltRequest request;
        QByteArray target;
    };
    // A raw slash would split the value into two segments, and a raw question mark would start the
    // query: "s/1?x=2" must become "s%2F1%3Fx%3D2". A space becomes %20 and not a plus, and a line
    // break becomes %0D%0A. Letters, digits and "-", "_", "." and "~" stay as they are, so a
    // base64url credential passes unchanged.
    const std::vector<Case> cases{
        {"credential with plus, slash and equals", built<Ops::RemovePasskey>({.path = {QStringLiteral("a+b/c=")}}),
         "/api/me/passkeys/a%2Bb%2Fc%3D"},
        {"base64url credential", built<Ops::RemovePasskey>({.path = {QStringLiteral("AbC-_9xZ")}}),
         "/api/me/passkeys/AbC-_9xZ"},
        {"session with slash and question mark", built<Ops::RevokeSession>({.path = {QStringLiteral("s/1?x=2")}}),
         "/api/me/sessions/s%2F1%3Fx%3D2"},
        {"organization with slash and question mark",
         built<Ops::RenameOrganization>({.path = {QStringLiteral("o/1?")}}), "/api/organizations/o%2F1%3F"},
        {"lower-case hex hash", built<Ops::IgnoreRepository>({.path = {QStringLiteral("0123456789abcdef")}}),
         "/api/me/agent-activity/ignored/0123456789abcdef"},
        {"provider with a space", built<Ops::StartExternalSignIn>({.path = {QStringLiteral("git hub")}}),
         "/api/auth/external/git%20hub/start"},
        {"provider with a slash", built<Ops::RemoveExternalLogin>({.path = {QStringLiteral("a/b")}}),
         "/api/me/logins/a%2Fb"},
        {"invitation token with a space", built<Ops::PreviewInvitation>({.path = {QStringLiteral("t 1")}}),
         "/api/invitations/t%201"},
        {"the same token to accept", built<Ops::AcceptInvitation>({.path = {QStringLiteral("t 1")}}),
         "/api/invitations/t%201/accept"},
        {"share token of unreserved characters", built<Ops::ReadSharedReport>({.path = {QStringLiteral("AZaz09-_.~")}}),
         "/api/shared/AZaz09-_.~"},
        {"share token with a line break", built<Ops::ExportSharedReport>({.path = {QStringLiteral("a\r\nb")}}),
         "/api/shared/a%0D%0Ab/export?format="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.request.path, c.target);
    }

    // Ignoring and unignoring build the same request but for the method.
    const auto ignore = built<Ops::IgnoreRepository>({.path = {QStringLiteral("abc123")}});
    // Both are built from the same hash, so any other difference between the two requests would
    // come from their descriptors.
    const auto unignore = built<Ops::UnignoreRepository>({.path = {QStringLiteral("abc123")}});
    EXPECT_EQ(ignore.request.method, "PUT");
    EXPECT_EQ(unignore.request.method, "DELETE");
    EXPECT_EQ(ignore.request.path, unignore.request.path);
    // Covers the Accept value as well as the absence of content headers, since neither request has
    // a body.
    EXPECT_EQ(ignore.request.headerFields, unignore.request.headerFields);
    EXPECT_EQ(ignore.body, unignore.body);
}

// Dots are unreserved characters, so escaping leaves "." and ".." as they are. URL handling may
// then resolve them as path steps: "/api/me/passkeys/.." would become "/api/me/". They are
// therefore refused and not escaped.
TEST(AccountOperationsRequest, DotSegmentsAreRefusedForEveryPathParameter)
{
    // Each operation is a type of its own, so a lambda wraps each build to give them one signature
    // for the loops below. The name is there for the failure message.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> operations{
        {"removePasskey", [](const QString& v) { built<Ops::RemovePasskey>({.path = {v}}); }},
        {"startExternalSignIn", [](const QString& v) { built<Ops::StartExternalSignIn>({.path = {v}}); }},
        {"removeExternalLogin", [](const QString& v) { built<Ops::RemoveExternalLogin>({.path = {v}}); }},
        {"renameOrganization", [](const QString& v) { built<Ops::RenameOrganization>({.path = {v}}); }},
        {"revokeSession", [](const QString& v) { built<Ops::RevokeSession>({.path = {v}}); }},
        {"ignoreRepository", [](const QString& v) { built<Ops::IgnoreRepository>({.path = {v}}); }},
        {"unignoreRepository", [](const QString& v) { built<Ops::UnignoreRepository>({.path = {v}}); }},
        {"previewInvitation", [](const QString& v) { built<Ops::PreviewInvitation>({.path = {v}}); }},
        {"acceptInvitation", [](const QString& v) { built<Ops::AcceptInvitation>({.path = {v}}); }},
        {"readSharedReport", [](const QString& v) { built<Ops::ReadSharedReport>({.path = {v}}); }},
        {"exportSharedReport", [](const QString& v) { built<Ops::ExportSharedReport>({.path = {v}}); }},
    };
    for (const auto& [name, build] : operations) {
        // These two values are the only ones with a special meaning as a whole segment.
        for (const QString& value : {QStringLiteral("."), QStringLiteral("..")}) {
            SCOPED_TRACE(std::string(name) + " " + value.toStdString());
            // The error comes while the request is being built, so no request exists that could be
            // sent.
            EXPECT_THROW(build(value), InvalidPathParameterError);
        }
        // Three dots are an ordinary segment. The check must compare the whole value and not look
        // for dots in it.
        EXPECT_NO_THROW(build(QStringLiteral("...")));
    }
}

// The order of the query is fixed by the operation and not by the order in which a caller fills
// the fields. Optional items that are not set are left out, and if none is left the question mark
// goes too.
TEST(AccountOperationsRequest, QueryItemsGoInTheirTableOrder)
{
    // Filled in another order than the table's.
    Ops::StartExternalSignIn::Input all{.path = {QStringLiteral("github")}};
    // The fields are set in exactly the reverse of the expected order, so a builder that followed
    // the assignments would fail.
    all.query.acceptTerms = true;
    all.query.timeZone = QStringLiteral("Europe/Berlin");
    all.query.invitation = QStringLiteral("inv 1");
    all.query.returnTo = QStringLiteral("/w");
    // The plus has to arrive as %2B, because many servers read a raw plus in a query as a space.
    // The equals sign becomes %3D.
    all.query.codeChallenge = QStringLiteral("c+h=");
    // Colon and slashes are escaped in a query value too, which gives
    // "quorvel%3A%2F%2Fauth%2Fcallback".
    all.query.redirectUri = QStringLiteral("quorvel://auth/callback");

    Ops::StartExternalSignIn::Input onlyTerms{.path = {QStringLiteral("github")}};
    // false is a value that was set, so it is sent as "acceptTerms=false". Only an unset item is
    // left out.
    onlyTerms.query.acceptTerms = false;

    struct Case {
        const char* name;
        BuiltRequest request;
        QByteArray target;
    };
    // The pairs of cases tell unset from falsy values: a step of 0 or -1 and an includeNoProject
    // of false are sent, while the same fields left unset add nothing. A format of "a b&c" must
    // become "a%20b%26c", or the ampersand would start another item.
    const std::vector<Case> cases{
        {"start with all six", built<Ops::StartExternalSignIn>(all),
         "/api/auth/external/github/start?redirectUri=quorvel%3A%2F%2Fauth%2Fcallback&codeChallenge=c%2Bh%3D"
         "&returnTo=%2Fw&invitation=inv%201&timeZone=Europe%2FBerlin&acceptTerms=true"},
        {"start with only acceptTerms false", built<Ops::StartExternalSignIn>(onlyTerms),
         "/api/auth/external/github/start?acceptTerms=false"},
        {"start with none", built<Ops::StartExternalSignIn>({.path = {QStringLiteral("github")}}),
         "/api/auth/external/github/start"},
        {"read without step", built<Ops::ReadSharedReport>({.path = {QStringLiteral("t")}}), "/api/shared/t"},
        {"read with step -1", built<Ops::ReadSharedReport>({.path = {QStringLiteral("t")}, .query = {.step = -1}}),
         "/api/shared/t?step=-1"},
        {"export with step 0",
         built<Ops::ExportSharedReport>({.path = {QStringLiteral("t")}, .query = {QStringLiteral("csv"), 0}}),
         "/api/shared/t/export?format=csv&step=0"},
        {"export without step",
         built<Ops::ExportSharedReport>({.path = {QStringLiteral("t")}, .query = {QStringLiteral("pdf")}}),
         "/api/shared/t/export?format=pdf"},
        {"export format escaped",
         built<Ops::ExportSharedReport>({.path = {QStringLiteral("t")}, .query = {QStringLiteral("a b&c")}}),
         "/api/shared/t/export?format=a%20b%26c"},
        {"links without includeNoProject", built<Ops::ListRepositoryLinks>(), "/api/me/agent-activity/links"},
        {"links with includeNoProject true", built<Ops::ListRepositoryLinks>({.query = {.includeNoProject = true}}),
         "/api/me/agent-activity/links?includeNoProject=true"},
        {"links with includeNoProject false", built<Ops::ListRepositoryLinks>({.query = {.includeNoProject = false}}),
         "/api/me/agent-activity/links?includeNoProject=false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path holds the query as well, so this one comparison covers names, order and
        // escaping.
        EXPECT_EQ(c.request.request.path, c.target);
    }
}

} // namespace

} // namespace AccountOperationsRequestTests
