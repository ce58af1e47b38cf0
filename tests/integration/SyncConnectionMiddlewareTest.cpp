// The live-sync connection header on requests, read anew for each sending.
#include "ClientHarness.h"
#include "Operations/SignInOperations.h"
#include "Records/LogoutRequest.h"

#include "Client/Client.h"
#include "Connection/SyncConnectionMiddleware.h"
#include "Operations/SignInOperations.h"
#include "Records/LogoutRequest.h"

using namespace QuorvelAPI;
using QuorvelKit::SyncConnection;
using QuorvelKit::SyncConnectionMiddleware;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::FunctionMiddleware;
using Next = ClientMiddleware::Next;

namespace {

class SyncConnectionMiddlewareTest : public ClientHarness {
protected:
    // A middleware that puts the header on the request before the one under test sees it. With
    // std::nullopt it passes the request through unchanged.
    std::shared_ptr<ClientMiddleware> presetting(std::optional<QByteArray> value)
    {
        return std::make_shared<FunctionMiddleware>(
            QStringLiteral("Preset"), [value](HTTPRequest request, std::optional<QByteArray> body, QUrl url, Next next) {
                if (value) request.headerFields.append("X-Sync-Connection", *value);
                return next(std::move(request), std::move(body), std::move(url));
            });
    }

    // Returns every value sent under the header's name, matched without regard to case. A list is
    // needed to tell replacing from adding: an added header would show up as two values.
    QList<QByteArray> sentValues(std::optional<QString> id, std::optional<QByteArray> preset)
    {
        // Drops the requests of earlier calls in the same test, so that index 0 below is the
        // logout sent here.
        server.clearRequests();
        server.script("POST", "/api/auth/logout", Answer::empty(204));
        connection->setConnectionId(std::move(id));
        // The preset comes first in the list, so the header is already there when
        // SyncConnectionMiddleware runs.
        Client client = makeClient({presetting(preset), std::make_shared<SyncConnectionMiddleware>(connection)});
        QuorvelTest::waitFor(client.logout({.body = {LogoutRequest{QStringLiteral("r")}}}));
        QList<QByteArray> values;
        for (const auto& [name, value] : server.requests().value(0).headers)
            if (name.compare("X-Sync-Connection", Qt::CaseInsensitive) == 0) values.append(value);
        return values;
    }

    // Shared with the middleware, so a test can change the id after the client was made.
    std::shared_ptr<SyncConnection> connection = std::make_shared<SyncConnection>();
};

// Covers id and preset, each present or absent. With an id, exactly one value arrives and an "old"
// preset is replaced; without an id, a preset stays as it is and no header is added.
TEST_F(SyncConnectionMiddlewareTest, SetsReplacesOrKeepsTheHeader)
{
    EXPECT_EQ(sentValues(std::nullopt, std::nullopt), QList<QByteArray>{});
    EXPECT_EQ(sentValues(QStringLiteral("conn-1"), std::nullopt), QList<QByteArray>{"conn-1"});
    EXPECT_EQ(sentValues(QStringLiteral("conn-1"), QByteArray("old")), QList<QByteArray>{"conn-1"});
    EXPECT_EQ(sentValues(std::nullopt, QByteArray("old")), QList<QByteArray>{"old"});
}

// One call that is sent twice, with the id changed in between; the id must not be fixed when the
// client or the call is made.
TEST_F(SyncConnectionMiddlewareTest, ASecondSendingCarriesTheIdOfThatMoment)
{
    server.script("POST", "/api/auth/logout", Answer::empty(401));
    server.script("POST", "/api/auth/logout", Answer::empty(204));
    connection->setConnectionId(QStringLiteral("first"));
    // Stands before SyncConnectionMiddleware, so each `next` runs that middleware again. Placed
    // after it, both sendings would carry the header set once.
    auto repeating = std::make_shared<FunctionMiddleware>(
        QStringLiteral("Repeat"),
        [this](HTTPRequest request, std::optional<QByteArray> body, QUrl url, Next next) -> QCoro::Task<ResponseWithBody> {
            // Passes copies, because the same request, body and URL are needed for the second
            // sending, which may then move them.
            auto first = co_await next(request, body, url);
            connection->setConnectionId(QStringLiteral("second"));
            co_return co_await next(std::move(request), std::move(body), std::move(url));
        });
    Client client = makeClient({repeating, std::make_shared<SyncConnectionMiddleware>(connection)});
    // The caller gets the second scripted answer, the 204, and not the 401 of the first sending.
    QuorvelTest::waitFor(client.logout({.body = {LogoutRequest{QStringLiteral("r")}}})).noContent();
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[0].header("X-Sync-Connection"), QByteArray("first"));
    EXPECT_EQ(server.requests()[1].header("X-Sync-Connection"), QByteArray("second"));
}

} // namespace
