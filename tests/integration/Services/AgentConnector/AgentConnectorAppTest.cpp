// The app's one connector: made by the desktop's default services from the
// app model, whose server it reads.
#include "integration/Services/AppModel/AppModelHarness.h"

#include "AgentConnections/AgentConnections.h"
#include "Services/AgentConnector/AgentConnector.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/DesktopSettings/DesktopSettings.h"

using namespace AppModelTesting;

namespace {

// Takes the connector out of the desktop's default services, built over the harness's app model,
// and checks that its endpoint follows from the model's server and that it starts idle: no agent
// connected, no step running, no outcome.
class AgentConnectorAppTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {};

} // namespace

TEST_F(AgentConnectorAppTest, TheDesktopsConnectorReadsTheAppModelsServer)
{
    model = makeModel();
    Quorvel::Desktop::Services services = Quorvel::Desktop::defaultServices(*model, settings);
    // The cast reaches AgentConnector's own methods through the services' pointer, and it fails
    // the test if the services hold another implementation.
    auto* connector = dynamic_cast<Quorvel::AgentConnector*>(services.connector.get());
    ASSERT_TRUE(connector);
    EXPECT_EQ(connector->endpoint(), QuorvelKit::AgentConnections::mcpEndpoint(model->server()));
    EXPECT_EQ(QuorvelKit::AgentConnections::endpointText(connector->endpoint()), serverURL().toString() + "mcp");
    EXPECT_TRUE(connector->connected().empty());
    EXPECT_FALSE(connector->working());
    EXPECT_FALSE(connector->outcome());
    // An empty optional must reach property readers as a null value.
    EXPECT_TRUE(connector->property("working").isNull());
    EXPECT_TRUE(connector->property("outcome").isNull());
}
