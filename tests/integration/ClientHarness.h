/*
 * Gives tests a client wired through the real transport to a local server, plus small helpers for
 * inspecting outcomes. The fixture starts the server before each test and hands the one shared
 * transport to each client it makes. The helpers turn an asynchronous call into a plain value by
 * blocking on it, so a test can check the thrown error or the body text directly.
 */
#pragma once

#include "Client/Client.h"
#include "Client/ClientCallError.h"
#include "Client/ClientMiddleware.h"
#include "Client/URLLoadingTransport.h"
#include "standin/StandinAuth.h"
#include "standin/StandinServer.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>

namespace QuorvelTest {

// A client over the real Qt transport, talking to a stand-in server on a
// free loopback port.
class ClientHarness : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    void TearDown() override
    {
        // The transport is let go first, then pending deleteLater() calls are carried out while
        // the server member still exists.
        transport.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QuorvelAPI::Client makeClient(std::vector<std::shared_ptr<QuorvelAPI::ClientMiddleware>> middlewares = {},
                                  QUrl base = {})
    {
        // An empty `base` stands for the server's own root address.
        return QuorvelAPI::Client(base.isEmpty() ? server.url() : base, QuorvelAPI::CodingOptions::rest(), transport,
                                  std::move(middlewares));
    }

    QuorvelStandin::StandinServer server;
    std::shared_ptr<QuorvelAPI::URLLoadingTransport> transport = std::make_shared<QuorvelAPI::URLLoadingTransport>();
};

// The ClientCallError that the task throws; a failure when it throws
// something else or nothing.
template <typename T>
QuorvelAPI::ClientCallError callErrorOf(QCoro::Task<T>&& task)
{
    try {
        QuorvelTest::waitFor(std::move(task));
    } catch (const QuorvelAPI::ClientCallError& e) {
        return e;
    } catch (const std::exception& e) {
        // The failure is recorded without ending the test, so the caller goes on with a
        // default-constructed error.
        ADD_FAILURE() << "threw another error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "did not throw";
    return {};
}

// The whole body as text, or "<none>".
inline QByteArray bodyText(const std::shared_ptr<QuorvelAPI::HTTPBody>& body)
{
    if (!body) return "<none>";
    return QuorvelTest::waitFor(body->collect());
}

// A middleware made of a function, for tests.
class FunctionMiddleware final : public QuorvelAPI::ClientMiddleware {
public:
    using Hook = std::function<QCoro::Task<QuorvelAPI::ResponseWithBody>(QuorvelAPI::HTTPRequest,
                                                                         std::optional<QByteArray>, QUrl, Next)>;
    FunctionMiddleware(QString name, Hook hook) : m_name(std::move(name)), m_hook(std::move(hook)) {}

    QCoro::Task<QuorvelAPI::ResponseWithBody> intercept(QuorvelAPI::HTTPRequest request,
                                                        std::optional<QByteArray> body, QUrl baseURL, QString,
                                                        Next next) override
    {
        // The fourth argument is not passed on. When the hook is a capturing coroutine lambda, its
        // captures live in `m_hook`, so this object must outlive the returned task.
        return m_hook(std::move(request), std::move(body), std::move(baseURL), std::move(next));
    }
    QString typeName() const override { return m_name; }

private:
    QString m_name;
    Hook m_hook;
};

} // namespace QuorvelTest
