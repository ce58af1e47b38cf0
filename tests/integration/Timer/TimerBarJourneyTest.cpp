// A new user's way through the timer bar against the stateful stand-in:
// a timer with a description, a project and a tag; its description changed
// in place and its start moved through the duration's editor; the stop; then
// an entry added by hand for yesterday; and the mode kept for the next start.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/ManualTimesModel.h"
#include "Timer/EntryFieldButtonsModel.h"
#include "Timer/RunningDescriptionModel.h"
#include "Timer/RunningDurationModel.h"
#include "Timer/RunningStartModel.h"
#include "Timer/TimerBarModel.h"

namespace {

using namespace AppModelTesting;
using Quorvel::TimerBarModel;

// The instant of a date text the stand-in keeps, in milliseconds.
qint64 millis(const QJsonValue& text)
{
    // A missing or null value turns into an empty text and so into an invalid date, not an error.
    // Callers therefore compare the result with an instant they expect.
    return QDateTime::fromString(text.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

class TimerBarJourneyTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        // The billable flag matters here: the test never sets it on the entry, but expects it to
        // be on once this project is chosen.
        server.catalog().setProjects(workspace, QJsonArray{QuorvelStandin::StandinCatalog::project(
                                                    "p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}})});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Focus"}}});
    }
    void TearDown() override
    {
        // The bar was given plain pointers to the model, the desktop and the tracker, so it goes
        // before the base class takes those down.
        bar.reset();
        WithAppDesktop::TearDown();
    }

    // Needs the model and the desktop to exist already. The caller owns the bar and must drop it
    // before them.
    std::unique_ptr<TimerBarModel> openBar()
    {
        // As the timer screen binds it.
        auto made = std::make_unique<TimerBarModel>();
        made->setApp(model.get());
        made->setDesktop(desktop.get());
        made->setTracker(model->tracker());
        return made;
    }

    std::optional<QJsonObject> serverEntry(const std::function<bool(const QJsonObject&)>& matches)
    {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (matches(e)) return e;
        return std::nullopt;
    }

    std::unique_ptr<TimerBarModel> bar;
};

TEST_F(TimerBarJourneyTest, ANewUserTracksStopsAndAddsTimeByHand)
{
    storeSignIn();
    model = makeModel();
    openDesktop();
    startOnline();
    // The project is chosen by its id below and its billable default is read at once, so the
    // catalog has to be loaded first.
    ASSERT_TRUE(runUntil([&] { return !model->tracker()->catalog().projects().empty(); }));
    bar = openBar();

    // A description, a project and a tag, then Start.
    bar->setDescriptionFocused(true);
    bar->setDraftDescription(QStringLiteral("Design review"));
    bar->fields()->chooseProject(QStringLiteral("p1"), QVariant());
    bar->fields()->changeTags({QStringLiteral("t1")});
    EXPECT_TRUE(bar->fields()->billable()) << "the project's default";
    bar->start();
    std::optional<QJsonObject> started;
    ASSERT_TRUE(runUntil([&] {
        // A running entry may lack the stop or carry it as null; both count as running.
        started = serverEntry([](const QJsonObject& e) { return !e.contains(QStringLiteral("stop")) || e.value("stop").isNull(); });
        return started.has_value();
    }));
    EXPECT_EQ(started->value("description").toString(), QStringLiteral("Design review"));
    EXPECT_EQ(started->value("projectId").toString(), QStringLiteral("p1"));
    EXPECT_EQ(started->value("tagIds").toArray(), QJsonArray{"t1"});
    ASSERT_TRUE(runUntil([&] { return bar->running() && bar->draftDescription().isEmpty(); }));
    const QString id = started->value("id").toString();

    // The description changed in place.
    auto* description = bar->runningDescription();
    ASSERT_NE(description, nullptr);
    description->setFocused(true);
    // The space at the end is deliberate: the stored description is expected without it.
    description->setText(QStringLiteral("Design review with Ann "));
    description->setFocused(false);
    description->endEditing();
    ASSERT_TRUE(runUntil([&] {
        const auto e = server.timeEntries().entry(workspace, id);
        return e && e->value("description").toString() == QStringLiteral("Design review with Ann");
    }));

    // The start moved to 15 minutes ago through the duration's editor.
    auto* duration = bar->runningDuration();
    ASSERT_NE(duration, nullptr);
    duration->setEditing(true);
    ASSERT_NE(duration->startEditor(), nullptr);
    duration->startEditor()->setText(QStringLiteral("-15"));
    duration->startEditor()->save();
    ASSERT_TRUE(runUntil([&] { return !duration->editing(); }));
    // Counted from the harness's clock: 15 * 60 = 900 seconds back, cut to whole milliseconds
    // because the stored text is compared at that precision.
    const qint64 fifteenAgo = now.addingSeconds(-15 * 60)->flooredMillis();
    ASSERT_TRUE(runUntil([&] {
        const auto e = server.timeEntries().entry(workspace, id);
        return e && millis(e->value("start")) == fifteenAgo;
    })) << server.timeEntries().entry(workspace, id)->value("start").toString().toStdString();
    // The exact text holds only while the harness's clock stands still; a second later it would
    // differ.
    EXPECT_EQ(duration->text(), QStringLiteral("0:15:00"));

    // Stop.
    bar->stop();
    ASSERT_TRUE(runUntil([&] {
        const auto e = server.timeEntries().entry(workspace, id);
        return e && e->value("stop").isString();
    }));
    ASSERT_TRUE(runUntil([&] { return !bar->running(); }));

    // Yesterday, 9:00 to 10:30, by hand.
    bar->chooseMode(QStringLiteral("manual"));
    auto* manual = bar->manualTimes();
    ASSERT_NE(manual, nullptr);
    // Read before the picker steps back, while the selection is still today; yesterday is then
    // worked out from it independently of the picker.
    const QuorvelKit::DayKey today = manual->selectedDay();
    manual->dayPicker()->step(-1);
    const QuorvelKit::DayKey yesterday = model->tracker()->time().addingDays(-1, today);
    EXPECT_EQ(manual->selectedDay(), yesterday);
    manual->setStartText(QStringLiteral("9:00"));
    manual->setEndText(QStringLiteral("10:30"));
    manual->add();
    // The typed times are clock times, so the tracker's own calendar turns them into instants for
    // that day.
    const qint64 from = model->tracker()->time().dateAtTime(yesterday, 9, 0).flooredMillis();
    const qint64 to = model->tracker()->time().dateAtTime(yesterday, 10, 30).flooredMillis();
    ASSERT_TRUE(runUntil([&] {
        // Both ends must match, which keeps the entry stopped earlier from being taken for this
        // one.
        return serverEntry([&](const QJsonObject& e) {
            return millis(e.value("start")) == from && millis(e.value("stop")) == to;
        }).has_value();
    }));
    ASSERT_TRUE(runUntil([&] { return manual->startText() == QStringLiteral("10:30"); })) << "the next entry starts at the end";

    // The next bar starts in manual mode.
    bar.reset();
    // The new bar shares only the model and the desktop with the old one, so the manual mode must
    // have been kept outside the bar.
    bar = openBar();
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::manual);
    EXPECT_NE(bar->manualTimes(), nullptr);
}

} // namespace
