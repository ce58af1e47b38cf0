#pragma once

#include "AuthHarness.h"
#include "Connection/QuorvelClient.h"

#include <memory>

namespace QuorvelTest {

// A TimeEntryResponse body, as the stand-in is scripted to answer.
inline const QByteArray entryBody = R"({"id":"e1","workspaceId":"w1","description":"Standup","tagIds":[],)"
                                    R"("isBillable":false,"start":"2030-01-01T09:00:00Z","shares":[],"version":"v2"})";

// A facade over the real transport whose session is signed in with access
// token "A1" (an hour to run) and refresh token "R1". The stand-in's request
// log starts empty.
class FacadeHarness : public AuthHarness {
protected:
    void SetUp() override
    {
        AuthHarness::SetUp();
        signInWith("A1", "R1", plusSeconds(testStart, 3600));
        client = std::make_shared<QuorvelKit::QuorvelClient>(session.get(), transport);
        server.clearRequests();
    }
    void TearDown() override
    {
        client.reset();
        AuthHarness::TearDown();
    }

    // The one request the server received.
    QuorvelStandin::RecordedRequest onlyRequest()
    {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.isEmpty() ? QuorvelStandin::RecordedRequest{} : requests.front();
    }

    std::shared_ptr<QuorvelKit::QuorvelClient> client;
};

} // namespace QuorvelTest
