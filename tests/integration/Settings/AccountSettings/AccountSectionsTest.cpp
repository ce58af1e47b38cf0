// The Account tab's section models over the real app model signed in on the
// stateful stand-in: the profile, the preferences, the password change, the
// set-password link and "Your data" (export and deletion), with what each
// sends, shows and keeps.
#include "integration/Services/AppModel/AppModelHarness.h"

#include "Settings/AccountSettings/DataSectionModel.h"
#include "Settings/AccountSettings/PasswordSectionModel.h"
#include "Settings/AccountSettings/PreferencesSectionModel.h"
#include "Settings/AccountSettings/ProfileSectionModel.h"
#include "Settings/AccountSettings/SetPasswordSectionModel.h"
#include "standin/StandinAuth.h"
#include "standin/StandinFaults.h"
#include "support/TestSavePanel.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QScopeGuard>

#include <sys/stat.h>

namespace {

using namespace AppModelTesting;
using Quorvel::DataSectionModel;
using Quorvel::PasswordSectionModel;
using Quorvel::PreferencesSectionModel;
using Quorvel::ProfileSectionModel;
using Quorvel::SetPasswordSectionModel;

// SetUp only stores the sign-in and makes no model, so a test can first shape the server's account
// (no password, an odd date pattern) and then call signIn(). The helpers read the requests the
// server recorded and the notice the app shows, which lets a test compare both sides of one
// action.
class AccountSectionsTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        // The harness has to be set up before the sign-in is stored, and the sign-in stored before
        // a model exists, because the model made later in signIn() starts from it.
        AppModelHarness::SetUp();
        storeSignIn();
    }

    // Kept apart from SetUp because changes to the server's account have to be made before the
    // model reads it.
    void signIn()
    {
        model = makeModel();
        startOnline();
    }

    // Matches method and path exactly and keeps the recorded order. An empty list is how the tests
    // show that nothing was sent. The requests are copied, so the list doesn't grow while more
    // arrive.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const auto& request : server.requests())
            if (request.method == method && request.path == path) found.append(request);
        return found;
    }

    // The newest match wins. Without a match the object is empty, and its missing keys read as an
    // empty text, 0 or false, so a test that expects such a value needs a second check that a body
    // was there.
    QJsonObject lastBody(const QByteArray& method, const QByteArray& path) const
    {
        const auto found = requestsTo(method, path);
        return found.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(found.last().body).object();
    }

    // No current notice reads as an empty text, which the tests take to mean that no notice shows.
    QString noticeText() const
    {
        const auto& notice = model->notices()->current();
        return notice ? notice->text() : QString();
    }

    // Presses the form's save and waits for it to end.
    template <typename Form> void saveAndWait(Form& form)
    {
        // Connected before save(), so that an end which comes quickly is still counted.
        QSignalSpy ended(&form, &Form::saveEnded);
        form.save();
        // A form that sends is saving as soon as save() returns; one that refuses its input is
        // not. Tests of local refusals therefore call save() themselves. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(form.saving());
        ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
        EXPECT_FALSE(form.saving());
    }
};

// ---- Profile ----

TEST_F(AccountSectionsTest, AProfileNameOfWhiteSpaceAloneIsRefusedWithoutARequest)
{
    signIn();
    ProfileSectionModel profile;
    profile.setApp(model.get());
    profile.load();
    // Three ways of having no name: a space with a tab, a no-break space, which a check for ASCII
    // blanks alone would let through, and a null string.
    for (const QString& name : {QStringLiteral(" \t"), QStringLiteral("\u00A0"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        profile.setFullName(name);
        profile.save();
        // The refusal comes within the call, so the error is read without waiting.
        EXPECT_FALSE(profile.saving());
        EXPECT_EQ(profile.errorText(), ProfileSectionModel::emptyNameError);
    }
    EXPECT_TRUE(requestsTo("PUT", "/api/me/profile").isEmpty());
}

// Follows one name: typed as " Ada ", sent as "Ada", held as "Ada" in the reloaded record, and
// still " Ada " in the field.
TEST_F(AccountSectionsTest, AProfileNameReachesTheServerTrimmedWhileTheFieldKeepsItsSpaces)
{
    signIn();
    ProfileSectionModel profile;
    profile.setApp(model.get());
    // The computer's zone is injected, so the result doesn't depend on the machine running the
    // test. It equals the account's zone, so at first there is nothing to offer.
    profile.setSystemZone(QStringLiteral("Europe/Berlin"));
    profile.load();
    EXPECT_EQ(profile.email(), email);
    EXPECT_EQ(profile.timeZone(), QStringLiteral("Europe/Berlin"));
    EXPECT_FALSE(profile.changed());
    EXPECT_FALSE(profile.showsSystemZone());

    profile.setFullName(QStringLiteral(" Ada "));
    profile.setTimeZone(QStringLiteral("Mars/Base"));
    EXPECT_TRUE(profile.changed());
    EXPECT_TRUE(profile.showsSystemZone());
    EXPECT_EQ(profile.systemZoneTitle(), QStringLiteral("Use this computer's time zone (Europe/Berlin)"));
    // A zone that isn't in the list has no row, hence -1, but its text is still shown and is sent
    // as it stands.
    EXPECT_EQ(profile.zoneIndex(), -1);
    EXPECT_EQ(profile.currentZoneText(), QStringLiteral("Mars/Base"));
    saveAndWait(profile);
    const QJsonObject body = lastBody("PUT", "/api/me/profile");
    EXPECT_EQ(body.value("fullName").toString(), QStringLiteral("Ada"));
    EXPECT_EQ(body.value("timeZone").toString(), QStringLiteral("Mars/Base"));
    EXPECT_EQ(profile.fullName(), QStringLiteral(" Ada "));
    // Read without a further wait: by the time saveEnded arrives, the record has been loaded
    // again.
    EXPECT_EQ(model->me()->fullName, QStringLiteral("Ada"));
    EXPECT_EQ(noticeText(), ProfileSectionModel::savedNotice);
    EXPECT_TRUE(profile.errorText().isEmpty());
    // The field differs from the reloaded record by its spaces.
    EXPECT_TRUE(profile.changed());

    // Puts the field back to the injected zone. The two agree again, so the offer disappears.
    profile.useSystemZone();
    EXPECT_EQ(profile.timeZone(), QStringLiteral("Europe/Berlin"));
    EXPECT_FALSE(profile.showsSystemZone());
}

// The PUT decides whether the save succeeded, and the reload after it is a step of its own. With
// the reload lost, me() still holds the old name, so the field differs from it and changed() stays
// true although the server has the new one.
TEST_F(AccountSectionsTest, AProfileSavedWhoseReloadFailsStillSaysSoAndStaysChanged)
{
    signIn();
    ProfileSectionModel profile;
    profile.setApp(model.get());
    profile.load();
    profile.setFullName(QStringLiteral("Ada Lovelace"));
    // Set only after the sign-in and the first load, so that just the reload after the save is
    // lost.
    server.faults().drop("GET", "/api/me");
    saveAndWait(profile);
    // One PUT: a failed reload doesn't make the form send its change again.
    EXPECT_EQ(requestsTo("PUT", "/api/me/profile").size(), 1);
    EXPECT_EQ(noticeText(), ProfileSectionModel::savedNotice);
    EXPECT_TRUE(profile.errorText().isEmpty());
    EXPECT_TRUE(profile.changed());
}

// Here the PUT itself is lost, not the reload after it. Nothing counts as saved, so the error goes
// to the form, no notice shows and the edit stays there to be tried again.
TEST_F(AccountSectionsTest, AnUnreachableServerShowsTheConnectionErrorAndNoNotice)
{
    signIn();
    ProfileSectionModel profile;
    profile.setApp(model.get());
    profile.load();
    profile.setFullName(QStringLiteral("Ada"));
    server.faults().drop("PUT", "/api/me/profile");
    saveAndWait(profile);
    EXPECT_EQ(profile.errorText(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
    EXPECT_TRUE(noticeText().isEmpty());
    EXPECT_TRUE(profile.changed());
}

// ---- Preferences ----

TEST_F(AccountSectionsTest, PreferencesPickedAndPickedBackLeaveNothingToSave)
{
    signIn();
    PreferencesSectionModel preferences;
    preferences.setApp(model.get());
    preferences.load();
    ASSERT_TRUE(preferences.hasValues());
    EXPECT_EQ(preferences.dateFormatIndex(), 1); // the stand-in's "dd.MM.yyyy"
    // "stored" is the row of the account's own value and "other" a different row, so the date
    // picker, for example, goes from 1 to 4 and back to 1. This needs changed() to compare values
    // with the record; a flag set on the first touch would stay true.
    const struct {
        const char* picker;
        std::function<void(int)> choose;
        int other, stored;
    } pickers[] = {
        {"week", [&](int r) { preferences.chooseWeekStart(r); }, 0, 1},
        {"date", [&](int r) { preferences.chooseDateFormat(r); }, 4, 1},
        {"time", [&](int r) { preferences.chooseTimeFormat(r); }, 1, 0},
        {"duration", [&](int r) { preferences.chooseDurationFormat(r); }, 2, 0},
    };
    // The pickers share one model, so each must be back on its stored row before the next round.
    // Otherwise changed() would stay true for the pickers that follow.
    for (const auto& p : pickers) {
        SCOPED_TRACE(p.picker);
        p.choose(p.other);
        EXPECT_TRUE(preferences.changed());
        p.choose(p.stored);
        EXPECT_FALSE(preferences.changed());
    }
}

TEST_F(AccountSectionsTest, AStoredPatternThatIsNoChoiceGoesBackUnchanged)
{
    // Set before signIn(), so that the first preferences the model reads already hold the odd
    // pattern.
    server.account().setPreferences(email, QJsonObject{{"dateFormat", "d.M.yy"}});
    signIn();
    PreferencesSectionModel preferences;
    preferences.setApp(model.get());
    preferences.load();
    EXPECT_EQ(preferences.dateFormatIndex(), -1);
    // Gives the form something to save without touching the date format, whose picker has no row
    // selected.
    preferences.chooseWeekStart(0);
    saveAndWait(preferences);
    const QJsonObject body = lastBody("PUT", "/api/me/preferences");
    EXPECT_EQ(body.value("dateFormat").toString(), QStringLiteral("d.M.yy"));
    EXPECT_EQ(body.value("weekStart").toInt(), 0);
    // The body carries the whole set of eight values, not the changed one alone. The size also
    // shows that a body was found, since a missing weekStart would read as 0 above as well.
    EXPECT_EQ(body.size(), 8);
    EXPECT_EQ(noticeText(), PreferencesSectionModel::savedNotice);
    EXPECT_FALSE(preferences.changed());
}

// The Pomodoro values travel in the same body as the four pickers' values. A save must therefore
// take them from the newest record, or it would write an old state over what the other device set.
TEST_F(AccountSectionsTest, APomodoroChangeMadeElsewhereIsKeptAndAloneSavesNothing)
{
    signIn();
    PreferencesSectionModel preferences;
    preferences.setApp(model.get());
    preferences.load();
    // Another device turns the Pomodoro on with 40 minutes.
    server.account().setPreferences(email, QJsonObject{{"pomodoroEnabled", true}, {"pomodoroMinutes", 40}});
    // Brings the other device's values into the record after the form was loaded. They are not
    // edits of this form, so changed() stays false.
    QuorvelTest::waitFor(model->reloadMe());
    EXPECT_FALSE(preferences.changed());
    // An edit of the form's own is needed before there is anything to save. Row 1 is sent as
    // "12h".
    preferences.chooseTimeFormat(1);
    saveAndWait(preferences);
    const QJsonObject body = lastBody("PUT", "/api/me/preferences");
    EXPECT_TRUE(body.value("pomodoroEnabled").toBool());
    EXPECT_EQ(body.value("pomodoroMinutes").toInt(), 40);
    EXPECT_EQ(body.value("timeFormat").toString(), QStringLiteral("12h"));
}

// ---- Password ----

TEST_F(AccountSectionsTest, APasswordChangeChecksLengthThenRepeatBeforeSending)
{
    signIn();
    PasswordSectionModel section;
    section.setApp(model.get());
    EXPECT_FALSE(section.changed());
    section.setRepeated(QStringLiteral("something"));
    EXPECT_FALSE(section.changed()); // the repeat alone is nothing to save
    section.setRepeated(QString());

    // The first case breaks both rules, with seven characters and a different repeat, and expects
    // the length error, which fixes the order of the checks. The other two have nine characters
    // and differ only in case or in a final space: passwords are compared exactly and not trimmed,
    // unlike the profile's name.
    const struct {
        const char* name;
        QString next, repeated, error;
    } cases[] = {
        {"seven, repeat differs", QStringLiteral("abcdefg"), QStringLiteral("x"), PasswordSectionModel::tooShortError()},
        {"case differs", QStringLiteral("Password1"), QStringLiteral("password1"), PasswordSectionModel::mismatchError},
        {"trailing space", QStringLiteral("Password1"), QStringLiteral("Password1 "), PasswordSectionModel::mismatchError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The right current password, so that it can't be the reason for a refusal.
        section.setCurrent(password);
        section.setNewPassword(c.next);
        section.setRepeated(c.repeated);
        section.save();
        EXPECT_FALSE(section.saving());
        EXPECT_EQ(section.error(), c.error);
        // A refusal leaves the typed password in its field to be corrected.
        EXPECT_EQ(section.newPassword(), c.next);
    }
    EXPECT_TRUE(requestsTo("POST", "/api/me/password").isEmpty());
}

TEST_F(AccountSectionsTest, AWrongCurrentPasswordShowsTheServersMessageWhichStaysWhileTheNextRuns)
{
    signIn();
    PasswordSectionModel section;
    section.setApp(model.get());
    section.setCurrent(QStringLiteral("not it"));
    section.setNewPassword(QStringLiteral("new password"));
    section.setRepeated(QStringLiteral("new password"));
    saveAndWait(section);
    EXPECT_EQ(section.error(), QStringLiteral("The current password is wrong."));
    // The server's refusal empties no field; only the success further down does.
    EXPECT_EQ(section.current(), QStringLiteral("not it"));

    // Holding the answer keeps the second save running long enough to look at the model in
    // between. saveAndWait() would go straight through to the end.
    server.faults().hold("POST", "/api/me/password");
    section.setCurrent(password);
    QSignalSpy ended(&section, &PasswordSectionModel::saveEnded);
    section.save();
    // Two, because the refused first request is still in the server's record. Waiting for the
    // second makes sure it has arrived before the state is checked.
    ASSERT_TRUE(runUntil([&] { return !requestsTo("POST", "/api/me/password").isEmpty() && requestsTo("POST", "/api/me/password").size() == 2; }));
    EXPECT_TRUE(section.saving());
    EXPECT_EQ(section.error(), QStringLiteral("The current password is wrong."));
    // The hold is lifted and the waiting request released; only after that can saveEnded come.
    server.faults().clear("POST", "/api/me/password");
    server.release("POST", "/api/me/password");
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    EXPECT_TRUE(section.error().isEmpty());
    EXPECT_TRUE(section.current().isEmpty());
    EXPECT_TRUE(section.newPassword().isEmpty());
    EXPECT_TRUE(section.repeated().isEmpty());
    EXPECT_EQ(noticeText(), PasswordSectionModel::savedNotice);
    // Asks the server's own store, so the change is shown by more than the notice.
    EXPECT_TRUE(server.auth().checkPassword(email, QStringLiteral("new password")));
}

// ---- Set password ----

TEST_F(AccountSectionsTest, TheSetPasswordLinkIsAskedWithoutTheUsersToken)
{
    // Set before signIn(), so that the model reads an account that has no password yet.
    server.account().setHasPassword(email, false);
    signIn();
    SetPasswordSectionModel section;
    section.setApp(model.get());
    QSignalSpy ended(&section, &SetPasswordSectionModel::sendEnded);
    section.sendLink();
    EXPECT_TRUE(section.sending());
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(section.sending());
    EXPECT_EQ(noticeText(), QStringLiteral("We sent a link to ") + email);
    const auto sent = requestsTo("POST", "/api/auth/forgot-password");
    ASSERT_EQ(sent.size(), 1);
    // The link comes from the forgot-password request, which is sent without the user's token even
    // though the app is signed in. The optional tells a missing header from an empty one.
    EXPECT_FALSE(sent.first().header("Authorization").has_value());
    EXPECT_EQ(server.auth().passwordResetRequests(), QStringList{email});
}

// ---- Export ----

TEST_F(AccountSectionsTest, TheExportWritesTheServersBytesOrSaysWhyItCouldNot)
{
    // The umask belongs to the whole process. With 022 a file created in the usual way would be
    // readable by everyone (0666 becomes 0644), so the check of the permissions below doesn't pass
    // merely because the machine has a strict mask. The guard puts the old mask back however the
    // test ends.
    const mode_t umask = ::umask(022);
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    signIn();
    QTemporaryDir folder;
    // A plain file where the path below needs a folder. Writing to file/mine.json fails for that
    // reason even for root, whom missing permissions wouldn't stop.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString good = folder.filePath(QStringLiteral("mine.json"));
    const QString below = folder.filePath(QStringLiteral("file/mine.json"));
    // "answer" is what the save panel returns: nothing when the user cancels, otherwise the chosen
    // path. "written" says whether a file can come of it.
    const struct {
        const char* name;
        std::optional<QString> answer;
        bool written;
    } cases[] = {{"cancelled", std::nullopt, false}, {"below a file", below, false}, {"saved", good, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The notices belong to the app model, which the cases share, so an earlier case's notice
        // could otherwise pass for this one's.
        model->notices()->dismiss();
        DataSectionModel data;
        data.setApp(model.get());
        // Shared with the section model, so the test can still read afterwards what the panel was
        // asked.
        auto panel = std::make_shared<QuorvelTest::TestSavePanel>(c.answer);
        data.setSavePanel(panel);
        QSignalSpy ended(&data, &DataSectionModel::exportEnded);
        data.exportData();
        EXPECT_TRUE(data.exporting());
        ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
        EXPECT_FALSE(data.exporting());
        EXPECT_EQ(panel->proposedName, QuorvelStandin::StandinAccount::exportFileName());
        EXPECT_EQ(panel->extension, QStringLiteral("json"));
        // Cancelling is not a failure and shows nothing. A path that can't be written shows an
        // error.
        if (!c.answer) {
            EXPECT_TRUE(noticeText().isEmpty());
        } else if (c.written) {
            QFile file(*c.answer);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Compared byte for byte: the export is written as received, not parsed and formatted
            // anew.
            EXPECT_EQ(file.readAll(), server.account().exportBytes(email));
            // The account's data is the user's alone, whatever the umask.
            EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(noticeText(), DataSectionModel::exportedNotice);
        } else {
            EXPECT_FALSE(QFileInfo::exists(*c.answer));
            EXPECT_FALSE(noticeText().isEmpty());
            EXPECT_NE(noticeText(), DataSectionModel::exportedNotice);
            EXPECT_EQ(model->notices()->current()->kind(), Quorvel::Notice::Kind::error);
        }
    }
}

TEST_F(AccountSectionsTest, AFailedDownloadShowsItsDescription)
{
    signIn();
    DataSectionModel data;
    data.setApp(model.get());
    auto panel = std::make_shared<QuorvelTest::TestSavePanel>(std::nullopt);
    data.setSavePanel(panel);
    server.faults().drop("GET", "/api/me/export");
    QSignalSpy ended(&data, &DataSectionModel::exportEnded);
    data.exportData();
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
    // The panel comes after the download, so a failed download never asks for a place to save.
    EXPECT_EQ(panel->asked, 0);
}

// ---- Deletion ----

TEST_F(AccountSectionsTest, DeletionWithoutAPasswordSendsNoneAndReturnDoesNothing)
{
    server.account().setHasPassword(email, false);
    signIn();
    DataSectionModel data;
    data.setApp(model.get());
    EXPECT_FALSE(data.hasPassword());
    data.openDelete();
    // With no password to type the button works at once, but Return does not, so one stray key
    // can't delete the account.
    EXPECT_TRUE(data.canDelete());
    EXPECT_FALSE(data.returnDeletes());
    // The refusal keeps the account and the open dialog for the checks that follow.
    server.faults().failWith("POST", "/api/me/delete", QuorvelStandin::Answer::json(403, "{}"));
    QSignalSpy failed(&data, &DataSectionModel::deleteFailed);
    data.confirmDelete();
    EXPECT_TRUE(data.deleteRunning());
    EXPECT_FALSE(data.canDelete());
    data.confirmDelete(); // a second click while it runs
    data.cancelDelete();  // Cancel is disabled while it runs
    EXPECT_TRUE(data.deleting());
    ASSERT_TRUE(runUntil([&] { return !failed.isEmpty(); }));
    const auto sent = requestsTo("POST", "/api/me/delete");
    ASSERT_EQ(sent.size(), 1);
    // The key must be missing altogether; an empty password would not do.
    EXPECT_FALSE(QJsonDocument::fromJson(sent.first().body).object().contains("password"));
    EXPECT_FALSE(data.deleteError().isEmpty());
    EXPECT_TRUE(data.deleting());
}

TEST_F(AccountSectionsTest, AWrongPasswordShowsAtTheFieldAndCancelKeepsTheMessage)
{
    signIn();
    DataSectionModel data;
    data.setApp(model.get());
    EXPECT_TRUE(data.hasPassword());
    data.openDelete();
    // The account has a password, so an empty field blocks both the button and Return. Typing
    // anything enables them, and the server judges whether it is right.
    EXPECT_FALSE(data.canDelete());
    EXPECT_FALSE(data.returnDeletes());
    data.setPassword(QStringLiteral("nope"));
    EXPECT_TRUE(data.returnDeletes());
    QSignalSpy failed(&data, &DataSectionModel::deleteFailed);
    data.confirmDelete();
    ASSERT_TRUE(runUntil([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(data.deleteError(), QStringLiteral("The password is wrong."));
    EXPECT_EQ(data.password(), QStringLiteral("nope"));
    data.cancelDelete();
    EXPECT_FALSE(data.deleting());
    data.openDelete();
    // Reopening empties the password but keeps the last message.
    EXPECT_TRUE(data.password().isEmpty());
    EXPECT_EQ(data.deleteError(), QStringLiteral("The password is wrong."));
    EXPECT_FALSE(data.canDelete());

    // A success status other than 204 is a failure.
    server.faults().failWith("POST", "/api/me/delete", QuorvelStandin::Answer::json(200, "{}"), 1);
    // The right password this time, so the failure can only come from the status 200.
    data.setPassword(password);
    data.confirmDelete();
    // The spy has been counting since the first attempt, so the second failure makes two.
    ASSERT_TRUE(runUntil([&] { return failed.size() == 2; }));
    EXPECT_NE(data.deleteError(), QStringLiteral("The password is wrong."));
    // An unexpected status must not start the sign-out and the removal of local data.
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
}

TEST_F(AccountSectionsTest, ADeletedAccountLeavesNothingOnThisComputer)
{
    signIn();
    // Taken now, because me() is empty once the account is gone.
    const QString store = storePath(model->me()->id);
    // Without these two checks, the later ones for absence would also pass on things that were
    // never written.
    ASSERT_TRUE(QFileInfo::exists(store));
    ASSERT_TRUE(defaults->value(accountKey()).isValid());
    // Held by pointer so that the phase handler below can destroy it in the middle of the
    // deletion.
    auto data = std::make_unique<DataSectionModel>();
    data->setApp(model.get());
    data->openDelete();
    data->setPassword(password);
    QList<QString> order;
    // Notes only the first close, however often the signal comes.
    QObject::connect(data.get(), &DataSectionModel::deleteChanged, [&] {
        if (!data->deleting() && order.isEmpty()) order.append(QStringLiteral("closed"));
    });
    // The section is destroyed while the deletion it started is still finishing, so nothing that
    // runs after the sign-out may rely on it.
    QObject::connect(model.get(), &AppModel::phaseChanged, [&] {
        if (model->phaseKind() == PhaseKind::signedOut) {
            order.append(QStringLiteral("signed out"));
            data.reset(); // the tab goes with the signed-in views
        }
    });
    data->confirmDelete();
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedOut; }));
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("closed"), QStringLiteral("signed out")}));
    EXPECT_EQ(model->signInNoticeText(), DataSectionModel::deletedNotice);
    EXPECT_FALSE(model->me());
    // The store goes some time after the phase changes, hence the wait. The -wal and -shm files
    // are SQLite's companions to the database, and the first can hold recent data of its own.
    ASSERT_TRUE(runUntil([&] {
        return !QFileInfo::exists(store) && !QFileInfo::exists(store + "-wal") && !QFileInfo::exists(store + "-shm");
    }));
    EXPECT_FALSE(defaults->value(accountKey()).isValid());
    // The token is kept under the server's address and is also waited for.
    ASSERT_TRUE(runUntil([&] { return !tokens->get(QuorvelKit::absoluteText(serverURL())).has_value(); }));
    EXPECT_FALSE(server.auth().checkPassword(email, password));
}

} // namespace
