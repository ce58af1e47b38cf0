// The Account tab's devices over the real app model signed in on the
// stand-in, the session lists scripted: the display order, the row texts
// from an injected clock, the buttons shown, and what a failed load or a
// failed reload leaves.
#include "integration/Services/AppModel/AppModelHarness.h"

#include "Settings/AccountSettings/DevicesSectionModel.h"
#include "standin/StandinFaults.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {

using namespace AppModelTesting;
using Quorvel::DevicesSectionModel;
using QuorvelAPI::Instant;

// A fixed noon, so that an age always gives the same text: 86400 seconds earlier is noon on the
// day before.
const Instant testNow = Instant::fromMillis(QDateTime(QDate(2026, 9, 28), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());

// Takes the session's age, so the expected text follows from the call: 3600 gives 11:00 on the
// test's day. testNow holds microseconds, hence the division by 1000 before the age is taken off
// in milliseconds.
QJsonObject sessionJson(const QString& id, std::optional<QString> name, qint64 secondsAgo, bool current = false)
{
    const QString at = QDateTime::fromMSecsSinceEpoch(testNow.micros / 1000 - secondsAgo * 1000, Qt::UTC)
                           .toString(Qt::ISODate);
    QJsonObject o{{"id", id}, {"signedInAt", at}, {"lastActiveAt", at}, {"isCurrent", current}};
    // Without a name the key is left out, and the row then reads "Unknown device".
    if (name) o.insert("deviceName", *name);
    return o;
}

// The list is sent as a bare array with no object around it.
QuorvelStandin::Answer sessionsAnswer(const QJsonArray& sessions)
{
    return QuorvelStandin::Answer::json(200, QJsonDocument(sessions).toJson(QJsonDocument::Compact));
}

// Signs in already in SetUp, because only the session list differs between the tests and each
// scripts it before loading.
class DevicesSectionTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        storeSignIn();
        model = makeModel();
        startOnline();
        devices.setApp(model.get());
        // Set before the first load, since the row texts are worked out from this clock.
        devices.setClock([] { return testNow; });
    }

    // loadEnded comes after a failed load too, so this serves both outcomes; the caller looks at
    // error() to tell them apart.
    void loadAndWait()
    {
        QSignalSpy ended(&devices, &DevicesSectionModel::loadEnded);
        devices.load();
        ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    }

    // Reads one value from every row in display order. A key the row lacks gives an empty text.
    QStringList column(const char* key) const
    {
        QStringList values;
        for (const QVariant& row : devices.rows()) values.append(row.toMap().value(QLatin1String(key)).toString());
        return values;
    }

    QString noticeText() const
    {
        const auto& notice = model->notices()->current();
        return notice ? notice->text() : QString();
    }

    DevicesSectionModel devices;
};

TEST_F(DevicesSectionTest, TheCurrentSessionComesFirstThenTheNewestAndEqualTimesKeepTheServersOrder)
{
    // Sent in an order that is neither by age nor by the current session, so the sorting shows.
    // "minute" and "minute-2" are both 60 seconds old and must keep the order they were sent in,
    // which needs a stable sort.
    server.script("GET", "/api/me/sessions",
                  sessionsAnswer({sessionJson("hour", "Work laptop", 3600), sessionJson("day", std::nullopt, 86400),
                                  sessionJson("minute", "Phone", 60), sessionJson("here", "This one", 5, true),
                                  sessionJson("minute-2", "Tablet", 60)}));
    loadAndWait();
    EXPECT_EQ(column("id"), (QStringList{"here", "minute", "minute-2", "hour", "day"}));
    EXPECT_EQ(column("name"), (QStringList{"This one", "Phone", "Tablet", "Work laptop", "Unknown device"}));
    // The current session shows no time. The ages 60, 3600 and 86400 become a minute, an hour and
    // yesterday.
    EXPECT_EQ(column("status"), (QStringList{"This computer", "Last active 1 minute ago", "Last active 1 minute ago",
                                             "Last active 1 hour ago", "Last active yesterday"}));
    EXPECT_TRUE(devices.showsSignOutOthers());
    EXPECT_TRUE(devices.error().isEmpty());
}

TEST_F(DevicesSectionTest, OneSessionHasNoSignOutEverywhereElse)
{
    server.script("GET", "/api/me/sessions", sessionsAnswer({sessionJson("here", "This one", 5, true)}));
    loadAndWait();
    EXPECT_EQ(devices.rows().size(), 1);
    // The only session is this computer's, so there is nobody else to sign out.
    EXPECT_FALSE(devices.showsSignOutOthers());
}

TEST_F(DevicesSectionTest, AFailedLoadKeepsTheRowsAndTheNoticeFollowsAFailedReload)
{
    server.script("GET", "/api/me/sessions", sessionsAnswer({sessionJson("here", "This one", 5, true), sessionJson("other", "Phone", 60)}));
    loadAndWait();
    ASSERT_EQ(devices.rows().size(), 2);
    // Dropped until cleared: the client may try a GET again on a dropped connection.
    server.faults().drop("GET", "/api/me/sessions");
    loadAndWait();
    EXPECT_EQ(devices.rows().size(), 2);
    EXPECT_EQ(devices.error(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));

    // Everyone else signed out, then the list cannot be fetched: the notice shows all the same.
    server.script("POST", "/api/me/sessions/revoke-others", QuorvelStandin::Answer::empty(204));
    QSignalSpy ended(&devices, &DevicesSectionModel::loadEnded);
    // The sign-out succeeds and starts a reload, which still fails because the GET is dropped.
    devices.signOutEverywhereElse();
    // Waits for both the load's end and the notice, so the order in which they come doesn't
    // matter.
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty() && noticeText() == DevicesSectionModel::othersNotice; }));
    EXPECT_FALSE(devices.error().isEmpty());
    EXPECT_EQ(devices.rows().size(), 2);

    // A single sign-out reloads; a successful load clears the error; no notice.
    server.faults().clear("GET", "/api/me/sessions");
    // The notice of the sign-out before would otherwise be taken for one of this sign-out.
    model->notices()->dismiss();
    server.script("DELETE", "/api/me/sessions/other", QuorvelStandin::Answer::empty(204));
    // Scripted before the call, because the reload follows the sign-out without another step by
    // the test.
    server.script("GET", "/api/me/sessions", sessionsAnswer({sessionJson("here", "This one", 5, true)}));
    // Still holds the end of the failed reload, which would finish the next wait at once.
    ended.clear();
    devices.signOut(QStringLiteral("other"));
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(column("id"), QStringList{"here"});
    EXPECT_TRUE(devices.error().isEmpty());
    EXPECT_TRUE(noticeText().isEmpty());
}

} // namespace
