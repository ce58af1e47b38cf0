// The whole app tried as a new user would: the program's own objects, scenes
// and QML in this process, offscreen, against the stateful stand-in. The
// walk registers, signs out and in again, runs a timer, edits an entry
// offline and sees it sync, drags a new entry out on the calendar and moves
// it, types a quick entry, reads a report and exports it, looks at the
// projects, changes a setting, and stops a timer offline before a sign-out
// it takes back. It runs as under a bare window manager: no desktop session
// named and the generic "hicolor" icon theme, over which the app's start
// picks its symbols; the buttons of each screen show them. Each
// step starts from the state the last one left, and leaves a picture under
// screens/e2e/ in the build folder. Then the app starts a second time on the
// same folders and shows the stored entries before the server answers.
//
// Only what a person does drives the app (clicks, typing, keys, drags);
// the test asserts on what the windows show and on the stand-in's state.
// The seams are those other tests use too: short timings, the network
// reports and the save panel's answer.

#include "e2e/WalkDriver.h"
#include "support/AppWindows.h"
#include "support/DataHome.h"
#include "support/Glyphs.h"
#include "support/HostileText.h"
#include "support/Paths.h"
#include "support/TestSavePanel.h"

#include "App/QuorvelApp.h"
#include "Connection/MemoryTokenStore.h"
#include "Kit/IconTheme.h"
#include "LoginItem.h"
#include "MemoryTrayIcon.h"
#include "Reports/ReportsViewModel.h"
#include "Services/AppModel/Account.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Support/UserDefaults.h"
#include "Sync/Connectivity.h"
#include "Sync/LiveSync.h"
#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinFaults.h"
#include "standin/StandinHub.h"
#include "standin/StandinReports.h"
#include "standin/StandinSeeds.h"
#include "standin/StandinServer.h"
#include "standin/StandinTimeEntries.h"
#include "standin/StandinWorkspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

using namespace std::chrono_literals;
using Quorvel::QuorvelApp;
using QuorvelStandin::StandinServer;
using WalkTesting::QmlFaults;
using WalkTesting::WalkDriver;

namespace {

// The network reports the test gives (the system's monitor stands here).
class WalkReachability final : public QuorvelKit::ReachabilitySource {
public:
    void start() override {}
    void report(bool online) { emit reported(online); }
};

// The rows of a CSV text (quoted fields with doubled quotes, as written).
QList<QStringList> csvRows(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

class NewUserWalk : public ::testing::Test {
protected:
    static inline const QString email = QStringLiteral("ada@example.com");
    static inline const QString password = QStringLiteral("analytical engine");
    static inline const QString fullName = QStringLiteral("Ada Lovelace");
    // The workspace's name, and a second project's, would be markup if a
    // view read them so: the first crashed Qt's icon label at every start,
    // the second is an image on a server that counts its callers.
    static QuorvelStandin::NewUserSeed hostileSeed()
    {
        QuorvelStandin::NewUserSeed seed;
        seed.workspaceName = QuorvelTest::brokenImage;
        return seed;
    }
    const QuorvelStandin::NewUserSeed seed = hostileSeed();
    QuorvelTest::HitServer hits;
    // The desktop session's variables the walk runs without, given back after.
    QHash<QByteArray, QByteArray> desktopSession;
    std::unique_ptr<QuorvelTest::SessionIconTheme> iconTheme;

    void SetUp() override
    {
        // A bare window manager's session: no desktop named, and the icon
        // theme its generic platform theme leaves, under the app's own start.
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION"}) {
            if (qEnvironmentVariableIsSet(variable)) desktopSession.insert(variable, qgetenv(variable));
            qunsetenv(variable);
        }
        iconTheme = std::make_unique<QuorvelTest::SessionIconTheme>(QStringLiteral("hicolor"));
        Quorvel::useIconTheme();
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(server.listen());
        server.auth();
        server.account();
        server.timeEntries();
        server.catalog();
        server.workspace();
        server.reports();
        server.hub();
        QuorvelStandin::seedNewUser(server, email, seed);
        ASSERT_TRUE(hits.isListening());
        QJsonArray projects = server.catalog().projects(seed.workspaceId);
        projects.append(QuorvelStandin::StandinCatalog::project(QStringLiteral("p-image"), hits.image(),
                                                               QJsonObject{{QStringLiteral("color"), QStringLiteral("#E8833A")}}));
        server.catalog().setProjects(seed.workspaceId, projects);
        quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    }

    void TearDown() override
    {
        closeApp();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
        iconTheme.reset();
        for (auto it = desktopSession.cbegin(); it != desktopSession.cend(); ++it) qputenv(it.key().constData(), it.value());
    }

    // The app as the program makes it, on the test's folders, token store,
    // tray and network reports, with short timings.
    void openApp()
    {
        QuorvelApp::Options options;
        options.tokens = tokens;
        options.defaults = defaults;
        options.fixedServer = server.url(QStringLiteral("/"));
        options.seams.reachability = reachability;
        options.seams.deviceName = QStringLiteral("Linux app on walk");
        options.seams.outboxPauses = {20ms, 50ms, 150ms, 300ms, 600ms};
        options.seams.liveSync.delays = {10ms, 20ms, 50ms, 100ms, 300ms};
        options.seams.timings.refreshQuiet = 50ms;
        options.loginItem = std::make_shared<QuorvelPlatform::MemoryLoginItem>();
        options.trayIcon = tray;
        // No hot keys, notifications or sleep watching in a test process.
        options.desktopBackgroundWork = false;
        app = std::make_unique<QuorvelApp>(std::move(options));
        ASSERT_NE(app->mainWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    }

    void closeApp()
    {
        if (!app) return;
        // The stand-in's hub cannot release a socket caught in its upgrade.
        if (app->model().hasAccount())
            until([&] { return app->model().account()->liveSync().state() != QuorvelKit::LiveSync::State::connecting; }, 2000);
        if (QQuickWindow* main = app->mainWindow()) main->close();
        if (QQuickWindow* settings = app->settingsWindow()) settings->close();
        for (QQuickWindow* window : {app->mainWindow(), app->panelWindow(), app->settingsWindow()})
            QuorvelTest::releaseItems(window);
        app.reset();
        // The instance has ended once none of its requests is under way: the
        // app-wide session has no reply left and the stand-in has read and
        // answered everything that came (its hub sockets closed).
        const QPointer<QNetworkAccessManager> manager = Quorvel::AppModel::sharedURLSession().manager;
        QCoreApplication::processEvents();
        EXPECT_TRUE(until([&] {
            return (!manager || manager->findChildren<QNetworkReply*>().isEmpty())
                   && server.activeConnectionCount() == 0;
        })) << server.activeConnectionCount();
    }

    QQuickWindow* main() const { return app->mainWindow(); }

    // Each of the named buttons (or, with a child's name after a slash, that
    // child of it) shows its symbol: its middle is not all background.
    void expectSymbols(int step, std::initializer_list<const char*> names)
    {
        const QImage screen = main()->grabWindow();
        for (const char* name : names) {
            const QStringList path = QString::fromLatin1(name).split(QLatin1Char('/'));
            QQuickItem* item = WalkDriver::find(main(), path.front());
            if (item && path.size() > 1) item = WalkDriver::findBelow(item, path.back());
            ASSERT_NE(item, nullptr) << "step " << step << ": " << name;
            EXPECT_GT(QuorvelTest::glyphPixels(screen, item), 4) << "step " << step << ": " << name << " shows no symbol";
        }
    }

    // Ends a step: a picture of the window that is not one colour, and no
    // broken QML wiring seen during the step.
    void picture(int step, const char* name, QQuickWindow* window = nullptr)
    {
        const QString failure = driver.grab(window ? window : main(), step, QString::fromLatin1(name));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QStringList faults = qmlFaults.take();
        EXPECT_TRUE(faults.isEmpty()) << "step " << step << ": " << faults.join(QLatin1Char('\n')).toStdString();
    }

    QQuickItem* waitFor(const char* name, QQuickWindow* window = nullptr)
    {
        return WalkDriver::waitFor(window ? window : main(), QString::fromLatin1(name));
    }
    QQuickItem* waitForBelow(QQuickItem* within, const char* name)
    {
        return WalkDriver::waitForBelow(within, QString::fromLatin1(name));
    }
    static bool until(const std::function<bool()>& condition, int boundMs = 10000)
    {
        return WalkDriver::waitUntil(condition, boundMs);
    }
    bool shows(const char* name) const { return WalkDriver::find(main(), QString::fromLatin1(name)) != nullptr; }
    QString textOf(const char* name) const { return WalkDriver::text(WalkDriver::find(main(), QString::fromLatin1(name))); }
    // Clicks into a text field, empties it and types.
    void typeInto(QQuickItem* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(WalkDriver::click(field));
        ASSERT_TRUE(until([&] { return field->hasActiveFocus(); }));
        WalkDriver::key(field->window(), Qt::Key_A, Qt::ControlModifier);
        WalkDriver::key(field->window(), Qt::Key_Backspace);
        WalkDriver::type(field->window(), text);
    }
    void clickOn(const char* name, QQuickWindow* window = nullptr)
    {
        QQuickItem* item = waitFor(name, window);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(until([&] { return item->isEnabled(); })) << name << " stays disabled";
        ASSERT_TRUE(WalkDriver::click(item)) << name;
    }
    void showSection(const char* raw)
    {
        clickOn(("section:" + std::string(raw)).c_str());
    }

    void goOffline()
    {
        // Whatever was sent has been answered first.
        ASSERT_TRUE(until([&] { return statusClear() && outboxRows() == 0; })) << textOf("statusText").toStdString();
        reachability->report(false);
        ASSERT_TRUE(server.setRefusingConnections(true));
        ASSERT_TRUE(until([&] { return textOf("statusText").startsWith(QStringLiteral("Offline")); }));
    }
    void goOnline()
    {
        ASSERT_TRUE(server.setRefusingConnections(false));
        reachability->report(true);
    }
    bool statusClear() const { return !shows("statusLabel"); }

    QList<QJsonObject> storedEntries() { return server.timeEntries().entries(seed.workspaceId); }
    std::optional<QJsonObject> storedEntry(const QString& description)
    {
        for (const QJsonObject& entry : storedEntries())
            if (entry.value(QLatin1String("description")).toString() == description) return entry;
        return std::nullopt;
    }

    // The user's zone (the stand-in's records) and its clock.
    static QTimeZone userZone() { return QTimeZone(QuorvelStandin::StandinAccount::timeZone().toUtf8()); }
    static QDateTime userNow() { return QDateTime::currentDateTime().toTimeZone(userZone()); }
    static QDateTime instantOf(const QJsonObject& entry, const char* key)
    {
        return QDateTime::fromString(entry.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
    }
    static QDateTime userTime(QDate day, int hour, int minute)
    {
        return QDateTime(day, QTime(hour, minute), userZone());
    }

    // A field of the figure a report's cell shows.
    static QString figureOf(QQuickItem* cell, const char* field)
    {
        QVariant figure = cell->property("figure");
        if (figure.canConvert<QJSValue>() && figure.metaType() == QMetaType::fromType<QJSValue>())
            figure = figure.value<QJSValue>().toVariant();
        return figure.toMap().value(QString::fromLatin1(field)).toString();
    }

    // The stand-in's stopped entries of this week (from Monday, the user's
    // first day) as "description / project name", sorted.
    QStringList stoppedEntries()
    {
        const QDate today = userNow().date();
        const QDateTime weekStart(today.addDays(1 - today.dayOfWeek()), QTime(0, 0), userZone());
        QStringList list;
        for (const QJsonObject& entry : storedEntries()) {
            if (!entry.contains(QLatin1String("stop"))) continue;
            const QDateTime start = instantOf(entry, "start");
            if (start.isValid() && start < weekStart) continue;
            const QString projectId = entry.value(QLatin1String("projectId")).toString();
            list.append(entry.value(QLatin1String("description")).toString() + QStringLiteral(" / ") +
                        (projectId == seed.projectId ? seed.projectName : QString()));
        }
        list.sort();
        return list;
    }

    // The first column of the first row the query gives on the user's store
    // file, read as a separate reader would; none when there is no such row.
    std::optional<QByteArray> readStore(const char* sql, const QString& parameter = {}) const
    {
        QString file;
        QDirIterator it(data.path(), {QStringLiteral("*.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext()) file = it.next();
        if (file.isEmpty()) return std::nullopt;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return std::nullopt;
        }
        sqlite3_busy_timeout(db, 2000);
        std::optional<QByteArray> value;
        sqlite3_stmt* statement = nullptr;
        const QByteArray bound = parameter.toUtf8();
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            (bound.isEmpty() || sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT) == SQLITE_OK) &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    // The rows of the user's outbox table; -1 when it cannot be read.
    int outboxRows() const
    {
        const auto count = readStore("SELECT count(*) FROM outbox");
        return count ? count->toInt() : -1;
    }
    // The workspace's stored snapshot: whether it shows the entry stopped.
    bool snapshotHoldsStopped(const QString& description) const
    {
        const auto value = readStore("SELECT value FROM document WHERE key = ?", QStringLiteral("workspace:") + seed.workspaceId);
        if (!value) return false;
        const QJsonObject snapshot = QJsonDocument::fromJson(*value).object();
        if (snapshot.value(QLatin1String("running")).isObject()) return false;
        const QJsonArray entries = snapshot.value(QLatin1String("entries")).toArray();
        return std::any_of(entries.begin(), entries.end(), [&](const QJsonValue& entry) {
            return entry.toObject().value(QLatin1String("description")).toString() == description &&
                   entry.toObject().contains(QLatin1String("stop"));
        });
    }

    // The entry row that shows this description in the list.
    QQuickItem* rowShowing(const QString& description)
    {
        QQuickItem* found = nullptr;
        until([&] {
            found = nullptr;
            for (const QJsonObject& entry : storedEntries()) {
                QQuickItem* row = WalkDriver::find(main(), QStringLiteral("EntryRow:") + entry.value(QLatin1String("id")).toString());
                if (row && WalkDriver::text(WalkDriver::findBelow(row, QStringLiteral("description"))) == description)
                    found = row;
            }
            return found != nullptr;
        });
        return found;
    }

    // Declared first: the folders outlive the app.
    QuorvelTest::DataHome data;
    QTemporaryDir config;
    StandinServer server;
    std::shared_ptr<QuorvelKit::MemoryTokenStore> tokens = std::make_shared<QuorvelKit::MemoryTokenStore>();
    std::shared_ptr<QuorvelKit::SettingsUserDefaults> defaults =
        std::make_shared<QuorvelKit::SettingsUserDefaults>(config.filePath(QStringLiteral("Quorvel.json")));
    std::shared_ptr<WalkReachability> reachability = std::make_shared<WalkReachability>();
    std::shared_ptr<QuorvelPlatform::MemoryTrayIcon> tray = std::make_shared<QuorvelPlatform::MemoryTrayIcon>();
    QmlFaults qmlFaults;
    WalkDriver driver{QuorvelTest::buildDir() + QStringLiteral("/screens/e2e")};
    std::unique_ptr<QuorvelApp> app;
    bool quitOnLastWindowClosed = true;
};

// The checks every step ends with: a one-colour picture and a message of
// broken QML wiring each fail it.
TEST(WalkChecks, ABlankPictureOrBrokenWiringFailsAStep)
{
    QImage plain(40, 30, QImage::Format_ARGB32);
    plain.fill(Qt::white);
    EXPECT_TRUE(WalkDriver::isBlank(plain));
    EXPECT_TRUE(WalkDriver::isBlank(QImage()));
    QImage drawn = plain;
    drawn.setPixel(39, 29, qRgb(0, 0, 0));
    EXPECT_FALSE(WalkDriver::isBlank(drawn));

    const struct {
        const char* message;
        bool fault;
    } cases[] = {
        {"qrc:/Quorvel/Timer/TimerBar.qml:12: TypeError: Cannot read property 'name' of null", true},
        {"qrc:/Quorvel/Kit/Card.qml:4: ReferenceError: palette is not defined", true},
        {"qrc:/Quorvel/Kit/Card.qml:9:5: QML Card: Binding loop detected for property \"width\"", true},
        {"qrc:/Quorvel/Kit/Card.qml: QML QQuickItem: Binding loop detected for property \"height\"", true},
        {"QNetworkReply: connection refused", false},
        {"The renewed sign-in was not kept", false},
    };
    QmlFaults faults;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(QmlFaults::isFault(QString::fromLatin1(c.message)), c.fault);
        qWarning("%s", c.message);
        EXPECT_EQ(faults.take().size(), c.fault ? 1 : 0);
    }
}

TEST_F(NewUserWalk, ANewUserWalksThroughTheAppAndComesBackToTheStoredEntries)
{
    openApp();

    // 1. Register: the sign-in screen, the registration form, the main window on Timer.
    ASSERT_NE(waitFor("AuthView"), nullptr);
    ASSERT_NE(waitFor("SignInForm"), nullptr);
    picture(1, "sign-in");
    clickOn("createAccount");
    QQuickItem* form = waitFor("RegisterForm");
    ASSERT_NE(form, nullptr);
    typeInto(waitForBelow(form, "fullName"), fullName);
    typeInto(waitForBelow(form, "email"), email);
    typeInto(waitForBelow(form, "password"), password);
    QQuickItem* terms = waitForBelow(form, "box");
    ASSERT_NE(terms, nullptr);
    ASSERT_TRUE(WalkDriver::click(terms));
    ASSERT_TRUE(until([&] { return terms->property("checked").toBool(); }));
    picture(1, "registration-form");
    ASSERT_TRUE(WalkDriver::click(waitForBelow(form, "submit")));
    ASSERT_NE(waitFor("MainView", nullptr), nullptr);
    ASSERT_NE(waitFor("TimerView"), nullptr);
    ASSERT_TRUE(until([&] { return textOf("workspaceName") == seed.workspaceName; })) << textOf("workspaceName").toStdString();
    EXPECT_TRUE(server.auth().fullName(email) == fullName);
    ASSERT_NE(waitFor("emptyWeek"), nullptr);
    picture(1, "registered");

    // 2. Sign out, and sign in again by password.
    clickOn("accountButton");
    clickOn("signOut");
    QQuickItem* signIn = waitFor("SignInForm");
    ASSERT_NE(signIn, nullptr);
    typeInto(waitForBelow(signIn, "email"), email);
    typeInto(waitForBelow(signIn, "password"), password);
    picture(2, "sign-in-again");
    ASSERT_TRUE(WalkDriver::click(waitForBelow(signIn, "submit")));
    ASSERT_NE(waitFor("MainView"), nullptr);
    ASSERT_NE(waitFor("TimerView"), nullptr);
    ASSERT_TRUE(until([&] { return textOf("workspaceName") == seed.workspaceName; }));
    ASSERT_NE(waitFor("emptyWeek"), nullptr);
    picture(2, "signed-in");

    // 3. A timer: "Write tests" on Acme, started with the button; the sidebar
    // timer ticks on the calendar; stopped there, it is listed and stored once.
    QQuickItem* timerBar = waitFor("TimerBar");
    ASSERT_NE(timerBar, nullptr);
    typeInto(waitForBelow(timerBar, "descriptionField"), QStringLiteral("Write tests"));
    ASSERT_TRUE(WalkDriver::click(waitForBelow(timerBar, "projectButton")));
    ASSERT_NE(waitFor("projectPicker"), nullptr);
    WalkDriver::type(main(), seed.projectName);
    WalkDriver::key(main(), Qt::Key_Down);
    WalkDriver::key(main(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !shows("projectPicker"); }));
    ASSERT_TRUE(WalkDriver::click(waitForBelow(timerBar, "startButton")));
    ASSERT_TRUE(until([&] { return shows("runningDurationSlot") && shows("stopButton"); }));
    ASSERT_TRUE(until([&] { return storedEntry(QStringLiteral("Write tests")).has_value(); }));
    EXPECT_EQ(storedEntry(QStringLiteral("Write tests"))->value(QLatin1String("projectId")).toString(), seed.projectId);
    // It began half an hour ago, says its start editor: or a quarter of an
    // hour, or five minutes, when today began later than that, so that the
    // entry is today's and this week's at every hour; in the first five
    // minutes of a day, at midnight, typed.
    const QString startedAt = storedEntry(QStringLiteral("Write tests"))->value(QLatin1String("start")).toString();
    const QDateTime openedAt = userNow();
    const QDateTime midnight(openedAt.date(), QTime(0, 0), userZone());
    const double minutesOfToday = midnight.secsTo(openedAt) / 60.0;
    const int ago = minutesOfToday >= 30.5 ? 30 : minutesOfToday >= 15.5 ? 15 : minutesOfToday >= 5.5 ? 5 : 0;
    clickOn("runningDuration");
    QQuickItem* startEditor = WalkDriver::waitForPopup(main(), QStringLiteral("startPopover"));
    ASSERT_NE(startEditor, nullptr);
    if (ago > 0) {
        ASSERT_TRUE(WalkDriver::click(waitForBelow(startEditor, ("ago" + std::to_string(ago)).c_str())));
    } else {
        typeInto(waitForBelow(startEditor, "clockField"), QStringLiteral("0:00"));
    }
    ASSERT_TRUE(WalkDriver::click(waitForBelow(startEditor, "save")));
    ASSERT_TRUE(until([&] { return !WalkDriver::openPopup(main(), QStringLiteral("startPopover")); }));
    ASSERT_TRUE(until([&] {
        const auto entry = storedEntry(QStringLiteral("Write tests"));
        return entry && entry->value(QLatin1String("start")).toString() != startedAt && statusClear();
    }));
    if (ago > 0) {
        ASSERT_TRUE(until([&] { return textOf("durationText").startsWith(QStringLiteral("0:%1:").arg(ago, 2, 10, QLatin1Char('0'))); }))
            << textOf("durationText").toStdString();
    } else {
        EXPECT_EQ(instantOf(*storedEntry(QStringLiteral("Write tests")), "start"), midnight);
    }
    picture(3, "timer-running");
    expectSymbols(3, {"stopButton", "tagsButton", "billableButton", "section:timer/sectionIcon",
                      "section:calendar/sectionIcon", "section:reports/sectionIcon", "section:projects/sectionIcon"});

    showSection("calendar");
    QQuickItem* elapsed = waitFor("timerElapsed");
    ASSERT_NE(elapsed, nullptr);
    ASSERT_EQ(WalkDriver::text(waitFor("timerDescription")), QStringLiteral("Write tests"));
    const QString before = WalkDriver::text(elapsed);
    ASSERT_TRUE(until([&] { return WalkDriver::text(elapsed) != before; }, 5000)) << before.toStdString();
    picture(3, "sidebar-timer-ticks");
    clickOn("stopTimer");
    ASSERT_TRUE(until([&] { return !shows("SidebarTimer"); }));
    showSection("timer");
    ASSERT_TRUE(until([&] {
        const auto entry = storedEntry(QStringLiteral("Write tests"));
        return entry && entry->contains(QLatin1String("stop"));
    }));
    ASSERT_NE(rowShowing(QStringLiteral("Write tests")), nullptr);
    EXPECT_EQ(storedEntries().size(), 1);
    const QString writeTestsId = storedEntry(QStringLiteral("Write tests"))->value(QLatin1String("id")).toString();
    picture(3, "timer-stopped");

    // 4. Offline edit: the list shows the new text and the toolbar what waits;
    // back online, the change reaches the stand-in and the outbox empties.
    goOffline();
    ASSERT_TRUE(WalkDriver::doubleClick(rowShowing(QStringLiteral("Write tests"))));
    QQuickItem* editor = waitFor("EntryEditor");
    ASSERT_NE(editor, nullptr);
    typeInto(waitForBelow(editor, "descriptionField"), QStringLiteral("Write more tests"));
    ASSERT_TRUE(WalkDriver::click(waitForBelow(editor, "mainButton")));
    ASSERT_TRUE(until([&] { return !shows("EntryEditor"); }));
    QQuickItem* row = WalkDriver::find(main(), QStringLiteral("EntryRow:") + writeTestsId);
    ASSERT_TRUE(until([&] { return WalkDriver::text(WalkDriver::findBelow(row, QStringLiteral("description"))) == QStringLiteral("Write more tests"); }));
    ASSERT_TRUE(until([&] { return textOf("statusText") == QStringLiteral("Offline · 1 waiting"); }))
        << textOf("statusText").toStdString();
    picture(4, "offline-edit");
    goOnline();
    ASSERT_TRUE(until([&] { return statusClear(); }, 15000)) << textOf("statusText").toStdString();
    ASSERT_TRUE(until([&] {
        const auto entry = server.timeEntries().entry(seed.workspaceId, writeTestsId);
        return entry && entry->value(QLatin1String("description")).toString() == QStringLiteral("Write more tests");
    }));
    ASSERT_TRUE(until([&] { return outboxRows() == 0; })) << outboxRows();
    picture(4, "back-online");

    // 5. Calendar: a drag on today's column from 10:00 to 11:30 opens the
    // editor with that range; saved, the block shows; dragged an hour later,
    // the stand-in holds the moved times. (When the timer of step 3 ran in
    // those hours, the drag goes two hours after noon instead.)
    const QDate today = userNow().date();
    int fromHour = 10;
    {
        const auto written = storedEntry(QStringLiteral("Write more tests"));
        ASSERT_TRUE(written.has_value());
        if (instantOf(*written, "start") < userTime(today, 12, 30) && instantOf(*written, "stop") > userTime(today, 10, 0))
            fromHour = 14;
    }
    showSection("calendar");
    QQuickItem* gridArea = waitFor("calendarGridArea");
    QQuickItem* scroll = waitFor("calendarScroll");
    QQuickItem* todayColumn = waitFor(("dayColumn-" + today.toString(Qt::ISODate).toStdString()).c_str());
    ASSERT_NE(gridArea, nullptr);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(todayColumn, nullptr);
    // The grid's point of a minute in today's column, and the same in the window.
    const auto gridPoint = [&](double minute) { return QPointF(todayColumn->x() + 24, minute * 0.8); };
    const auto inWindow = [&](double minute) { return gridArea->mapToScene(gridPoint(minute)).toPoint(); };
    // The wheel brings the hours of the drag and the move into view.
    const auto inView = [&](double minute) {
        const double y = gridArea->mapToItem(scroll, gridPoint(minute)).y();
        return y >= 8 && y <= scroll->height() - 8;
    };
    const double firstMinute = fromHour * 60.0;
    const double lastMinute = firstMinute + 150;
    for (int turn = 0; turn < 30 && !(inView(firstMinute) && inView(lastMinute)); ++turn) {
        const QPoint middle = QuorvelTest::centre(scroll);
        const qreal before = scroll->property("contentY").toReal();
        WalkDriver::wheel(main(), middle, inView(firstMinute) ? -1 : 1);
        if (!until([&] { return scroll->property("contentY").toReal() != before; }, 1000)) break;
    }
    ASSERT_TRUE(inView(firstMinute) && inView(lastMinute));
    // Pressed just after the hour, let go at the half hour after the next.
    WalkDriver::drag(main(), inWindow(firstMinute + 5), inWindow(firstMinute + 90));
    QQuickItem* newEditor = waitFor("EntryEditor");
    ASSERT_NE(newEditor, nullptr);
    const auto clock = [](int hour, int minute) { return QTime(hour, minute).toString(QStringLiteral("HH:mm")); };
    ASSERT_TRUE(until([&] { return WalkDriver::text(waitForBelow(newEditor, "startField")) == clock(fromHour, 0); }))
        << WalkDriver::text(waitForBelow(newEditor, "startField")).toStdString();
    EXPECT_EQ(WalkDriver::text(waitForBelow(newEditor, "endField")), clock(fromHour + 1, 30));
    typeInto(waitForBelow(newEditor, "descriptionField"), QStringLiteral("Plan the week"));
    picture(5, "calendar-new-entry");
    ASSERT_TRUE(WalkDriver::click(waitForBelow(newEditor, "mainButton")));
    ASSERT_TRUE(until([&] { return !shows("EntryEditor"); }));
    ASSERT_TRUE(until([&] { return storedEntry(QStringLiteral("Plan the week")).has_value() && statusClear(); }));
    const QJsonObject planned = *storedEntry(QStringLiteral("Plan the week"));
    const QString planId = planned.value(QLatin1String("id")).toString();
    EXPECT_EQ(instantOf(planned, "start"), userTime(today, fromHour, 0));
    EXPECT_EQ(instantOf(planned, "stop"), userTime(today, fromHour + 1, 30));
    const QString blockName = QStringLiteral("calendarBlock-") + planId + QLatin1Char('|') + today.toString(Qt::ISODate);
    QQuickItem* block = WalkDriver::waitFor(main(), blockName);
    ASSERT_NE(block, nullptr);
    picture(5, "calendar-block");
    // Grabbed in its middle and moved 48 points (an hour) down.
    const QPoint grabbed = QuorvelTest::centre(block);
    WalkDriver::drag(main(), grabbed, grabbed + QPoint(0, 48));
    ASSERT_TRUE(until([&] {
        const auto entry = server.timeEntries().entry(seed.workspaceId, planId);
        return entry && instantOf(*entry, "start") == userTime(today, fromHour + 1, 0) &&
               instantOf(*entry, "stop") == userTime(today, fromHour + 2, 30) && statusClear();
    })) << QJsonDocument(server.timeEntries().entry(seed.workspaceId, planId).value_or(QJsonObject())).toJson().toStdString();
    ASSERT_TRUE(until([&] {
        QQuickItem* moved = WalkDriver::find(main(), blockName);
        return moved && std::abs(moved->y() - (fromHour + 1) * 48.0) < 1;
    }));
    picture(5, "calendar-moved");
    expectSymbols(5, {"previousButton", "nextButton", "addEntryButton/symbol"});

    // 6. Quick entry: the palette opened through the hot key's action; a
    // mention picked from its rows and a start typed after it; Return starts
    // the timer on Acme at the time the phrase names.
    app->desktop().quickEntry().toggle();
    QQuickWindow* palette = nullptr;
    ASSERT_TRUE(until([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("quickEntryPanel") && window->isVisible())
                palette = qobject_cast<QQuickWindow*>(window);
        return palette != nullptr;
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    QQuickItem* command = waitFor("quickEntryField", palette);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(until([&] { return command->hasActiveFocus(); }));
    WalkDriver::type(palette, QStringLiteral("Review PR @Ac"));
    QQuickItem* mention = waitFor(("quickRow:mention:project:" + seed.projectId.toStdString()).c_str(), palette);
    ASSERT_NE(mention, nullptr);
    picture(6, "quick-entry-mention", palette);
    ASSERT_TRUE(WalkDriver::click(mention));
    // The pick leaves the caret after a space, or else one is typed first.
    ASSERT_TRUE(until([&] { return !WalkDriver::text(command).contains(QLatin1Char('@')); }))
        << WalkDriver::text(command).toStdString();
    // A start some minutes back, but never before today began: the entry
    // starts today and this week whatever the hour (on a Monday at five past
    // midnight the phrase is "since 0:00").
    const QDateTime typedAt = userNow();
    const QDateTime sinceTime = std::max(QDateTime(typedAt.date(), QTime(0, 0), userZone()), typedAt.addSecs(-20 * 60));
    // To the whole minute (the zone's offsets are whole hours here), as an
    // instant: in an hour the clocks repeat, its wall time is ambiguous.
    const QDateTime since = QDateTime::fromSecsSinceEpoch(sinceTime.toSecsSinceEpoch() / 60 * 60, userZone());
    const QString phrase = QStringLiteral("since ") + since.time().toString(QStringLiteral("H:mm"));
    WalkDriver::type(palette, WalkDriver::text(command).endsWith(QLatin1Char(' ')) ? phrase : QLatin1Char(' ') + phrase);
    QQuickItem* preview = waitFor("quickRow:sentence.entry", palette);
    ASSERT_NE(preview, nullptr);
    // The rows came in as the keys were typed; the preview is drawn whole.
    EXPECT_TRUE(WalkDriver::waitSettled(preview, 3000)) << WalkDriver::drawnOpacity(preview);
    picture(6, "quick-entry-preview", palette);
    WalkDriver::key(palette, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !palette->isVisible(); }));
    ASSERT_TRUE(until([&] {
        const auto entry = storedEntry(QStringLiteral("Review PR"));
        return entry && !entry->contains(QLatin1String("stop")) && instantOf(*entry, "start") == since &&
               entry->value(QLatin1String("projectId")).toString() == seed.projectId;
    })) << (storedEntry(QStringLiteral("Review PR")) ? QJsonDocument(*storedEntry(QStringLiteral("Review PR"))).toJson().toStdString() : std::string("none"));
    showSection("timer");
    ASSERT_TRUE(until([&] { return shows("stopButton") && statusClear(); }));
    picture(6, "quick-entry-running");

    // 7. Reports: this week's total and the Acme group; a CSV export through
    // the save panel whose rows are the stored entries.
    showSection("reports");
    QQuickItem* reports = waitFor("ReportsView");
    ASSERT_NE(reports, nullptr);
    QQuickItem* total = nullptr;
    ASSERT_TRUE(until([&] { return (total = WalkDriver::find(main(), QStringLiteral("figure-Total"))) != nullptr; }, 15000));
    const QStringList stopped = stoppedEntries();
    const QString entriesNote = stopped.size() == 1 ? QStringLiteral("1 entry") : QString::number(stopped.size()) + QStringLiteral(" entries");
    ASSERT_TRUE(until([&] { return figureOf(total, "note") == entriesNote; })) << figureOf(total, "note").toStdString();
    EXPECT_FALSE(figureOf(total, "value").isEmpty());
    ASSERT_TRUE(until([&] {
        return WalkDriver::findShowing(main()->contentItem(), QStringLiteral("groupName"), seed.projectName) != nullptr;
    }));
    picture(7, "reports");
    expectSymbols(7, {"previousRange", "nextRange"});

    clickOn("tab-Detailed");
    ASSERT_TRUE(until([&] { return WalkDriver::find(main(), QStringLiteral("tab-Detailed"))->property("checked").toBool(); }));
    QQuickItem* projectName = nullptr;
    ASSERT_TRUE(until([&] {
        return (projectName = WalkDriver::findShowing(main()->contentItem(), QStringLiteral("projectName"), seed.projectName));
    }));
    EXPECT_FALSE(projectName->property("truncated").toBool());
    const QString csvPath = config.filePath(QStringLiteral("week.csv"));
    auto* reportsModel = reports->property("viewModel").value<Quorvel::ReportsViewModel*>();
    ASSERT_NE(reportsModel, nullptr);
    reportsModel->setSavePanel(std::make_shared<QuorvelTest::TestSavePanel>(csvPath));
    clickOn("exportMenu");
    clickOn("menuItem:export:csv");
    ASSERT_TRUE(until([&] { return QFile::exists(csvPath); }, 15000));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = csvRows(QString::fromUtf8(csv.readAll()));
    ASSERT_GE(rows.size(), 2);
    const qsizetype descriptionColumn = rows.front().indexOf(QStringLiteral("Description"));
    const qsizetype projectColumn = rows.front().indexOf(QStringLiteral("Project"));
    ASSERT_GE(descriptionColumn, 0) << rows.front().join(QLatin1Char(',')).toStdString();
    ASSERT_GE(projectColumn, 0) << rows.front().join(QLatin1Char(',')).toStdString();
    QStringList exported;
    for (qsizetype i = 1; i < rows.size(); ++i)
        if (rows.at(i).size() > std::max(descriptionColumn, projectColumn))
            exported.append(rows.at(i).at(descriptionColumn) + QStringLiteral(" / ") + rows.at(i).at(projectColumn));
    exported.sort();
    EXPECT_EQ(exported, stopped);
    EXPECT_TRUE(exported.contains(QStringLiteral("Write more tests / Acme")));
    ASSERT_TRUE(until([&] { return textOf("noticeText") == QStringLiteral("Report exported"); })) << textOf("noticeText").toStdString();
    picture(7, "reports-exported");
    // Read, the notice is closed.
    clickOn("noticeDismiss");
    ASSERT_TRUE(until([&] { return !shows("NoticeView"); }));

    // The projects: the seeded one with its tracked time, "+" on New Project.
    showSection("projects");
    ASSERT_NE(waitFor("ProjectsView"), nullptr);
    ASSERT_TRUE(until([&] {
        return WalkDriver::findShowing(main()->contentItem(), QStringLiteral("projectName"), seed.projectName) != nullptr;
    }));
    picture(7, "projects");
    expectSymbols(7, {"newProject/symbol"});

    // 8. Settings: the menu-bar timer off and on again, stored and shown.
    QObject* bar = QuorvelTest::findInWindow(main(), QStringLiteral("mainMenus"));
    ASSERT_NE(bar, nullptr);
    QQuickItem* appMenuTitle = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, appMenuTitle), Q_ARG(int, 0)));
    main()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    ASSERT_TRUE(WalkDriver::click(appMenuTitle));
    ASSERT_NE(WalkDriver::waitForPopup(main(), QStringLiteral("quorvelMenu")), nullptr);
    clickOn("settings");
    QQuickWindow* settings = app->settingsWindow();
    ASSERT_TRUE(until([&] { return settings->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    QQuickItem* showTimer = waitFor("showMenuBarTimerSwitch", settings);
    ASSERT_NE(showTimer, nullptr);
    const QString key = QStringLiteral("showMenuBarTimer");
    ASSERT_TRUE(WalkDriver::click(showTimer));
    ASSERT_TRUE(until([&] { return !showTimer->property("checked").toBool(); }));
    EXPECT_EQ(defaults->value(key), QVariant(false));
    EXPECT_FALSE(tray->visible);
    ASSERT_TRUE(WalkDriver::click(showTimer));
    ASSERT_TRUE(until([&] { return showTimer->property("checked").toBool(); }));
    defaults->sync();
    EXPECT_EQ(QuorvelKit::SettingsUserDefaults(config.filePath(QStringLiteral("Quorvel.json"))).value(key), QVariant(true));
    EXPECT_TRUE(tray->visible);
    picture(8, "settings", settings);
    settings->close();
    ASSERT_TRUE(until([&] { return !settings->isVisible(); }));

    // 9. A timer stopped offline waits; "Sign Out" warns of it; cancelled and
    // back online, the stop syncs.
    showSection("timer");
    goOffline();
    clickOn("stopButton");
    ASSERT_TRUE(until([&] { return textOf("statusText") == QStringLiteral("Offline · 1 waiting"); }))
        << textOf("statusText").toStdString();
    picture(9, "stopped-offline");
    clickOn("accountButton");
    clickOn("signOut");
    QQuickItem* question = waitFor("signOutMessage");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(WalkDriver::text(question),
              QStringLiteral("1 change hasn't reached the server yet. If you sign out now, it is lost."));
    picture(9, "sign-out-question");
    clickOn("cancel");
    ASSERT_TRUE(until([&] { return !shows("signOutMessage"); }));
    ASSERT_NE(waitFor("MainView"), nullptr);
    goOnline();
    ASSERT_TRUE(until([&] { return statusClear(); }, 15000)) << textOf("statusText").toStdString();
    ASSERT_TRUE(until([&] {
        const auto entry = storedEntry(QStringLiteral("Review PR"));
        return entry && entry->contains(QLatin1String("stop"));
    }));
    picture(9, "stop-synced");

    // The stand-in holds each entry once, none running; no change waits.
    struct Expected {
        QString description;
        QString projectId;
        QDateTime start; // invalid: the walk's own moment
        QDateTime stop;
    };
    const QList<Expected> expected{
        {QStringLiteral("Plan the week"), QString(), userTime(today, fromHour + 1, 0), userTime(today, fromHour + 2, 30)},
        {QStringLiteral("Review PR"), seed.projectId, since, {}},
        {QStringLiteral("Write more tests"), seed.projectId, {}, {}}};
    QList<QJsonObject> entries = storedEntries();
    std::sort(entries.begin(), entries.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QLatin1String("description")).toString() < b.value(QLatin1String("description")).toString();
    });
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).description.toStdString());
        const QJsonObject& entry = entries.at(i);
        EXPECT_EQ(entry.value(QLatin1String("description")).toString(), expected.at(i).description);
        EXPECT_EQ(entry.value(QLatin1String("projectId")).toString(), expected.at(i).projectId);
        ASSERT_TRUE(entry.contains(QLatin1String("stop")));
        EXPECT_LT(instantOf(entry, "start"), instantOf(entry, "stop"));
        if (expected.at(i).start.isValid()) {
            EXPECT_EQ(instantOf(entry, "start"), expected.at(i).start);
        }
        if (expected.at(i).stop.isValid()) {
            EXPECT_EQ(instantOf(entry, "stop"), expected.at(i).stop);
        }
    }
    ASSERT_TRUE(until([&] { return outboxRows() == 0; })) << outboxRows();
    // The stop came back through live sync and the refresh stored it.
    ASSERT_TRUE(until([&] { return snapshotHoldsStopped(QStringLiteral("Review PR")); }));

    // The second start, on the same folders: the stored entries show before
    // the server answers the first request, which the stand-in holds.
    closeApp();
    // Taking the windows' items away under their bindings (the test's way
    // to free them before the engine) is no fault of the app's.
    qmlFaults.take();
    server.clearRequests();
    const QByteArray refresh = "/api/auth/refresh";
    server.faults().hold("POST", refresh);
    openApp();
    ASSERT_NE(waitFor("MainView"), nullptr);
    ASSERT_NE(rowShowing(QStringLiteral("Write more tests")), nullptr);
    ASSERT_NE(rowShowing(QStringLiteral("Review PR")), nullptr);
    // The first request has come and waits; nothing else was asked.
    ASSERT_TRUE(until([&] { return server.heldCount() == 1; }));
    ASSERT_NE(rowShowing(QStringLiteral("Review PR")), nullptr);
    for (const auto& request : server.requests()) EXPECT_EQ(request.path, refresh) << request.requestLine.toStdString();
    picture(10, "restarted-before-answer");
    server.release("POST", refresh);
    ASSERT_TRUE(until([&] { return server.requestCount("GET", "/api/me") > 0; }));
    ASSERT_TRUE(until([&] { return server.heldCount() == 0; }));
    ASSERT_NE(rowShowing(QStringLiteral("Review PR")), nullptr);
    picture(10, "restarted");
    // Nothing asked for the image the project's name holds.
    EXPECT_EQ(hits.hits, 0);
}

} // namespace
