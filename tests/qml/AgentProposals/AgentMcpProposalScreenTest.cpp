// An agent's proposal from its MCP call to the app's screens: the whole app
// signed in on the stand-in, an agent that signs in at the stand-in's MCP
// endpoint and calls its proposing tool over HTTP, and then the main
// window's banner, the review sheet it opens and the entry the review adds.
// The desktop's loop stays off here: each step of the loop that refreshes
// the proposals is taken by the test.

#include "qml/App/QuorvelAppHarness.h"
#include "support/AppWindows.h"
#include "support/LoadedView.h"
#include "support/McpAgent.h"

#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "standin/StandinMcp.h"
#include "standin/StandinProposals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace AgentMcpProposalScreenTesting {

using namespace AppModelTesting;
using QuorvelTest::centre;
using QuorvelTest::findIn;
using QuorvelTest::McpAgent;

class AgentMcpProposalScreenTest : public QuorvelTest::QuorvelAppHarness {};

QString textOf(QObject* item) { return item ? item->property("text").toString() : QString(); }
// The text of the first label inside `item`.
QString labelIn(QQuickItem* item)
{
    if (!item) return {};
    for (QQuickItem* child : item->childItems())
        if (!textOf(child).isEmpty()) return textOf(child);
    return {};
}

TEST_F(AgentMcpProposalScreenTest, AnEntryProposedOverMcpShowsInTheBannerAndIsAddedFromTheReview)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QQuickWindow* window = app->mainWindow();

    // The agent signs in as the user would let it, and proposes.
    server.mcp();
    McpAgent agent(server.url(QStringLiteral("/mcp")), QStringLiteral("Claude Code"));
    ASSERT_TRUE(agent.signIn(email, password, workspace));
    ASSERT_TRUE(agent.initialize());
    const QString description = QStringLiteral("<b>Fix</b> the \u202Elogin & \"sign-up\" pages");
    const QJsonObject result = agent.propose(QJsonArray{QJsonObject{{"start", isoText(minute(-90))},
                                                                    {"stop", isoText(minute(-30))},
                                                                    {"description", description},
                                                                    {"reason", QStringLiteral("From the session in web.")}}});
    ASSERT_FALSE(result.value("isError").toBool()) << QJsonDocument(result).toJson().toStdString();
    ASSERT_EQ(server.proposals().pending(workspace).size(), 1);

    // The live sync's change reaches the app model; the desktop's loop then
    // reloads the inbox, and the banner names the agent.
    Quorvel::ProposalInbox* inbox = app->desktop().proposals();
    QQuickItem* banner = nullptr;
    ASSERT_TRUE(runUntil([&] {
        inbox->refresh(now);
        banner = findIn<QQuickItem>(window, QStringLiteral("ProposalBanner"));
        return banner && banner->isVisible() && banner->height() > 0;
    }, 10000));
    EXPECT_TRUE(textOf(findIn<QQuickItem>(window, QStringLiteral("bannerText")))
                    .contains(QStringLiteral("Claude Code proposed 1 new entry.")))
        << textOf(findIn<QQuickItem>(window, QStringLiteral("bannerText"))).toStdString();

    // "Review" opens the sheet with the proposal as the agent wrote it.
    QQuickItem* review = findIn<QQuickItem>(window, QStringLiteral("bannerReview"));
    ASSERT_NE(review, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(review));
    EXPECT_TRUE(inbox->reviewing());
    QQuickItem* row = nullptr;
    ASSERT_TRUE(runUntil([&] {
        row = findIn<QQuickItem>(window, QStringLiteral("ProposalRow"));
        return row && row->isVisible() && row->width() > 0;
    }));
    auto* title = row->findChild<QQuickItem*>(QStringLiteral("rowTitle"));
    ASSERT_NE(title, nullptr);
    // As plain text, its override drawn as a mark rather than obeyed.
    EXPECT_EQ(textOf(title), QStringLiteral("<b>Fix</b> the \uFFFDlogin & \"sign-up\" pages"));
    EXPECT_EQ(labelIn(row->findChild<QQuickItem*>(QStringLiteral("reason"))), QStringLiteral("From the session in web."));
    EXPECT_FALSE(QuorvelTest::saveWindow(window, QStringLiteral("mcp-proposal-review")).isEmpty());

    // Adding it saves the entry on the server, and the banner goes.
    QQuickItem* take = row->findChild<QQuickItem*>(QStringLiteral("takeButton"));
    ASSERT_NE(take, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(take));
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).isEmpty(); }));
    const QString proposal = server.proposals().listing(workspace).value("outcomes").toArray().first()["proposalId"].toString();
    EXPECT_EQ(server.proposals().outcome(workspace, proposal), QStringLiteral("applied"));
    const auto entryId = server.proposals().outcomeEntryId(workspace, proposal);
    ASSERT_TRUE(entryId);
    EXPECT_EQ(server.timeEntries().entry(workspace, *entryId)->value("description").toString(), description);
    ASSERT_TRUE(runUntil([&] { return inbox->all().empty(); }));
}

} // namespace AgentMcpProposalScreenTesting
