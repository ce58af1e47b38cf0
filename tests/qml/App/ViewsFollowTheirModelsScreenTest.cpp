// The main window's views follow what they read, against the stateful
// stand-in: the entry list's review counts follow the agents' activity as it
// loads and the switch that turns it off, a proposal arriving or answered
// redraws the calendar, the palette lists the split offer as it comes and
// goes, a log
// folder made later shows the agent-logs offer, the workspace menu marks the
// current workspace whatever is clicked, the timer bar's and the calendar's
// mode pickers keep their mark, a replaced notice moves in again,
// and the passkeys section reloads each time the settings window shows.

#include "qml/ProposalsScreenHarness.h"

#include "integration/Activity/LoaderFixture.h"
#include "support/CalendarPieces.h"

#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/Updates/Updates.h"
#include "Timer/EntryListModel.h"
#include "Timer/WorkspaceSwitcher/WorkspaceSwitcherModel.h"
#include "support/HomeFolder.h"
#include "support/TimeEntries.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>

#include <functional>

namespace {

using namespace AppModelTesting;
using ProposalsScreenTesting::ProposalsScreenHarness;
using QuorvelTest::LoadedView;

class ViewsFollowTheirModelsScreenTest : public ProposalsScreenHarness {
protected:
    // The visible items of the window whose names begin with the prefix.
    QStringList visibleNamed(const QString& prefix) const
    {
        QStringList names;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible()) return;
            if (item->objectName().startsWith(prefix)) names << item->objectName();
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(view->window()->contentItem());
        names.sort();
        return names;
    }
    bool hasVisible(const QString& name) const
    {
        auto* item = view->find<QQuickItem>(name);
        return item && item->isVisible();
    }
    void clickNamed(const QString& name)
    {
        QQuickItem* item = waitFor(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(runUntil([&] { return item->isVisible() && item->width() > 0; })) << name.toStdString();
        click(item);
    }
    std::optional<QuorvelKit::AgentProposal> proposal(const QString& id) const
    {
        for (const QuorvelKit::AgentProposal& p : inbox()->all())
            if (p.id == id) return p;
        return std::nullopt;
    }

    // Outlives the view: the harness lets the view go first.
    Quorvel::Updates updates{false, QString(), {}};
};

// The day headers' review counts follow the agents' activity: the untracked
// work of a real Claude log shows as soon as the activity has loaded, with
// no change of the entries, and goes when the agent logs are turned off.
TEST_F(ViewsFollowTheirModelsScreenTest, TheEntryListsReviewCountsFollowTheAgentActivity)
{
    // The real clock (the activity loader reads logs up to it), in a zone
    // where it is early afternoon, so the day's morning is today's.
    const Instant current = Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
    const QString zone = QuorvelTest::zoneWhereItIs(13, current);
    server.account().setTimeZone(email, zone);
    now = current;
    const Instant base = *current.addingSeconds(-3 * 3600);
    auto after = [&](int minutes) { return *base.addingSeconds(minutes * 60.0); };

    QuorvelTest::HomeFolder userHome;
    const QByteArray cwd = QFile::encodeName(userHome.path() + QStringLiteral("/work/app"));
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(cwd)));
    LoaderTest::writeFile(userHome.path() + QStringLiteral("/.claude/projects/-work-app/s1.jsonl"),
                          LoaderTest::lines({LoaderTest::claudePrompt("s1", cwd, after(30)),
                                             LoaderTest::claudeReply("s1", cwd, after(33)),
                                             LoaderTest::claudeReply("s1", cwd, after(38)),
                                             LoaderTest::claudeReply("s1", cwd, after(44)),
                                             LoaderTest::claudeReply("s1", cwd, after(50))}));
    settings.setUseAgentLogs(true);
    settings.setActivitySources({QuorvelKit::AgentSource::claude});
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                                    {QStringLiteral("description"), QStringLiteral("Homepage copy")},
                                                    {QStringLiteral("projectId"), QStringLiteral("p1")},
                                                    {QStringLiteral("tagIds"), QJsonArray()},
                                                    {QStringLiteral("isBillable"), false},
                                                    {QStringLiteral("shares"), QJsonArray()},
                                                    {QStringLiteral("start"), isoText(after(0))},
                                                    {QStringLiteral("stop"), isoText(after(20))}});
    startAndLoad();
    ASSERT_EQ(model->tracker()->time().timeZoneIdentifier(), zone);
    openWindow();
    ASSERT_NE(waitFor(QStringLiteral("EntryRow:e1")), nullptr);

    const QString day = model->tracker()->time().dayKey(after(30)).description();
    ASSERT_EQ(model->tracker()->time().dayKey(after(0)).description(), day);
    QQuickItem* header = waitFor(QStringLiteral("DayHeader:") + day);
    ASSERT_NE(header, nullptr);
    auto* button = header->findChild<QQuickItem*>(QStringLiteral("ReviewDayButton"));
    ASSERT_NE(button, nullptr);
    auto* list = view->find<Quorvel::EntryListModel>(QStringLiteral("entryListModel"));
    ASSERT_NE(list, nullptr);
    auto toReview = [&] { return list->dayInfo(day).value(QStringLiteral("toReview")).toInt(); };

    ASSERT_TRUE(runUntil([&] { return toReview() == 1 && button->isVisible(); }, 10000))
        << "the loaded activity did not reach the day's header";
    EXPECT_EQ(ProposalsScreenTesting::text(button->findChild<QQuickItem*>(QStringLiteral("reviewCount"))), QStringLiteral("1 to review"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-review-count")).isEmpty());

    settings.setUseAgentLogs(false);
    ASSERT_TRUE(runUntil([&] { return toReview() == 0 && !button->isVisible(); }))
        << "turning the agent logs off left the count";
    expectNoWarnings();
}

// The palette follows the advisor's offer while it shows: the offer made
// after a stop appears under "From agent activity" with no key pressed, and
// leaves once it is answered elsewhere.
TEST_F(ViewsFollowTheirModelsScreenTest, ThePaletteListsTheSplitOfferAsItComesAndGoes)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    startAndLoad();
    const std::optional<QuorvelAPI::TimeEntryResponse> entry = model->tracker()->entry(QStringLiteral("e1"));
    ASSERT_TRUE(entry.has_value());

    desktop->quickEntry().toggle();
    QQuickWindow* palette = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("quickEntryPanel") && window->isVisible())
                palette = qobject_cast<QQuickWindow*>(window);
        return palette != nullptr;
    }));
    auto row = [&]() -> QQuickItem* {
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (found || !item->isVisible()) return;
            if (item->objectName() == QLatin1String("quickRow:suggestion")) found = item;
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(palette->contentItem());
        return found;
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    settle(100);
    EXPECT_EQ(row(), nullptr);

    // The advisor's offer for the stopped entry, as its look after a stop sets it.
    using QuorvelTest::CalendarPieces::part;
    Quorvel::SplitOffer offer{*entry, QuorvelTest::CalendarPieces::byPercent({part(QStringLiteral("p1"), 60),
                                                                              part(QStringLiteral("p2"), 40)},
                                                                             entry->start, *entry->stop)};
    desktop->splits()->setOffer(offer);
    ASSERT_TRUE(runUntil([&] { return row() != nullptr; })) << "the offer waited for a key";

    // Answered in the main window: the offer is gone there and here.
    desktop->splits()->clearOffers(QStringLiteral("e1"));
    ASSERT_TRUE(runUntil([&] { return row() == nullptr; })) << "the answered offer stayed listed";
    desktop->quickEntry().toggle();
    ASSERT_TRUE(runUntil([&] { return !palette->isVisible(); }));
}

// A proposal that arrives from the server shows in the calendar as soon as
// the inbox hears of it, and leaves it once it is discarded, with no other
// change.
TEST_F(ViewsFollowTheirModelsScreenTest, TheCalendarDrawsTheProposalsAsTheyArriveAndGo)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("calendar"));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    startAndLoad();
    openWindow();
    ASSERT_NE(waitFor(QStringLiteral("CalendarView")), nullptr);
    ASSERT_NE(waitFor(QStringLiteral("calendarGridArea")), nullptr);
    settle(100);
    EXPECT_TRUE(visibleNamed(QStringLiteral("proposalPiece-")).isEmpty());

    proposeEntry(QStringLiteral("n1"), QStringLiteral("Standup notes"), 40, 55, work("p2"));
    // Another device's agent proposes; the live sync tells the app, and the
    // desktop loop's next turn asks the inbox to look.
    const qint64 revision = model->agentProposalsRevision();
    server.hub().publish(QStringLiteral("agentProposals"), workspace, model->me()->id);
    ASSERT_TRUE(runUntil([&] { return model->agentProposalsRevision() > revision; }));
    inbox()->refresh(now);
    ASSERT_TRUE(runUntil([&] { return visibleNamed(QStringLiteral("proposalPiece-n1|")).size() == 1; }, 10000))
        << visibleNamed(QStringLiteral("proposalPiece-")).join(u' ').toStdString();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-proposal-arrived")).isEmpty());

    const std::optional<QuorvelKit::AgentProposal> arrived = proposal(QStringLiteral("n1"));
    ASSERT_TRUE(arrived.has_value());
    inbox()->discard(*arrived);
    ASSERT_TRUE(runUntil([&] { return visibleNamed(QStringLiteral("proposalPiece-")).isEmpty(); }));
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).isEmpty(); }));
    expectNoWarnings();
}

// The agent-logs offer is asked again whenever the timer screen is drawn:
// an agent's log folder made while the screen shows brings it at the next
// change of the entries, and answering takes it away.
TEST_F(ViewsFollowTheirModelsScreenTest, ALogFolderMadeLaterShowsTheAgentLogsOffer)
{
    QuorvelTest::HomeFolder userHome;
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    seedEntry(QStringLiteral("e1"), QStringLiteral("Homepage copy"), "p1", 0, 30);
    startAndLoad();
    ASSERT_FALSE(settings.agentLogsDecided());
    openWindow();
    ASSERT_NE(waitFor(QStringLiteral("TimerView")), nullptr);
    ASSERT_NE(waitFor(QStringLiteral("EntryRow:e1")), nullptr);
    settle(50);
    EXPECT_FALSE(hasVisible(QStringLiteral("AgentLogsOffer")));

    ASSERT_TRUE(QDir().mkpath(userHome.path() + QStringLiteral("/.claude/projects")));
    seedEntry(QStringLiteral("e2"), QStringLiteral("Standup"), "p2", 35, 50);
    server.hub().publish(QStringLiteral("entries"), workspace, model->me()->id);
    ASSERT_NE(waitFor(QStringLiteral("EntryRow:e2")), nullptr);
    ASSERT_TRUE(runUntil([&] { return hasVisible(QStringLiteral("AgentLogsOffer")); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-agent-logs-offer")).isEmpty());

    clickNamed(QStringLiteral("notNow"));
    ASSERT_TRUE(runUntil([&] { return !hasVisible(QStringLiteral("AgentLogsOffer")); }));
    EXPECT_TRUE(settings.agentLogsDecided());
    expectNoWarnings();
}

// The workspace menu's mark is the model's: choosing the current workspace
// keeps it marked, and a switch the server refuses leaves the current one
// marked and the chosen one not.
TEST_F(ViewsFollowTheirModelsScreenTest, TheWorkspaceMenuMarksTheCurrentWorkspaceWhateverIsClicked)
{
    startAndLoad();
    openWindow();
    auto marked = [&](const char* id) {
        auto* item = view->find<QQuickItem>(QStringLiteral("workspace:") + QLatin1String(id));
        return item && item->property("checked").toBool();
    };
    auto openMenu = [&] {
        clickNamed(QStringLiteral("workspaceButton"));
        QObject* menu = waitFor<QObject>(QStringLiteral("workspaceMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(runUntil([&] { return menu->property("opened").toBool(); }));
    };

    openMenu();
    ASSERT_TRUE(marked("w1"));
    EXPECT_FALSE(marked("w2"));
    clickNamed(QStringLiteral("workspace:w1"));
    settle(100);
    EXPECT_EQ(model->currentWorkspace()->id, workspace);
    openMenu();
    EXPECT_TRUE(marked("w1")) << "choosing the current workspace unmarked it";
    EXPECT_FALSE(marked("w2"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("workspace-menu")).isEmpty());

    server.script("PUT", "/api/me/default-workspace",
                  Answer::problem(403, R"({"title":"You can't open this workspace.","status":403})"));
    clickNamed(QStringLiteral("workspace:w2"));
    QQuickItem* failure = waitFor(QStringLiteral("switchFailureMessage"));
    ASSERT_NE(failure, nullptr);
    ASSERT_TRUE(runUntil([&] { return ProposalsScreenTesting::text(failure) == QStringLiteral("You can't open this workspace."); }));
    EXPECT_EQ(model->currentWorkspace()->id, workspace);
    EXPECT_TRUE(marked("w1"));
    EXPECT_FALSE(marked("w2")) << "a refused switch left the chosen workspace marked";
    expectNoWarnings();
}

// The segmented pickers' mark is their model's: in the timer bar and in the
// calendar, a click on the current segment keeps it marked, and a click on
// the other moves the mark.
TEST_F(ViewsFollowTheirModelsScreenTest, TheModePickersKeepTheirMarkWhenTheCurrentSegmentIsClicked)
{
    struct Picker {
        const char* name;
        const char* section;
        QString current;
        QString other;
    };
    const Picker pickers[] = {
        {"the timer bar's entry mode", "timer", QStringLiteral("mode-timer"), QStringLiteral("mode-manual")},
        {"the calendar's day and week", "calendar", QStringLiteral("mode-day"), QStringLiteral("mode-week")},
    };
    defaults->setValue(QStringLiteral("section"), QStringLiteral("timer"));
    startAndLoad();
    openWindow();
    for (const Picker& picker : pickers) {
        SCOPED_TRACE(picker.name);
        model->setSection(*Quorvel::AppSection::fromRawValue(QString::fromLatin1(picker.section)));
        ASSERT_TRUE(runUntil([&] { return hasVisible(picker.current) && hasVisible(picker.other); }));
        // The segment of the mode the screen starts in (the calendar keeps its last).
        QString current = picker.current;
        QString other = picker.other;
        if (!view->find<QQuickItem>(current)->property("checked").toBool()) std::swap(current, other);
        auto marks = [&] {
            return std::pair(view->find<QQuickItem>(current)->property("checked").toBool(),
                             view->find<QQuickItem>(other)->property("checked").toBool());
        };
        ASSERT_EQ(marks(), std::pair(true, false));
        for (int i = 0; i < 2; ++i) {
            clickNamed(current);
            settle(50);
            EXPECT_EQ(marks(), std::pair(true, false)) << "a click on the current segment unmarked it";
        }
        clickNamed(other);
        ASSERT_TRUE(runUntil([&] { return marks() == std::pair(false, true); })) << "the mark did not move";
        clickNamed(other);
        settle(50);
        EXPECT_EQ(marks(), std::pair(false, true));
        clickNamed(current);
        ASSERT_TRUE(runUntil([&] { return marks() == std::pair(true, false); }));
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-mode-picker")).isEmpty());
    expectNoWarnings();
}

// A notice replaced by the next moves in again from the bottom edge; the
// same sentence twice is two notices and moves in too.
TEST_F(ViewsFollowTheirModelsScreenTest, AReplacedNoticeMovesInAgain)
{
    startAndLoad();
    openWindow();
    ASSERT_NE(waitFor(QStringLiteral("MainView")), nullptr);
    QQuickItem* slot = waitFor(QStringLiteral("noticeSlot"));
    ASSERT_NE(slot, nullptr);
    auto* entrance = slot->findChild<QQuickItem*>(QStringLiteral("slotEntrance"));
    ASSERT_NE(entrance, nullptr);

    Quorvel::Notices& notices = *model->notices();
    notices.show(QStringLiteral("Entry saved"), Quorvel::Notice::Kind::success);
    ASSERT_TRUE(runUntil([&] { return slot->height() > 0; }));
    settle(400);
    EXPECT_FALSE(slot->property("entering").toBool()) << "the first notice comes in with the slot";
    EXPECT_DOUBLE_EQ(entrance->opacity(), 1.0);

    for (const QString& next : {QStringLiteral("Couldn't save the entry."), QStringLiteral("Couldn't save the entry.")}) {
        notices.show(next, Quorvel::Notice::Kind::error);
        ASSERT_TRUE(runUntil([&] { return slot->property("entering").toBool(); }, 2000)) << next.toStdString();
        EXPECT_LT(entrance->opacity(), 1.0);
        ASSERT_TRUE(runUntil([&] { return !slot->property("entering").toBool(); }));
        EXPECT_DOUBLE_EQ(entrance->opacity(), 1.0);
        EXPECT_EQ(ProposalsScreenTesting::text(view->find<QQuickItem>(QStringLiteral("noticeText"))), next);
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("notice-replaced")).isEmpty());

    // Going away is the slot's own leaving, not an entrance.
    notices.dismiss();
    ASSERT_TRUE(runUntil([&] { return !slot->isVisible(); }));
    EXPECT_FALSE(slot->property("entering").toBool());
    expectNoWarnings();
}

// The passkeys section asks the server each time it shows: reopening the
// settings window on the Account tab lists a passkey added meanwhile.
TEST_F(ViewsFollowTheirModelsScreenTest, ThePasskeysSectionReloadsEachTimeTheSettingsWindowShows)
{
    server.account().setPasskeys(email, {QJsonObject{{"id", "k1"}, {"name", "Laptop"}, {"createdAt", "2026-01-05T10:00:00Z"}}});
    startAndLoad();
    view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/SettingsWindow.qml"),
                                        QuorvelTest::Environment{model.get(), desktop.get()},
                                        QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}});
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    clickNamed(QStringLiteral("accountTab"));
    QQuickItem* section = waitFor(QStringLiteral("PasskeysSection"));
    ASSERT_NE(section, nullptr);
    auto* list = section->property("section").value<QObject*>()->property("passkeys").value<QAbstractItemModel*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(runUntil([&] { return list->rowCount() == 1; }));

    // Another device adds one while the window is closed.
    view->window()->close();
    ASSERT_TRUE(runUntil([&] { return !view->window()->isVisible(); }));
    server.account().setPasskeys(email, {QJsonObject{{"id", "k1"}, {"name", "Laptop"}, {"createdAt", "2026-01-05T10:00:00Z"}},
                                         QJsonObject{{"id", "k2"}, {"name", "Phone"}, {"createdAt", "2026-01-06T10:00:00Z"}}});
    settle(100);
    EXPECT_EQ(list->rowCount(), 1);
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return list->rowCount() == 2; })) << "the reopened window kept the old list";
    expectNoWarnings();
}

} // namespace
