// The Pomodoro tab's model over the real app model signed in on the
// stateful stand-in and the desktop controller with its memory notification
// centre: the load, what enables Save, the save with and without the
// permission request, failures, a tab gone mid-save, and the four
// preferences the tab does not own.
#include "integration/Services/Desktop/DesktopHarness.h"

#include "Settings/PomodoroSettingsModel.h"
#include "Support/Async.h"

#include "support/ActionsLog.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {

using namespace DesktopTesting;

using QuorvelTest::ActionsLog;
using Quorvel::PomodoroSettingsModel;

// Drives a PomodoroSettingsModel through loads, edits and saves against the server and desktop
// that DesktopHarness supplies. Most tests call open(), edit through the setters, then run
// saveAndWait() and check both ends: the form, and what the server received or now stores. The
// form counts as changed while it differs from the app model's loaded record, so a save clears
// that state only once the record has been reloaded. Faults set on the server make a request fail
// or hold it open, which lets a test look at the form in the middle of a save.
class PomodoroSettingsTest : public DesktopHarness {
protected:
    void TearDown() override
    {
        // The form goes before the harness is torn down, because it was handed raw pointers to the
        // desktop and the app model.
        pomodoro.reset();
        DesktopHarness::TearDown();
    }

    // Signs in, then the tab comes into view.
    void open()
    {
        start(false);
        pomodoro = std::make_unique<PomodoroSettingsModel>();
        pomodoro->setDesktop(desktop.get());
        pomodoro->setApp(model.get());
        pomodoro->load();
        ASSERT_TRUE(pomodoro->hasValues());
    }

    // Presses Save and waits for the save to end.
    void saveAndWait()
    {
        // The spy is connected before save() so that the end of the save cannot be missed, however
        // soon it comes.
        QSignalSpy ended(pomodoro.get(), &PomodoroSettingsModel::saveEnded);
        pomodoro->save();
        // The save is under way as soon as save() returns; its end arrives later, while runUntil
        // waits.
        ASSERT_TRUE(pomodoro->saving());
        ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
        EXPECT_FALSE(pomodoro->saving());
    }

    // The user's preferences as the stand-in now answers them.
    QJsonObject serverPreferences()
    {
        return server.account().record(email).value(QLatin1String("preferences")).toObject();
    }

    // Picks the preference PUTs out of the server's recorded requests and parses each body,
    // keeping their order. A request whose answer is held is already listed, so tests also poll
    // this to learn that a save has reached the server.
    QList<QJsonObject> preferenceBodies() const
    {
        QList<QJsonObject> bodies;
        for (const auto& request : server.requests())
            if (request.method == "PUT" && request.path == "/api/me/preferences")
                bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }

    // Gives an empty string when no notice is current, so a test can poll it before the notice
    // appears.
    QString noticeText() const
    {
        const auto& notice = model->notices()->current();
        return notice ? notice->text() : QString();
    }

    std::unique_ptr<PomodoroSettingsModel> pomodoro;
};

TEST_F(PomodoroSettingsTest, SignedOutTheFormHoldsNothingAndSavesNothing)
{
    model = makeModel();
    pomodoro = std::make_unique<PomodoroSettingsModel>();
    pomodoro->setApp(model.get());
    pomodoro->load();
    EXPECT_FALSE(pomodoro->hasValues());
    // With no values loaded, save() has to return without entering the saving state or sending a
    // PUT.
    pomodoro->save();
    EXPECT_FALSE(pomodoro->saving());
    EXPECT_TRUE(preferenceBodies().isEmpty());
}

TEST_F(PomodoroSettingsTest, LoadsTheRecordAndAChangeUndoneLeavesNothingToSave)
{
    // Focus time and auto-stop differ from the 25 minutes and off that a form opened without this
    // call starts with, so the checks below show that the record was read.
    setPreferences({{"pomodoroMinutes", 30}, {"pomodoroBreakMinutes", 10}, {"pomodoroAutoStop", true}});
    open();
    EXPECT_FALSE(pomodoro->pomodoroEnabled());
    EXPECT_EQ(pomodoro->pomodoroMinutes(), 30);
    EXPECT_EQ(pomodoro->pomodoroBreakMinutes(), 10);
    EXPECT_TRUE(pomodoro->pomodoroAutoStop());
    EXPECT_FALSE(pomodoro->changed());

    // Each entry moves one field away from the loaded record and back, for example focus 30 to 35
    // to 30. Returning to the old value must clear changed(), so the result depends on comparing
    // values, not on whether a setter was called.
    const struct {
        const char* field;
        std::function<void()> change, back;
    } edits[] = {
        {"enabled", [&] { pomodoro->setPomodoroEnabled(true); }, [&] { pomodoro->setPomodoroEnabled(false); }},
        {"focus", [&] { pomodoro->setPomodoroMinutes(35); }, [&] { pomodoro->setPomodoroMinutes(30); }},
        {"break", [&] { pomodoro->setPomodoroBreakMinutes(9); }, [&] { pomodoro->setPomodoroBreakMinutes(10); }},
        {"auto-stop", [&] { pomodoro->setPomodoroAutoStop(false); }, [&] { pomodoro->setPomodoroAutoStop(true); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.field);
        e.change();
        EXPECT_TRUE(pomodoro->changed());
        e.back();
        EXPECT_FALSE(pomodoro->changed());
    }
}

TEST_F(PomodoroSettingsTest, ASaveWithThePomodoroOffAsksNoPermission)
{
    open();
    desktop->notifier();
    ASSERT_NE(center, nullptr);
    pomodoro->setPomodoroBreakMinutes(12);
    saveAndWait();
    EXPECT_EQ(center->authorizationRequests, 0);
    EXPECT_EQ(noticeText(), PomodoroSettingsModel::savedNotice);
    // No error and an empty error text count alike here.
    EXPECT_TRUE(pomodoro->error().value_or(QString()).isEmpty());
    const QList<QJsonObject> bodies = preferenceBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0].size(), 8); // all eight, the Pomodoro's off with its values
    EXPECT_EQ(bodies[0].value("pomodoroEnabled"), QJsonValue(false));
    EXPECT_EQ(bodies[0].value("pomodoroMinutes"), QJsonValue(25));
    EXPECT_EQ(bodies[0].value("pomodoroBreakMinutes"), QJsonValue(12));
    // The reloaded record now equals the form.
    EXPECT_EQ(model->me()->preferences.pomodoroBreakMinutes, 12);
    EXPECT_FALSE(pomodoro->changed());
}

TEST_F(PomodoroSettingsTest, ASaveWithThePomodoroOnAsksPermissionBeforeTheNoticeWhateverTheAnswer)
{
    open();
    desktop->notifier();
    ASSERT_NE(center, nullptr);
    // Both events go into one list, so the check covers which came first as well as whether each
    // happened.
    QStringList order;
    center->onAuthorizationRequest = [&] { order.append(QStringLiteral("permission")); };
    QObject::connect(model->notices(), &Quorvel::Notices::currentChanged, [&] {
        // A change that leaves no current notice is skipped, as there is no text to read.
        if (model->notices()->current()) order.append(model->notices()->current()->text());
    });
    // The first pass saves 30 minutes with the Pomodoro on. In the second, switching it on alters
    // nothing, so 45 minutes is what gives that pass a real change to save.
    for (const bool denied : {false, true}) {
        SCOPED_TRACE(denied ? "refused" : "granted");
        order.clear();
        center->denied = denied;
        pomodoro->setPomodoroEnabled(true);
        pomodoro->setPomodoroMinutes(denied ? 45 : 30);
        saveAndWait();
        EXPECT_EQ(order, (QStringList{QStringLiteral("permission"), PomodoroSettingsModel::savedNotice}));
    }
    EXPECT_EQ(serverPreferences().value("pomodoroEnabled"), QJsonValue(true));
    // 45 comes from the refused pass: a denied permission does not stop the preferences from being
    // stored.
    EXPECT_EQ(serverPreferences().value("pomodoroMinutes"), QJsonValue(45));
}

TEST_F(PomodoroSettingsTest, AnUnreachableServerShowsTheConnectionErrorKeptUntilASaveSucceeds)
{
    open();
    pomodoro->setPomodoroMinutes(40);
    server.faults().drop("PUT", "/api/me/preferences");
    saveAndWait();
    EXPECT_EQ(pomodoro->errorText(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
    EXPECT_FALSE(model->notices()->hasNotice());
    // The failed save leaves the edit in the form, 40 against a record still at 25, so the user
    // can try again without retyping.
    EXPECT_EQ(pomodoro->pomodoroMinutes(), 40);
    EXPECT_TRUE(pomodoro->changed());
    EXPECT_EQ(model->me()->preferences.pomodoroMinutes, 25);

    // The error stays while the next save waits for its answer.
    server.faults().clear("PUT", "/api/me/preferences");
    server.faults().hold("PUT", "/api/me/preferences");
    // saveAndWait() would run straight to the end; here the form must be inspected between the
    // request's arrival and its answer.
    QSignalSpy ended(pomodoro.get(), &PomodoroSettingsModel::saveEnded);
    pomodoro->save();
    ASSERT_TRUE(runUntil([&] { return !preferenceBodies().isEmpty(); }));
    EXPECT_TRUE(pomodoro->saving());
    EXPECT_FALSE(pomodoro->errorText().isEmpty());
    server.release("PUT", "/api/me/preferences");
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    EXPECT_TRUE(pomodoro->errorText().isEmpty());
    EXPECT_EQ(noticeText(), PomodoroSettingsModel::savedNotice);
}

TEST_F(PomodoroSettingsTest, AFailedReloadStillShowsTheNoticeAndLeavesSaveEnabled)
{
    ActionsLog log;
    open();
    pomodoro->setPomodoroAutoStop(true);
    // Only the reload that follows the PUT fails. The server therefore stores the new value while
    // the app model keeps its earlier record, and the form shows no error because the save itself
    // succeeded.
    server.faults().failWith("GET", mePath, QuorvelStandin::Answer::empty(500));
    saveAndWait();
    EXPECT_EQ(noticeText(), PomodoroSettingsModel::savedNotice);
    EXPECT_TRUE(pomodoro->errorText().isEmpty());
    EXPECT_EQ(serverPreferences().value("pomodoroAutoStop"), QJsonValue(true));
    EXPECT_TRUE(pomodoro->changed()); // the record is the old one until the next refresh
    // The reload's failure is not dropped: the log keeps it.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("Reloading the user after a save failed")).size() == 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(PomodoroSettingsTest, TheTabGoneMidSaveStillShowsTheNotice)
{
    open();
    pomodoro->setPomodoroMinutes(50);
    server.faults().hold("PUT", "/api/me/preferences");
    pomodoro->save();
    // Waiting for the PUT to arrive puts the form's destruction in the middle of the request and
    // not before it was sent.
    ASSERT_TRUE(runUntil([&] { return !preferenceBodies().isEmpty(); }));
    pomodoro.reset();
    server.release("PUT", "/api/me/preferences");
    // The form's own signal is gone with it, so the end of the save is observed through the app
    // model: first the notice, then the reloaded record with 50 minutes.
    ASSERT_TRUE(runUntil([&] { return noticeText() == PomodoroSettingsModel::savedNotice; }));
    ASSERT_TRUE(runUntil([&] { return model->me()->preferences.pomodoroMinutes == 50; }));
}

TEST_F(PomodoroSettingsTest, AChangeElsewhereToAPreferenceTheTabDoesNotOwnIsKept)
{
    open();
    // Starting from 1 makes the 0 set below a real change.
    ASSERT_EQ(model->me()->preferences.weekStart, 1);
    // Another device sets Sunday as the first day; the record is reloaded.
    server.account().setPreferences(email, {{"weekStart", 0}, {"timeFormat", "12h"}});
    QuorvelTest::waitFor(model->reloadMe());
    ASSERT_EQ(model->me()->preferences.weekStart, 0);
    EXPECT_FALSE(pomodoro->changed()); // that change alone is nothing to save

    pomodoro->setPomodoroEnabled(true);
    pomodoro->setPomodoroMinutes(30);
    saveAndWait();
    const QList<QJsonObject> bodies = preferenceBodies();
    ASSERT_EQ(bodies.size(), 1);
    // The PUT carries the tab's own fields and the others together. Sending the weekStart of 1
    // seen when the tab opened would undo the other device's choice, so the fields the tab does
    // not own must come from the record as it stands at the save.
    EXPECT_EQ(bodies[0].value("weekStart"), QJsonValue(0));
    EXPECT_EQ(bodies[0].value("timeFormat"), QJsonValue("12h"));
    EXPECT_EQ(serverPreferences().value("weekStart"), QJsonValue(0));
    EXPECT_EQ(serverPreferences().value("pomodoroMinutes"), QJsonValue(30));
}

TEST_F(PomodoroSettingsTest, ARecordChangedElsewhereWhileShownKeepsTheFormAndEnablesSave)
{
    open();
    server.account().setPreferences(email, {{"pomodoroMinutes", 45}});
    QuorvelTest::waitFor(model->reloadMe());
    EXPECT_EQ(pomodoro->pomodoroMinutes(), 25); // no refill while shown
    // The user edited nothing, yet the form's 25 now differs from the record's 45, and that
    // difference alone enables Save.
    EXPECT_TRUE(pomodoro->changed());
    pomodoro->load(); // shown again
    EXPECT_EQ(pomodoro->pomodoroMinutes(), 45);
    EXPECT_FALSE(pomodoro->changed());
}

} // namespace
