// The Pomodoro and Account tabs tried as a new user would, in the settings
// window on the stateful stand-in: a rename, a Pomodoro saved while another
// device changes the first day of the week, a password change that signs the
// other device out, "Sign Out Everywhere Else", an export through the test
// panel and the account's deletion with its password.
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TestSavePanel.h"

#include "Services/Updates/Updates.h"
#include "Settings/AccountSettings/DataSectionModel.h"
#include "Settings/AccountSettings/DevicesSectionModel.h"
#include "Settings/AccountSettings/PasswordSectionModel.h"
#include "Settings/AccountSettings/ProfileSectionModel.h"
#include "Settings/PomodoroSettingsModel.h"
#include "standin/StandinAuth.h"
#include "standin/StandinHub.h"
#include "standin/StandinSessions.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace DesktopTesting;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

class AccountSettingsEndToEndTest : public DesktopHarness {
protected:
    void TearDown() override
    {
        view.reset();
        DesktopHarness::TearDown();
    }

    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }
    template <typename T> T* sectionOf(const QString& name, const char* property = "section") const
    {
        QQuickItem* section = item(name);
        return section ? qobject_cast<T*>(section->property(property).value<QObject*>()) : nullptr;
    }
    void click(const QString& name)
    {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        ASSERT_TRUE(target->isVisible() && target->isEnabled()) << name.toStdString();
        // Brings the control into the scrolled form's view first.
        QQuickItem* form = item(QStringLiteral("accountForm"));
        if (form && form->isAncestorOf(target)) {
            QObject* flick = form->property("contentItem").value<QObject*>();
            const QPointF at = target->mapToItem(form, QPointF(0, 0));
            if (flick && (at.y() < 0 || at.y() + target->height() > form->height()))
                flick->setProperty("contentY",
                                   flick->property("contentY").toReal() + at.y() - form->height() / 2);
            QTest::qWait(50);
        }
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(target));
    }
    void openTab(const char* tab)
    {
        QQuickItem* button = item(QString::fromLatin1(tab));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(button));
        ASSERT_TRUE(runUntil([&] { return button->property("checked").toBool(); }));
    }
    // Types the text into the focused field, one key at a time.
    void typeText(const QString& text)
    {
        for (const QChar c : text) QTest::keyClick(view->window(), c.toLatin1());
    }
    QString noticeText() const
    {
        const auto& notice = model->notices()->current();
        return notice ? notice->text() : QString();
    }
    QJsonObject preferences() { return server.account().record(email).value(QLatin1String("preferences")).toObject(); }

    Quorvel::Updates updates{false, QString(), {}};
    std::unique_ptr<LoadedView> view;
};

TEST_F(AccountSettingsEndToEndTest, ANewUserChangesTheirAccountAndDeletesIt)
{
    // The other device: its own sign-in and its session in the list.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto otherStore = std::make_shared<QuorvelKit::MemoryTokenStore>();
    QuorvelKit::AuthSession other(serverURL(), otherStore, QStringLiteral("Phone"), urlSession.transport);
    QuorvelTest::waitFor(other.signIn(email, password));
    const QString otherToken = QuorvelTest::waitFor(other.validAccessToken());
    server.sessions().addSession(email, {.deviceName = QStringLiteral("This laptop"), .lastActiveAt = now, .isCurrent = true});
    server.sessions().addSession(email, {.deviceName = QStringLiteral("Phone"), .lastActiveAt = now.addSecs(-3600)});

    start(false);
    view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/SettingsViewHost.qml")),
                                        QuorvelTest::Environment{model.get(), desktop.get()},
                                        QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}},
                                        QSize(560, 760));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());

    // Rename.
    openTab("accountTab");
    auto* profile = sectionOf<Quorvel::ProfileSectionModel>(QStringLiteral("ProfileSection"));
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(runUntil([&] { return profile->timeZone() == QStringLiteral("Europe/Berlin"); }));
    QQuickItem* name = item(QStringLiteral("fullName"));
    name->forceActiveFocus();
    QMetaObject::invokeMethod(name, "selectAll");
    typeText(QStringLiteral("Ada Lovelace"));
    ASSERT_TRUE(runUntil([&] { return profile->fullName() == QStringLiteral("Ada Lovelace"); }));
    click(QStringLiteral("profileSaveRowButton"));
    ASSERT_TRUE(runUntil([&] { return noticeText() == QStringLiteral("Profile saved"); }));
    EXPECT_EQ(server.auth().fullName(email), QStringLiteral("Ada Lovelace"));

    // The Pomodoro on with 30 minutes while another device makes Sunday the first day.
    openTab("pomodoroTab");
    auto* pomodoro = sectionOf<Quorvel::PomodoroSettingsModel>(QStringLiteral("PomodoroSettings"), "pomodoro");
    ASSERT_NE(pomodoro, nullptr);
    ASSERT_TRUE(runUntil([&] { return pomodoro->hasValues(); }));
    server.account().setWeekStart(email, 0);
    server.hub().publish(QStringLiteral("me"), workspace, model->me()->id);
    ASSERT_TRUE(runUntil([&] { return model->me()->preferences.weekStart == 0; }));
    EXPECT_FALSE(pomodoro->changed());
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item(QStringLiteral("pomodoroEnabledSwitch"))));
    ASSERT_TRUE(runUntil([&] { return pomodoro->pomodoroEnabled(); }));
    for (int i = 0; i < 1; ++i) QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item(QStringLiteral("focusMinutesUp"))));
    ASSERT_TRUE(runUntil([&] { return pomodoro->pomodoroMinutes() == 30; }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item(QStringLiteral("pomodoroSaveRowButton"))));
    ASSERT_TRUE(runUntil([&] { return noticeText() == QStringLiteral("Pomodoro saved"); }));
    EXPECT_EQ(preferences().value("weekStart").toInt(), 0);
    EXPECT_TRUE(preferences().value("pomodoroEnabled").toBool());
    EXPECT_EQ(preferences().value("pomodoroMinutes").toInt(), 30);

    // The password: the other device is signed out.
    openTab("accountTab");
    auto* passwordSection = sectionOf<Quorvel::PasswordSectionModel>(QStringLiteral("PasswordSection"));
    ASSERT_NE(passwordSection, nullptr);
    const QString newPassword = QStringLiteral("battery staple");
    passwordSection->setCurrent(password);
    passwordSection->setNewPassword(newPassword);
    passwordSection->setRepeated(newPassword);
    click(QStringLiteral("passwordSaveRowButton"));
    ASSERT_TRUE(runUntil([&] { return noticeText() == Quorvel::PasswordSectionModel::savedNotice; }));
    EXPECT_FALSE(server.auth().userForAccessToken(otherToken.toUtf8()).has_value());
    EXPECT_EQ(server.sessions().sessions(email).size(), 1);
    EXPECT_TRUE(model->me().has_value());

    // The phone signs in again; everywhere else is signed out from here.
    server.sessions().addSession(email, {.deviceName = QStringLiteral("Phone"), .lastActiveAt = now.addSecs(-60)});

    // Everywhere else.
    auto* devices = sectionOf<Quorvel::DevicesSectionModel>(QStringLiteral("DevicesSection"));
    ASSERT_NE(devices, nullptr);
    devices->load();
    ASSERT_TRUE(runUntil([&] { return devices->showsSignOutOthers(); }));
    click(QStringLiteral("signOutOthers"));
    ASSERT_TRUE(runUntil([&] { return noticeText() == Quorvel::DevicesSectionModel::othersNotice; }));
    EXPECT_EQ(devices->sessions().size(), 1u);

    // The export, through the test panel.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.json"));
    auto* data = sectionOf<Quorvel::DataSectionModel>(QStringLiteral("DataSection"));
    ASSERT_NE(data, nullptr);
    data->setSavePanel(std::make_shared<QuorvelTest::TestSavePanel>(path));
    click(QStringLiteral("exportButton"));
    ASSERT_TRUE(runUntil([&] { return noticeText() == Quorvel::DataSectionModel::exportedNotice; }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), server.account().exportBytes(email));

    // The deletion with the password.
    const QString store = storePath(model->me()->id);
    click(QStringLiteral("deleteAccountButton"));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("deletePassword")) && item(QStringLiteral("deletePassword"))->isVisible(); }));
    QTest::qWait(300);
    item(QStringLiteral("deletePassword"))->forceActiveFocus();
    typeText(newPassword);
    ASSERT_TRUE(runUntil([&] { return data->password() == newPassword; }));
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == AppModel::PhaseKind::signedOut; }));
    EXPECT_EQ(model->signInNoticeText(), QStringLiteral("Your account was deleted."));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("accountSignIn"))->isVisible(); }));
    ASSERT_TRUE(runUntil([&] {
        return !QFileInfo::exists(store) && !QFileInfo::exists(store + "-wal") && !QFileInfo::exists(store + "-shm")
            && !tokens->get(QuorvelKit::absoluteText(serverURL())).has_value();
    }));
    EXPECT_FALSE(defaults->value(accountKey()).isValid());
    EXPECT_FALSE(server.auth().checkPassword(email, newPassword));
}

} // namespace
