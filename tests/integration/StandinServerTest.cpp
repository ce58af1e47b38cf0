// The stand-in's own promises: it logs requests exactly as they came, serves
// several on one connection and bounds what it reads.
#include "standin/StandinServer.h"
#include "support/QtPrinters.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using QuorvelStandin::Answer;
using QuorvelStandin::StandinServer;

namespace {

// Talks to the server over plain sockets, so the bytes it logs and the bytes it answers can be
// compared exactly, with no HTTP client in between to tidy them. Each test scripts its answers or
// sets its limits before it writes a request. The reading helper gives the server some time and
// then returns whatever has arrived, so a missing answer shows up in the comparison.
QByteArray readFor(QTcpSocket& socket, StandinServer& server, int ms = 100)
{
    server.settle(ms);
    return socket.readAll();
}

TEST(StandinServer, LogsRequestsAsSentAndAnswersInTurnOnOneConnection)
{
    StandinServer server;
    ASSERT_TRUE(server.listen());
    // The script is matched on the path still encoded and without its query: the request for
    // /a%20b?x=%2F gets this answer.
    server.script("POST", "/a%20b", Answer::text(201, "first", "text/plain").header("X-One", "1"));
    server.script("GET", "/next", Answer::empty(204));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    // Both requests go out in one write, before an answer is read. The length of 3 ends the first
    // body after "abc", so the next byte begins the GET.
    socket.write("POST /a%20b?x=%2F HTTP/1.1\r\nHost: h\r\nX-Dup: 1\r\nx-dup: 2\r\nContent-Length: 3\r\n\r\nabc"
                 "GET /next HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(server.waitForRequests(2));
    const QByteArray answers = readFor(socket, server);

    const auto requests = server.requests();
    EXPECT_EQ(requests[0].requestLine, "POST /a%20b?x=%2F HTTP/1.1");
    EXPECT_EQ(requests[0].path, "/a%20b");
    EXPECT_EQ(requests[0].query, "x=%2F");
    EXPECT_EQ(requests[0].headerNames(), (QList<QByteArray>{"Host", "X-Dup", "x-dup", "Content-Length"}));
    // Counting ignores case, so X-DUP finds both X-Dup and x-dup, while the list of names keeps
    // each spelling and the order sent.
    EXPECT_EQ(requests[0].headerCount("X-DUP"), 2);
    EXPECT_EQ(requests[0].body, "abc");
    EXPECT_EQ(requests[1].requestLine, "GET /next HTTP/1.1");
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_EQ(answers, "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nX-One: 1\r\nContent-Length: 5\r\n\r\nfirst"
                       "HTTP/1.1 204 No Content\r\n\r\n");
}

TEST(StandinServer, RefusesOversizedHeadersAndBodies)
{
    StandinServer server;
    // Small limits let short requests exceed them: a header value of 300 bytes against 256, and a
    // body of 9 against 8.
    server.setLimits({.headerBytes = 256, .bodyBytes = 8});
    ASSERT_TRUE(server.listen());

    QTcpSocket big;
    big.connectToHost(QHostAddress::LocalHost, server.port());
    big.write("GET / HTTP/1.1\r\nX-Long: " + QByteArray(300, 'a') + "\r\n\r\n");
    EXPECT_TRUE(readFor(big, server).startsWith("HTTP/1.1 431 "));

    QTcpSocket body;
    body.connectToHost(QHostAddress::LocalHost, server.port());
    body.write("POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n123456789");
    EXPECT_TRUE(readFor(body, server).startsWith("HTTP/1.1 413 "));
    // Refused requests are not counted, so the total is still 0 after two attempts.
    EXPECT_EQ(server.requestCount(), 0);
}

// The health route answers in either mode; a script takes its place, and no
// other method or path answers "Healthy".
TEST(StandinServer, AnswersTheHealthCheckUnlessScripted)
{
    StandinServer server;
    ASSERT_TRUE(server.listen());
    // The lower-case text tells the scripted answer from the built-in "Healthy". The script serves
    // one request, and the second GET falls through to the route.
    server.script("GET", "/health", Answer::text(200, "healthy", "text/plain"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    socket.write("GET /health HTTP/1.1\r\nHost: h\r\n\r\n"
                 "GET /health HTTP/1.1\r\nHost: h\r\n\r\n"
                 "POST /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"
                 "GET /health/ HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(server.waitForRequests(4));
    QByteArray answers = readFor(socket, server);

    const QByteArray scripted = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nhealthy";
    const QByteArray healthy =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 7\r\n\r\nHealthy";
    ASSERT_TRUE(answers.startsWith(scripted + healthy)) << answers.toStdString();
    // With the two good answers cut off, only those to the POST and to the path with a trailing
    // slash remain, so the checks below concern just these.
    answers.remove(0, scripted.size() + healthy.size());
    EXPECT_TRUE(answers.startsWith("HTTP/1.1 501 ")) << answers.toStdString();
    EXPECT_EQ(answers.count("HTTP/1.1 501 "), 2) << answers.toStdString();
    EXPECT_FALSE(answers.contains("Healthy"));
}

} // namespace
