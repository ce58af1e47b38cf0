// Which failures the outbox retries and which drop the change for good.
#include "Connection/APIError.h"
#include "Store/Outbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using QuorvelKit::APIError;
using QuorvelKit::Outbox;

TEST(OutboxTransient, RetriesWhatMayPassAndDropsRefusals)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool transient;
    };
    const auto status = [](qint64 s) { return std::make_exception_ptr(APIError(s)); };
    const Case cases[] = {
        // Out of reach, or not an answer of the server at all.
        {"connection error", std::make_exception_ptr(QuorvelKit::ConnectionError(QStringLiteral("refused"))), true},
        {"another error (a body that does not decode)", std::make_exception_ptr(std::runtime_error("decoding")), true},
        // Refusals for good, and the neighbours of the retried statuses.
        {"400", status(400), false},
        {"401", status(401), true},
        {"402", status(402), false},
        {"403", status(403), false},
        {"404", status(404), false},
        {"407", status(407), false},
        {"408", status(408), true},
        {"409", status(409), false},
        {"412 without the entry-changed form", status(412), false},
        {"428", status(428), false},
        {"429", status(429), true},
        {"430", status(430), false},
        {"499", status(499), false},
        // The server's own trouble.
        {"500", status(500), true},
        {"503", status(503), true},
        {"599", status(599), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Outbox::isTransient(c.error), c.transient);
    }
}

} // namespace
