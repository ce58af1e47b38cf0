// A timer whose time the agents spent in two linked repositories, stopped
// with the app's own advisor reading real log files and the app's own split
// applier: the main window's split card offers the split, its default
// action (Return) saves the pieces on the stand-in, and the notice's Undo
// brings the one entry back.
#include "Activity/ActivityRepository.h"
#include "Kit/Notices/Notices.h"
#include "Splits/SplitSuggestionView/OfferCardModel.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "integration/Services/Desktop/ServerRow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include <tuple>

namespace {

using namespace DesktopTesting;
using QuorvelKit::ActivityRepository;
using QuorvelTest::ServerRow;

class DesktopSplitFromAgentLogsTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        ASSERT_TRUE(folders.isValid());
        realApplier = true;
        period = std::chrono::milliseconds(50); // the controller sees the stop at its next tick
        agentLogs = folders.path() + QStringLiteral("/logs");
        web = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("web"));
        api = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("api"));
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
    }

    std::vector<ServerRow> serverRows()
    {
        std::vector<ServerRow> rows;
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            rows.emplace_back(e.value(QStringLiteral("description")).toString(),
                              e.value(QStringLiteral("projectId")).toString(), e.value(QStringLiteral("start")).toString(),
                              e.value(QStringLiteral("stop")).toString());
        std::sort(rows.begin(), rows.end(), [](const ServerRow& a, const ServerRow& b) { return std::get<2>(a) < std::get<2>(b); });
        return rows;
    }

    QTemporaryDir folders;
    QString web;
    QString api;
};

} // namespace

TEST_F(DesktopSplitFromAgentLogsTest, AStoppedTimerOffersTheAgentsSplitAndReturnSavesItUntilUndo)
{
    // The agents worked on the web app until 9:40, then on the API.
    writeSession(*agentLogs, web, at(9, 2), at(9, 38));
    writeSession(*agentLogs, api, at(9, 42), at(10, 18));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Ship the release"), at(9, 0), std::nullopt, std::nullopt);
    startOffers();
    activation->active = true;
    splitAdvisor->linkRepository(
        ActivityRepository(web, QStringLiteral("web"), QStringLiteral("https://example.com/acme/web.git"), true),
        QStringLiteral("p1"));
    splitAdvisor->linkRepository(
        ActivityRepository(api, QStringLiteral("api"), QStringLiteral("https://example.com/acme/api.git"), true),
        QStringLiteral("p2"));

    Quorvel::OfferCardModel card;
    card.setTracker(model->tracker());
    card.setKind(QStringLiteral("split"));
    card.setDesktop(desktop.get());
    ASSERT_FALSE(card.hasOffer());

    now = at(10, 20);
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(now)));
    ASSERT_TRUE(runUntil([&] { return card.hasOffer(); })) << "no split card after the stop";
    EXPECT_EQ(card.title(), QStringLiteral("\u201CShip the release\u201D went to more than one project"));

    card.take(); // the card's default action, Return
    ASSERT_TRUE(runUntil([&] { return serverRows().size() == 2; }));
    const std::vector<ServerRow> pieces = serverRows();
    EXPECT_EQ(std::get<1>(pieces[0]), QStringLiteral("p1"));
    EXPECT_EQ(std::get<1>(pieces[1]), QStringLiteral("p2"));
    EXPECT_EQ(std::get<2>(pieces[0]), isoText(at(9, 0)));
    EXPECT_EQ(std::get<3>(pieces[0]), std::get<2>(pieces[1])) << "the pieces meet";
    EXPECT_EQ(std::get<3>(pieces[1]), isoText(at(10, 20)));
    EXPECT_FALSE(card.hasOffer());
    ASSERT_TRUE(runUntil([&] { return model->notices()->current().has_value(); }));
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Split saved"));
    ASSERT_TRUE(model->notices()->current()->hasAction());

    model->notices()->performAction(); // the notice's Undo
    const std::vector<ServerRow> back{
        {QStringLiteral("Ship the release"), QString(), isoText(at(9, 0)), isoText(at(10, 20))}};
    ASSERT_TRUE(runUntil([&] { return serverRows() == back; })) << "the one entry is not back";
}
