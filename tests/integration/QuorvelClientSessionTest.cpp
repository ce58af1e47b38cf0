// A facade over the app's network access manager and the stateful stand-in:
// sign in, read the user, and take an entry through its whole life.
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/QuorvelClient.h"
#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "IsoInstant.h"
#include "Records/MeResponse.h"
#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinTimeEntries.h"
#include "support/Async.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace QuorvelAPI;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::QuorvelClient;
using QuorvelTest::isoInstant;

namespace {

const QString signInEmail = QStringLiteral("ann@example.com");

TEST(QuorvelClientSession, SignsInAndTakesAnEntryThroughItsLife)
{
    QuorvelStandin::StandinServer server;
    ASSERT_TRUE(server.listen());
    server.auth().addUser(signInEmail, QStringLiteral("secret-pw"), QStringLiteral("Ann Example"));
    server.account();
    server.timeEntries();

    // The session and the client keep pointers to this manager, so it is declared before them;
    // locals are destroyed in reverse order and it goes last.
    QNetworkAccessManager urlSession;
    // Written with a trailing "/": the facade must not double it.
    QuorvelKit::AuthSession session(server.url(QStringLiteral("/")), std::make_shared<QuorvelKit::MemoryTokenStore>(),
                                    QStringLiteral("Linux app on box"), &urlSession);
    QuorvelTest::waitFor(session.signIn(signInEmail, QStringLiteral("secret-pw")));
    // Counted after signing in and before the client's first call. The loop at the end uses it as
    // the index where token-bearing requests begin.
    const int signInRequests = server.requestCount();
    auto client = std::make_shared<QuorvelClient>(&session, &urlSession);

    const MeResponse me = QuorvelTest::waitFor(client->me());
    // An ASSERT leaves the test on failure, so the dereference on the next line can't meet an
    // empty value.
    ASSERT_TRUE(me.currentWorkspace());
    const QString workspace = me.currentWorkspace()->id;

    const EntryRequest request{.details = EntryDetails{.description = QStringLiteral("Standup")},
                               .start = isoInstant("2030-01-07T09:00:00Z"),
                               .stop = isoInstant("2030-01-07T09:30:00Z"),
                               .describeParts = std::nullopt};
    const TimeEntryResponse created =
        QuorvelTest::waitFor(client->createTimeEntry(QStringLiteral("e-1"), request, workspace));
    EXPECT_EQ(created.description, QStringLiteral("Standup"));

    // The entry starts at 09:00 on 7 January, inside the window from 7 to 14 January, so exactly
    // one is expected.
    const auto week =
        QuorvelTest::waitFor(client->listTimeEntries(workspace, isoInstant("2030-01-07T00:00:00Z"), isoInstant("2030-01-14T00:00:00Z")));
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].id, QStringLiteral("e-1"));

    EntryRequest renamed = request;
    renamed.details.description = QStringLiteral("Planning");
    // The update passes the version from creation and must hand back a different one, which the
    // delete below then passes on.
    const TimeEntryResponse updated =
        QuorvelTest::waitFor(client->updateTimeEntry(QStringLiteral("e-1"), workspace, renamed, created.version));
    EXPECT_EQ(updated.description, QStringLiteral("Planning"));
    EXPECT_NE(updated.version, created.version);

    QuorvelTest::waitFor(client->deleteTimeEntry(QStringLiteral("e-1"), workspace, updated.version));
    EXPECT_TRUE(server.timeEntries().entries(workspace).isEmpty());

    const auto requests = server.requests();
    // Without a request after sign-in, the Authorization check in the else branch would never run.
    ASSERT_GT(requests.size(), signInRequests);
    // The token is read here, after the last call, so the comparison holds only while the session
    // has kept one access token throughout.
    for (int i = 0; i < requests.size(); ++i) {
        EXPECT_FALSE(requests[i].path.startsWith("//")) << requests[i].path.constData();
        if (i < signInRequests)
            EXPECT_FALSE(requests[i].header("Authorization")) << requests[i].path.constData();
        else
            EXPECT_EQ(requests[i].header("Authorization"), "Bearer " + session.currentAccessToken().value_or(QString()).toUtf8())
                << requests[i].path.constData();
    }
}

} // namespace
