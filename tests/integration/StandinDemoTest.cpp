// The demo and large workspaces the stand-in program seeds are laid out from
// the moment it starts: whatever that moment, nothing is later than it and
// the user's current week holds entries, so the Timer, the Calendar and the
// Reports show something at once (a Monday before breakfast included).
#include "standin/StandinAccount.h"
#include "standin/StandinDemo.h"
#include "standin/StandinServer.h"
#include "standin/StandinTimeEntries.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using QuorvelStandin::StandinServer;

const QString email = QStringLiteral("demo@quorvel.test");
const QString workspace = QStringLiteral("demo");

QDateTime instantOf(const QJsonObject& entry, const char* key)
{
    return QDateTime::fromString(entry.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
}

struct Instant {
    const char* what;
    const char* at; // with its offset
    int weekStart = 1; // the user's first day: 0 Sunday, 1 Monday
};

const Instant instants[] = {
    {"a Monday at five past midnight", "2026-12-28T00:05:00+01:00"},
    {"a Monday before breakfast", "2026-12-28T07:10:00+01:00"},
    {"a Monday at noon", "2026-12-28T12:00:00+01:00"},
    {"a Wednesday afternoon", "2026-12-16T14:00:00+01:00"},
    {"the last minute of a Sunday", "2026-12-27T23:59:30+01:00"},
    {"the first minutes of a year", "2027-01-01T00:02:00+01:00"},
    {"the repeated hour of the autumn change", "2026-10-25T02:30:00+01:00"},
    {"a Sunday morning, for a week that starts on Sunday", "2026-12-27T08:00:00+01:00", 0},
    {"a Monday morning, in UTC a Sunday", "2026-12-28T00:30:00+01:00"},
};

// The first day of the user's week that holds `day`.
QDate weekStartOf(QDate day, int weekStart)
{
    const int first = weekStart == 0 ? 7 : weekStart;
    return day.addDays(-qint64((day.dayOfWeek() - first + 7) % 7));
}

void expectTracked(StandinServer& server, const QDateTime& now, int weekStart, qsizetype atLeast)
{
    const QTimeZone zone(QuorvelStandin::StandinAccount::timeZone().toUtf8());
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime firstDay(weekStartOf(today, weekStart), QTime(0, 0), zone);
    const QList<QJsonObject> entries = server.timeEntries().entries(workspace);
    ASSERT_GE(entries.size(), atLeast);
    qsizetype thisWeek = 0;
    for (const QJsonObject& entry : entries) {
        const QDateTime start = instantOf(entry, "start");
        const QDateTime stop = instantOf(entry, "stop");
        ASSERT_TRUE(start.isValid() && stop.isValid()) << entry.value(QLatin1String("id")).toString().toStdString();
        EXPECT_LT(start, stop);
        EXPECT_LE(stop, now) << entry.value(QLatin1String("description")).toString().toStdString();
        EXPECT_EQ(start.time().second(), 0);
        EXPECT_EQ(stop.time().second(), 0);
        if (start >= firstDay) ++thisWeek;
    }
    EXPECT_GE(thisWeek, 1) << "nothing this week";
}

TEST(StandinDemo, TheDemoWeekHoldsEntriesAndNoneLaterThanNowAtAnyInstant)
{
    for (const Instant& instant : instants) {
        SCOPED_TRACE(instant.what);
        StandinServer server;
        server.account().setWeekStart(email, instant.weekStart);
        const QDateTime now = QDateTime::fromString(QLatin1String(instant.at), Qt::ISODate);
        ASSERT_TRUE(now.isValid());
        QuorvelStandin::seedDemoWorkspace(server, email, workspace, now);
        // Ten weekdays of three entries, less what is still to come today.
        expectTracked(server, now, instant.weekStart, 24);
    }
}

TEST(StandinDemo, TheLargeWorkspaceWeekHoldsEntriesAndNoneLaterThanNowAtAnyInstant)
{
    QuorvelStandin::LargeWorkspace size;
    size.entries = 300;
    size.days = 30;
    size.projects = 12;
    size.clients = 3;
    size.tags = 5;
    for (const Instant& instant : instants) {
        SCOPED_TRACE(instant.what);
        StandinServer server;
        server.account().setWeekStart(email, instant.weekStart);
        const QDateTime now = QDateTime::fromString(QLatin1String(instant.at), Qt::ISODate);
        QuorvelStandin::seedLargeWorkspace(server, email, workspace, size, now);
        expectTracked(server, now, instant.weekStart, 270);
    }
}

// In the week's first minute there is no room for an entry of a minute;
// from its second on there is, and a few minutes on, for most of them.
TEST(StandinDemo, TheWeeksFirstMinutesFitWhatTheyCan)
{
    struct Case {
        const char* at;
        qsizetype thisWeek;
    };
    for (const Case& c : {Case{"2026-12-28T00:00:30+01:00", 0}, Case{"2026-12-28T00:01:10+01:00", 1},
                          Case{"2026-12-28T00:20:00+01:00", 2}}) {
        SCOPED_TRACE(c.at);
        StandinServer server;
        const QDateTime now = QDateTime::fromString(QLatin1String(c.at), Qt::ISODate);
        QuorvelStandin::seedDemoWorkspace(server, email, workspace, now);
        const QDateTime monday(QDate(2026, 12, 28), QTime(0, 0), QTimeZone("Europe/Berlin"));
        qsizetype thisWeek = 0;
        for (const QJsonObject& entry : server.timeEntries().entries(workspace)) {
            EXPECT_LE(instantOf(entry, "stop"), now);
            if (instantOf(entry, "start") >= monday) ++thisWeek;
        }
        EXPECT_GE(thisWeek, c.thisWeek);
        if (c.thisWeek == 0) {
            EXPECT_EQ(thisWeek, 0);
        }
    }
}

} // namespace
