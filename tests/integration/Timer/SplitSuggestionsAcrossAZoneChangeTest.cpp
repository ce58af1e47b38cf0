// When the user's time zone changes while the app runs, the app makes a new
// tracker in the new zone and the views move to it one after the other.
// The split advisor keeps the agents' days of one zone: a view still on the
// old tracker meanwhile (the review card, which hears of the change after
// the entry list), or a load begun in the old zone, must not turn it back,
// or it drops its days at every redraw and the list's suggestion is lost.
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "integration/Timer/EntryListOffers.h"

#include "Review/ReviewCardModel.h"
#include "Timer/EntryListModel.h"

namespace SplitSuggestionsAcrossAZoneChangeTesting {

using namespace DesktopTesting;
using Quorvel::EntryListModel;
using Quorvel::ReviewCardModel;

class SplitSuggestionsAcrossAZoneChange : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        now = at(16, 0, 2);
    }
    void TearDown() override
    {
        card.reset();
        list.reset();
        DesktopOffersHarness::TearDown();
    }

    std::unique_ptr<EntryListModel> list;
    std::unique_ptr<ReviewCardModel> card;
};

TEST_F(SplitSuggestionsAcrossAZoneChange, TheAdvisorFollowsTheNewZoneOnly)
{
    readAgentLogs();
    // An hour on Acme whose second half the agents spent in api (Beta).
    seedEntry(QStringLiteral("worked"), QStringLiteral("Worked"), at(10, 0, 2), at(11, 0, 2), QStringLiteral("p1"));
    agentsSwitched(at(10, 0, 2), at(10, 30, 2), at(11, 0, 2));
    startOffers();
    linkCheckouts();
    ASSERT_TRUE(logsRead({QuorvelKit::DayKey{2030, 1, 9}}));

    // The entry list and the review card as the timer screen holds them:
    // both follow the app's tracker, the list first.
    list = std::make_unique<EntryListModel>();
    list->setApp(model.get());
    list->setDesktop(desktop.get());
    card = std::make_unique<ReviewCardModel>();
    card->setDesktop(desktop.get());
    // The list is drawn again at once, and the card's face once more before
    // the card hears of the change, as the screen's bindings run.
    const auto follow = [&] {
        list->setTracker(model->tracker());
        (void)offersSplitAsAgentsWorked(*list, "worked");
        (void)card->summary();
        card->setTracker(model->tracker());
    };
    follow();
    QObject::connect(model.get(), &Quorvel::AppModel::trackerChanged, list.get(), follow);
    // The card's face is read again at each change of it or of the
    // advisor's days, as the timer screen draws it: it asks the advisor for
    // the review items of the days before today.
    const auto drawCard = [&] { (void)card->summary(); };
    QObject::connect(card.get(), &ReviewCardModel::changed, card.get(), drawCard);
    QObject::connect(splitAdvisor, &Quorvel::SplitAdvisor::keptDaysChanged, card.get(), drawCard);
    ASSERT_TRUE(runUntil([&] { return offersSplitAsAgentsWorked(*list, "worked"); })) << "no suggestion from the logs";

    // Each zone the advisor's days are kept for, as it changes.
    QStringList zones;
    const auto note = [&] {
        const auto& context = splitAdvisor->cachedContext();
        const QString zone = context ? context->zone : QString();
        if (zones.isEmpty() || zones.back() != zone) zones.push_back(zone);
    };
    for (auto signal : {&Quorvel::SplitAdvisor::keptDaysChanged, &Quorvel::SplitAdvisor::inputsChanged})
        QObject::connect(splitAdvisor, signal, list.get(), note);
    note();
    ASSERT_EQ(zones, QStringList{QStringLiteral("Europe/Berlin")});

    // The user moves to London: the same instants, an hour earlier on the clock.
    server.account().setTimeZone(email, QStringLiteral("Europe/London"));
    model->requestRefresh(true, false);
    ASSERT_TRUE(runUntil([&] { return model->tracker()->time().timeZoneIdentifier() == QStringLiteral("Europe/London"); }));
    EXPECT_TRUE(runUntil([&] { return offersSplitAsAgentsWorked(*list, "worked"); })) << "the suggestion was lost in the new zone";
    note();
    EXPECT_EQ(zones, (QStringList{QStringLiteral("Europe/Berlin"), QStringLiteral("Europe/London")}));
    EXPECT_TRUE(splitAdvisor->isKept(QuorvelKit::DayKey{2030, 1, 9}));
}

} // namespace SplitSuggestionsAcrossAZoneChangeTesting
