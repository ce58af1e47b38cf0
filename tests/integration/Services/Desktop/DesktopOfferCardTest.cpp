// The main window's split card over the controller with the app's own split
// applier: the card's default action (Return) saves the split on the
// stand-in and Undo brings the one entry back; a card left on screen
// withdraws its offer, a hidden card keeps it and counts anew when shown.
#include "Splits/SplitSuggestionView/OfferCardModel.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "integration/Services/Desktop/ServerRow.h"

#include <QTest>

#include <tuple>

namespace {

using namespace DesktopTesting;
using namespace std::chrono_literals;

using QuorvelTest::ServerRow;

class DesktopOfferCardTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        realApplier = true;
    }

    std::vector<ServerRow> serverRows()
    {
        std::vector<ServerRow> rows;
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            rows.emplace_back(e.value(QStringLiteral("id")).toString(), e.value(QStringLiteral("projectId")).toString(),
                              e.value(QStringLiteral("start")).toString(), e.value(QStringLiteral("stop")).toString());
        std::sort(rows.begin(), rows.end(), [](const ServerRow& a, const ServerRow& b) { return std::get<2>(a) < std::get<2>(b); });
        return rows;
    }

    std::unique_ptr<Quorvel::OfferCardModel> card()
    {
        auto card = std::make_unique<Quorvel::OfferCardModel>();
        card->setTracker(model->tracker());
        card->setKind(QStringLiteral("split"));
        card->setDesktop(desktop.get());
        return card;
    }
};

} // namespace

TEST_F(DesktopOfferCardTest, TheCardsTakeSavesThePiecesAndUndoBringsBackTheEntry)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Fix login"), at(7, 0), at(8, 30), QStringLiteral("p1"));
    startOffers();
    countTasks();
    activation->active = true;
    const TimeEntryResponse before = *entry(QStringLiteral("e1"));
    desktop->splits()->setOffer(splitOffer(before, at(7, 45)));

    auto shown = card();
    ASSERT_TRUE(shown->hasOffer());
    EXPECT_EQ(shown->title(), QStringLiteral("\u201CFix login\u201D went to more than one project"));
    EXPECT_EQ(shown->keepTitle(), QStringLiteral("Keep as Is"));
    EXPECT_TRUE(shown->takeTitle().startsWith(QStringLiteral("Split at ")));

    shown->take();
    ASSERT_TRUE(waitForTask(1));
    EXPECT_EQ(lastNotice(), QStringLiteral("Split saved"));
    ASSERT_TRUE(runUntil([&] { return serverRows().size() == 2; }));
    EXPECT_EQ(std::get<1>(serverRows()[0]), QStringLiteral("p1"));
    EXPECT_EQ(std::get<1>(serverRows()[1]), QStringLiteral("p2"));

    desktop->undoLastTake();
    ASSERT_TRUE(waitForTask(2));
    const std::vector<ServerRow> back{{QStringLiteral("e1"), QStringLiteral("p1"), isoText(at(7, 0)), isoText(at(8, 30))}};
    ASSERT_TRUE(runUntil([&] { return serverRows() == back; }));
}

TEST_F(DesktopOfferCardTest, ACardOnScreenWithdrawsItsOfferAndAHiddenOneKeepsIt)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral(""), at(7, 0), at(8, 30), QStringLiteral("p1"));
    startOffers();
    const TimeEntryResponse before = *entry(QStringLiteral("e1"));
    auto shown = card();
    shown->setWithdrawDelay(1s);

    // Hidden (the entry editor is open): nothing is withdrawn.
    shown->setShown(false);
    desktop->splits()->setOffer(splitOffer(before));
    EXPECT_EQ(shown->title(), QStringLiteral("This time went to more than one project"));
    QTest::qWait(1200);
    ASSERT_TRUE(desktop->splits()->offer().has_value());

    // Shown again: the count starts anew and ends the offer.
    shown->setShown(true);
    QTest::qWait(100);
    EXPECT_TRUE(desktop->splits()->offer().has_value());
    ASSERT_TRUE(runUntil([&] { return !desktop->splits()->offer().has_value(); }));
    EXPECT_FALSE(shown->hasOffer());
}
