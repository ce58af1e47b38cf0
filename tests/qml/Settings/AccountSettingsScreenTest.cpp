// The settings window's Account tab on the stateful stand-in: signed out,
// the whole tab with the zone button, a password mismatch, passkeys, three
// devices and the data rows; the deletion sheet with and without a password
// field (Return deletes nothing without a typed password); the password
// section by `hasPassword`; and the General tab's Beta and Updates sections.
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Services/Updates/Updates.h"
#include "Settings/AccountSettings/AccountSettingsModel.h"
#include "Settings/AccountSettings/DataSectionModel.h"
#include "Settings/AccountSettings/PasswordSectionModel.h"
#include "Settings/AccountSettings/ProfileSectionModel.h"
#include "standin/StandinAuth.h"
#include "standin/StandinSessions.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using namespace DesktopTesting;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

class AccountSettingsScreenTest : public DesktopHarness {
protected:
    void TearDown() override
    {
        // The view was given plain pointers to the model and the desktop, so it goes before the
        // harness's own teardown runs.
        view.reset();
        DesktopHarness::TearDown();
    }

    // The ASSERT macros need a function that returns void, and a failed one leaves this helper,
    // not the test that called it.
    void openView(QSize size, const char* tab = "accountTab")
    {
        view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/SettingsViewHost.qml")),
                                            QuorvelTest::Environment{model.get(), desktop.get()},
                                            QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}},
                                            size);
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        QQuickItem* button = item(QString::fromLatin1(tab));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(button));
        // Waiting for `checked` makes a click that missed the button fail here, and not later as a
        // puzzling missing item.
        ASSERT_TRUE(runUntil([&] { return button->property("checked").toBool(); }));
    }

    // The window as tall as the form named.
    void showWhole(const QString& formName)
    {
        auto* form = item(formName);
        auto* tabs = item(QStringLiteral("settingsTabs"));
        ASSERT_TRUE(form && tabs);
        // A form that has not laid out its rows yet reports too small a height, and the window
        // would then be sized from it.
        ASSERT_TRUE(runUntil([&] { return form->property("contentHeight").toReal() > 300; }));
        // With tabs 40 high and content of 900, the window becomes 560 by 948: the two heights
        // plus 8 to spare.
        const QSize size(560, int(tabs->height() + form->property("contentHeight").toReal()) + 8);
        view->window()->resize(size);
        // The root item gets the same size explicitly, so the layout does not depend on whether it
        // follows its window.
        qobject_cast<QQuickItem*>(view->root())->setSize(size);
        QTest::qWait(300);
    }

    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }
    // Reads the item's `section` property and casts it to T. The result is null when no such item
    // exists or when its section is of another type, so callers check it before use.
    template <typename T> T* sectionOf(const QString& name) const
    {
        QQuickItem* section = item(name);
        return section ? qobject_cast<T*>(section->property("section").value<QObject*>()) : nullptr;
    }
    int requestCount(const QByteArray& method, const QByteArray& path) const
    {
        int count = 0;
        // The comparison yields a bool that adds 0 or 1; method and path must both be equal in
        // full.
        for (const auto& request : server.requests()) count += request.method == method && request.path == path;
        return count;
    }

    // Handed to the view by address. It is declared before `view`, so it is destroyed after it.
    // Built with these values it stands for a build that doesn't update itself, which the Beta and
    // Updates test relies on.
    Quorvel::Updates updates{false, QString(), {}};
    std::unique_ptr<LoadedView> view;
};

TEST_F(AccountSettingsScreenTest, SignedOutTheTabHoldsOneLineAndAsksNothing)
{
    // start is not called here: the model and the desktop are made directly, which gives the
    // signed-out state.
    model = makeModel();
    makeDesktop(false);
    openView(QSize(560, 300));
    QQuickItem* line = item(QStringLiteral("accountSignIn"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Sign in to see your account."));
    // The form must not exist at all; being hidden would not be enough, since find would then
    // still return it.
    EXPECT_EQ(item(QStringLiteral("accountForm")), nullptr);
    EXPECT_EQ(requestCount("GET", "/api/me/passkeys"), 0);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-account-signed-out")).isEmpty());
}

TEST_F(AccountSettingsScreenTest, TheWholeAccountTab)
{
    server.account().setPasskeys(email, {QJsonObject{{"id", "k1"}, {"name", "MacBook Touch ID"}, {"createdAt", "2026-03-05T10:00:00Z"}},
                                         QJsonObject{{"id", "k2"}, {"name", "YubiKey"}, {"createdAt", "2026-05-20T10:00:00Z"}}});
    // One base time for the sessions fixes their distances: an hour ago, now and a day ago. The
    // last one is also given no device name.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    server.sessions().addSession(email, {.deviceName = QStringLiteral("Work laptop"), .lastActiveAt = now.addSecs(-3600)});
    server.sessions().addSession(email, {.deviceName = QStringLiteral("Desktop"), .lastActiveAt = now, .isCurrent = true});
    server.sessions().addSession(email, {.lastActiveAt = now.addDays(-1)});
    server.auth().setFullName(email, QStringLiteral("Ann Example"));
    start(false);
    openView(QSize(560, 740));
    auto* profile = sectionOf<Quorvel::ProfileSectionModel>(QStringLiteral("ProfileSection"));
    ASSERT_NE(profile, nullptr);
    // The account's zone arrives after the view is up, so the test waits for it before setting a
    // different system zone.
    ASSERT_TRUE(runUntil([&] { return profile->timeZone() == QStringLiteral("Europe/Berlin"); }));
    // Set by hand so that the zone differs from Europe/Berlin whatever machine runs the test; the
    // button is expected because the two differ.
    profile->setSystemZone(QStringLiteral("America/New_York"));
    EXPECT_TRUE(item(QStringLiteral("systemZone"))->isVisible());
    // The label shows the zone with its underscore as a space: America/New_York reads "America/New
    // York".
    EXPECT_EQ(item(QStringLiteral("systemZone"))->property("text").toString(),
              QStringLiteral("Use this computer's time zone (America/New York)"));
    // Both password sections exist as items, and the account's `hasPassword` decides which one is
    // visible.
    EXPECT_TRUE(item(QStringLiteral("PasswordSection"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("SetPasswordSection"))->isVisible());

    auto* password = sectionOf<Quorvel::PasswordSectionModel>(QStringLiteral("PasswordSection"));
    ASSERT_NE(password, nullptr);
    password->setCurrent(QStringLiteral("correct horse"));
    // The two new passwords differ only in the case of the first letter, so the mismatch below
    // also shows that the comparison respects case.
    password->setNewPassword(QStringLiteral("Battery staple"));
    password->setRepeated(QStringLiteral("battery staple"));
    // A reload of the user keeps the sections and what was typed.
    QuorvelTest::waitFor(model->reloadMe());
    // The same pointer means the section was kept, not rebuilt with its text copied over.
    EXPECT_EQ(sectionOf<Quorvel::PasswordSectionModel>(QStringLiteral("PasswordSection")), password);
    EXPECT_EQ(password->current(), QStringLiteral("correct horse"));
    // The click below goes to the button's centre in window coordinates, so the window must first
    // be tall enough to contain the button.
    showWhole(QStringLiteral("accountForm"));
    QQuickItem* change = item(QStringLiteral("passwordSaveRowButton"));
    // The button is enabled despite the mismatch: the passwords are compared when it is pressed,
    // and the error then appears in the save row.
    ASSERT_TRUE(change->isEnabled());
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(change));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("passwordSaveRowError"))->isVisible(); }));
    EXPECT_EQ(item(QStringLiteral("passwordSaveRowError"))->property("text").toString(),
              QStringLiteral("The new passwords don't match."));
    ASSERT_TRUE(runUntil([&] { return requestCount("GET", "/api/me/passkeys") >= 1; }));
    // The item may not exist until the sessions have arrived, so it is checked for null before its
    // visibility is read.
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("signOutOthers")) && item(QStringLiteral("signOutOthers"))->isVisible(); }));
    QTest::qWait(200);
    // Sized again, because the error text and the rows that arrived since the first call can
    // change the form's height.
    showWhole(QStringLiteral("accountForm"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-account")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccountSettingsScreenTest, TheSetPasswordSectionForAnAccountWithoutOne)
{
    server.account().setHasPassword(email, false);
    start(false);
    openView(QSize(560, 740));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("SetPasswordSection")) != nullptr; }));
    EXPECT_TRUE(item(QStringLiteral("SetPasswordSection"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("PasswordSection"))->isVisible());
}

TEST_F(AccountSettingsScreenTest, TheDeletionSheetWithAndWithoutAPasswordField)
{
    // Each pass builds its own model, desktop and view, so the password setting is in place before
    // the account is first loaded.
    for (const bool hasPassword : {true, false}) {
        SCOPED_TRACE(hasPassword ? "password" : "none");
        server.account().setHasPassword(email, hasPassword);
        start(false);
        openView(QSize(560, 680));
        auto* data = sectionOf<Quorvel::DataSectionModel>(QStringLiteral("DataSection"));
        ASSERT_NE(data, nullptr);
        data->openDelete();
        // Filled in by the lambda while it polls, and used after the wait has succeeded.
        QQuickItem* confirm = nullptr;
        ASSERT_TRUE(runUntil([&] {
            confirm = item(QStringLiteral("deleteConfirm"));
            return confirm && confirm->isVisible() && item(QStringLiteral("deleteTitle"))->isVisible();
        }));
        QTest::qWait(300); // the sheet's entry transition
        EXPECT_EQ(item(QStringLiteral("deletePasswordField"))->isVisible(), hasPassword);
        // With a password field, which is still empty, the button is disabled; without one it can
        // be pressed at once.
        EXPECT_EQ(confirm->isEnabled(), !hasPassword);
        // Return with the focus where the sheet puts it deletes nothing.
        QTest::keyClick(view->window(), Qt::Key_Return);
        // Leaves time for a wrongly sent deletion to reach the server before the requests are
        // counted.
        QTest::qWait(100);
        // This matters most in the second pass, where the confirm button is enabled and Return
        // still must not trigger it.
        EXPECT_EQ(requestCount("POST", "/api/me/delete"), 0);
        EXPECT_TRUE(data->deleting());
        EXPECT_FALSE(view->saveScreen(hasPassword ? QStringLiteral("settings-delete-sheet-password")
                                                  : QStringLiteral("settings-delete-sheet"))
                         .isEmpty());
        // Escape does Cancel's work.
        QTest::keyClick(view->window(), Qt::Key_Escape);
        ASSERT_TRUE(runUntil([&] { return !data->deleting(); }));
        // Taken down in the reverse of the order they were made, since the view holds pointers to
        // the other two.
        view.reset();
        desktop.reset();
        model.reset();
    }
}

TEST_F(AccountSettingsScreenTest, TheBetaAndUpdatesSections)
{
    start(false);
    EXPECT_FALSE(settings.betaFeatures());
    // Stored while Beta is off: the row stays hidden although its setting is on.
    settings.setShowAgentActivity(true);
    openView(QSize(560, 740), "generalTab");
    EXPECT_FALSE(item(QStringLiteral("showAgentActivity"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("versionRow"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("versionRow"))->property("secondLine").toString(),
              QStringLiteral("This build doesn't update itself."));
    EXPECT_FALSE(item(QStringLiteral("checkNow"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("checksAutomatically"))->isVisible());
    settings.setBetaFeatures(true);
    // Beta makes the row visible, but without agent logs it stays disabled, so the two conditions
    // are seen apart.
    settings.setUseAgentLogs(false);
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("showAgentActivity"))->isVisible(); }));
    EXPECT_FALSE(item(QStringLiteral("showAgentActivity"))->isEnabled());
    EXPECT_EQ(item(QStringLiteral("showAgentActivity"))->property("secondLine").toString(),
              QStringLiteral("Your focus and agent runs from Claude Code, Codex and GitHub Copilot CLI, beside your entries."));
    showWhole(QStringLiteral("generalForm"));
    showWhole(QStringLiteral("generalForm")); // again, once the rows shown meanwhile are laid out
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-beta-updates")).isEmpty());
    settings.setBetaFeatures(false);
    // Turning Beta off again hides the feature without clearing the user's stored choice.
    EXPECT_TRUE(settings.showAgentActivity());
}

} // namespace
