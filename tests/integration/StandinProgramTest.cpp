// The stand-in program as scripts/run starts it: a demo user whose workspace
// starts with clients, projects, tags and two weeks of entries, and every
// module the app uses answering from those entries.

#include "integration/EventLoopWait.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr auto demoEmail = "demo@quorvel.test";
constexpr auto demoPassword = "quorvel-demo";

struct Reply {
    // Stays 0 when no HTTP answer arrived, so a check for any real status fails.
    int status = 0;
    // Null when the body is not JSON, as with the CSV export.
    QJsonDocument json;
};

// Each test gets its own process, folder and token, so what one test creates is not there for the
// next.
class StandinProgramTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // GoogleTest runs this after a failed assertion too, so the program does not outlive its
        // test. It gets five seconds to end by itself before it is killed.
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(5000)) program.kill();
            // Waits for a killed process to be gone; after a normal end it returns at once.
            program.waitForFinished(5000);
        }
    }

    // Starts the program with the arguments scripts/run gives it.
    void start(const QStringList& more = {})
    {
        ASSERT_TRUE(folder.isValid());
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The port
        // chosen is known only from the line the program prints.
        program.start(QStringLiteral(QUORVEL_BUILD_DIR "/tests/standin/quorvel-standin"),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"),
                                  folder.filePath(QStringLiteral("standin-state.json")), QStringLiteral("--user"),
                                  QStringLiteral("%1:%2").arg(QLatin1String(demoEmail), QLatin1String(demoPassword))}
                          + more);
        ASSERT_TRUE(program.waitForStarted(5000));
        QByteArray out;
        // The address line may arrive in pieces, so output is gathered until a line break shows
        // that it is complete. Each turn waits at most 10 ms, and the whole wait 20 seconds.
        ASSERT_TRUE(QuorvelTest::processEventsUntil([&] {
            program.waitForReadyRead(10);
            out += program.readAllStandardOutput();
            return out.contains('\n');
        }, 20000)) << program.readAllStandardError().toStdString();
        ASSERT_TRUE(out.startsWith("listening "));
        // The prefix checked above is ten characters long, so what follows it, less the line
        // break, is the base address that send() puts before each path.
        base = QString::fromUtf8(out.mid(10).trimmed());
        // The token is still empty, so this request goes out without an Authorization header. It
        // also sends no device name, which the sessions test relies on.
        const Reply login = send("POST", QStringLiteral("/api/auth/login"),
                                 QJsonObject{{"email", QLatin1String(demoEmail)}, {"password", QLatin1String(demoPassword)}});
        ASSERT_EQ(login.status, 200);
        token = login.json.object().value(QStringLiteral("accessToken")).toString().toUtf8();
        ASSERT_FALSE(token.isEmpty());
    }

    // Makes the asynchronous network call look synchronous by processing events until the reply is
    // finished or ten seconds have passed.
    Reply send(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
        // Methods other than GET always send a JSON object, an empty one if the caller gave none.
        const QByteArray bytes = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkReply* reply = network.sendCustomRequest(request, method, bytes);
        QuorvelTest::processEventsUntil([&] { return reply->isFinished(); }, 10000);
        Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     QJsonDocument::fromJson(reply->readAll())};
        // Qt asks for replies to be deleted through the event loop, not directly; the status and
        // body have been copied by then.
        reply->deleteLater();
        return answer;
    }
    Reply get(const QString& path) { return send("GET", path); }

    // Every entry of the demo workspace, as the entry list answers it.
    QJsonArray entries()
    {
        // The window reaches well past the two weeks of entries on one side and a day into the
        // future on the other. UTC times end in Z, so the query holds no plus sign that would need
        // encoding.
        const QString from = QDateTime::currentDateTimeUtc().addDays(-40).toString(Qt::ISODate);
        const QString to = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
        const Reply list = get(QStringLiteral("/api/workspaces/demo/time-entries?from=%1&to=%2").arg(from, to));
        // Not a fatal assertion, because those only compile in functions that return void.
        EXPECT_EQ(list.status, 200);
        return list.json.array();
    }

    // Declared before the process, so it is destroyed after it, and the state file's folder
    // outlasts the program that writes there.
    QTemporaryDir folder;
    QProcess program;
    QNetworkAccessManager network;
    QString base;
    // Empty until start() has signed in. A test may swap it to speak as another sign-in.
    QByteArray token;
};

// Both times are read as instants with their offsets, so the difference is elapsed time: 09:00 to
// 10:30 gives 5400.
qint64 secondsOf(const QJsonObject& entry)
{
    const QDateTime start = QDateTime::fromString(entry.value(QStringLiteral("start")).toString(), Qt::ISODate);
    const QDateTime stop = QDateTime::fromString(entry.value(QStringLiteral("stop")).toString(), Qt::ISODate);
    return start.secsTo(stop);
}

// The calendar day in Berlin on which the entry starts, not the UTC day: in winter a start at
// 23:30Z on a Sunday counts as Monday.
QDate dayOf(const QJsonObject& entry)
{
    return QDateTime::fromString(entry.value(QStringLiteral("start")).toString(), Qt::ISODate)
        .toTimeZone(QTimeZone("Europe/Berlin"))
        .date();
}

} // namespace

TEST_F(StandinProgramTest, TheDemoWorkspaceHoldsClientsProjectsTagsAndTwoWeeksOfEntries)
{
    start();
    const QJsonArray projects = get(QStringLiteral("/api/workspaces/demo/projects")).json.array();
    const QJsonArray clients = get(QStringLiteral("/api/workspaces/demo/clients")).json.array();
    const QJsonArray tags = get(QStringLiteral("/api/workspaces/demo/tags")).json.array();
    EXPECT_GE(clients.size(), 2);
    EXPECT_GE(tags.size(), 3);
    ASSERT_GE(projects.size(), 3);
    QSet<QString> colours;
    int billable = 0;
    for (const QJsonValue& p : projects) {
        colours.insert(p.toObject().value(QStringLiteral("color")).toString());
        if (p.toObject().value(QStringLiteral("isBillable")).toBool()) ++billable;
    }
    // The set drops duplicates, so equal sizes mean that no two projects share a colour.
    EXPECT_EQ(colours.size(), projects.size());
    EXPECT_GE(billable, 1);

    const QJsonArray all = entries();
    QSet<QDate> days;
    for (const QJsonValue& e : all) days.insert(dayOf(e.toObject()));
    EXPECT_GE(all.size(), 20);
    // Lower than the ten weekdays of two weeks, which leaves room for days that hold no entry yet.
    EXPECT_GE(days.size(), 8);
    const QDate first = *std::min_element(days.begin(), days.end());
    // Ten weekdays in a row that end on a Friday begin on the Monday 11 days earlier. Ending today
    // on any other day of the week they begin 12 or 13 days back, so 11 is the smallest gap.
    EXPECT_GE(first.daysTo(QDate::currentDate()), 11);

    // Each project's tracked time is its entries' time.
    QHash<QString, qint64> tracked;
    for (const QJsonValue& e : all) tracked[e.toObject().value(QStringLiteral("projectId")).toString()] += secondsOf(e.toObject());
    for (const QJsonValue& p : projects) {
        const QJsonObject project = p.toObject();
        SCOPED_TRACE(project.value(QStringLiteral("name")).toString().toStdString());
        // A project without entries is missing from the map and reads as 0, so it has to report 0
        // too.
        EXPECT_EQ(project.value(QStringLiteral("trackedSeconds")).toInteger(),
                  tracked.value(project.value(QStringLiteral("id")).toString()));
    }
}

// Adds up the entries here and compares the sums with the summary, detailed and weekly reports.
TEST_F(StandinProgramTest, ReportsOfTheSeededEntriesAddUpToTheEntries)
{
    start();
    const QJsonArray all = entries();
    ASSERT_FALSE(all.isEmpty());
    const QDate today = QDate::currentDate();
    // Must cover each entry that entries() returns, since the totals are compared in full; an
    // entry older than 30 days would count on one side only.
    const QDate from = today.addDays(-30);
    qint64 total = 0;
    qint64 billable = 0;
    QHash<QString, qint64> byProject;
    for (const QJsonValue& v : all) {
        const QJsonObject e = v.toObject();
        total += secondsOf(e);
        if (e.value(QStringLiteral("isBillable")).toBool()) billable += secondsOf(e);
        byProject[e.value(QStringLiteral("projectId")).toString()] += secondsOf(e);
    }
    // Keeps the comparison of billable time from passing on two zeros.
    ASSERT_GT(billable, 0);
    const QJsonObject range{{"from", from.toString(Qt::ISODate)}, {"to", today.toString(Qt::ISODate)}};

    QJsonObject summaryRequest = range;
    summaryRequest.insert(QStringLiteral("groupBy"), QStringLiteral("project"));
    const Reply summary = send("POST", QStringLiteral("/api/workspaces/demo/reports/summary"), summaryRequest);
    ASSERT_EQ(summary.status, 200);
    const QJsonObject totals = summary.json.object().value(QStringLiteral("totals")).toObject();
    EXPECT_EQ(totals.value(QStringLiteral("seconds")).toInteger(), total);
    EXPECT_EQ(totals.value(QStringLiteral("billableSeconds")).toInteger(), billable);
    const QJsonArray groups = summary.json.object().value(QStringLiteral("groups")).toArray();
    // One group for each project that has entries. Entries without a project would gather under
    // the empty id and count as a group of their own.
    EXPECT_EQ(groups.size(), byProject.size());
    for (const QJsonValue& g : groups)
        EXPECT_EQ(g.toObject().value(QStringLiteral("seconds")).toInteger(),
                  byProject.value(g.toObject().value(QStringLiteral("id")).toString()))
            << g.toObject().value(QStringLiteral("name")).toString().toStdString();

    QJsonObject detailedRequest = range;
    // The page size is far above the number of seeded entries, and the count and total below must
    // match the complete list.
    detailedRequest.insert(QStringLiteral("pageSize"), 500);
    const Reply detailed = send("POST", QStringLiteral("/api/workspaces/demo/reports/detailed"), detailedRequest);
    ASSERT_EQ(detailed.status, 200);
    EXPECT_EQ(detailed.json.object().value(QStringLiteral("totalCount")).toInteger(), all.size());
    EXPECT_EQ(detailed.json.object().value(QStringLiteral("totals")).toObject().value(QStringLiteral("seconds")).toInteger(),
              total);

    // The week before this one is a whole tracked week.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1) - 7);
    qint64 week = 0;
    for (const QJsonValue& v : all)
        if (dayOf(v.toObject()) >= monday && dayOf(v.toObject()) <= monday.addDays(6)) week += secondsOf(v.toObject());
    // The previous week must hold time, or the weekly report could match with nothing in it.
    ASSERT_GT(week, 0);
    const Reply weekly = send("POST", QStringLiteral("/api/workspaces/demo/reports/weekly"),
                              QJsonObject{{"from", monday.toString(Qt::ISODate)}, {"to", monday.addDays(6).toString(Qt::ISODate)}});
    ASSERT_EQ(weekly.status, 200);
    EXPECT_EQ(weekly.json.object().value(QStringLiteral("totals")).toObject().value(QStringLiteral("seconds")).toInteger(),
              week);

    const Reply csv = send("POST", QStringLiteral("/api/workspaces/demo/reports/summary/export?format=csv"), summaryRequest);
    // Only the status is checked, as send() reads bodies as JSON and a CSV body leaves none.
    EXPECT_EQ(csv.status, 200);
    EXPECT_EQ(get(QStringLiteral("/api/workspaces/demo/reports/saved")).status, 200);
}

TEST_F(StandinProgramTest, TheExportSessionsAgentsSuggestionsAndTagsAnswer)
{
    start();
    const QJsonArray all = entries();
    QSet<QString> ids;
    for (const QJsonValue& e : all) ids.insert(e.toObject().value(QStringLiteral("id")).toString());

    // The export holds the user's own entries.
    const Reply exported = get(QStringLiteral("/api/me/export"));
    ASSERT_EQ(exported.status, 200);
    QSet<QString> exportedIds;
    for (const QJsonValue& e : exported.json.object().value(QStringLiteral("timeEntries")).toArray())
        exportedIds.insert(e.toObject().value(QStringLiteral("id")).toString());
    // Comparing sets catches both an entry missing from the export and one that does not belong
    // there.
    EXPECT_EQ(exportedIds, ids);
    EXPECT_EQ(exported.json.object().value(QStringLiteral("profile")).toObject().value(QStringLiteral("email")).toString(),
              QLatin1String(demoEmail));

    // This device is signed in, under the name its sign-in sent (the app
    // says "This computer" beside it); the agents' settings answer.
    const Reply sessions = get(QStringLiteral("/api/me/sessions"));
    ASSERT_EQ(sessions.status, 200);
    ASSERT_EQ(sessions.json.array().size(), 1);
    EXPECT_TRUE(sessions.json.array().first().toObject().value(QStringLiteral("isCurrent")).toBool());
    // The sign-in in start() gave no name, and the field is then left out altogether, not sent
    // empty.
    EXPECT_FALSE(sessions.json.array().first().toObject().contains(QStringLiteral("deviceName")));
    const QByteArray unnamed = token;
    // Signs the same user in a second time, now with a device name whose apostrophe and markup
    // must come back unchanged.
    const Reply named = send("POST", QStringLiteral("/api/auth/login"),
                             QJsonObject{{"email", QLatin1String(demoEmail)},
                                         {"password", QLatin1String(demoPassword)},
                                         {"deviceName", "Ada's <b>ThinkPad</b>"}});
    ASSERT_EQ(named.status, 200);
    token = named.json.object().value(QStringLiteral("accessToken")).toString().toUtf8();
    const Reply ours = get(QStringLiteral("/api/me/sessions"));
    // Seen with the new token, the list still holds a single sign-in, now under the given name.
    ASSERT_EQ(ours.json.array().size(), 1);
    EXPECT_EQ(ours.json.array().first().toObject().value(QStringLiteral("deviceName")).toString(),
              QStringLiteral("Ada's <b>ThinkPad</b>"));
    // Goes back to the first token, which must still be accepted after the second sign-in.
    token = unnamed;
    EXPECT_EQ(get(QStringLiteral("/api/me/agent-activity/links")).status, 200);
    EXPECT_EQ(get(QStringLiteral("/api/me/agent-activity/ignored")).status, 200);

    // Earlier descriptions are suggested as one types.
    const Reply descriptions = get(QStringLiteral("/api/workspaces/demo/time-entries/descriptions?search=HOME&limit=5"));
    ASSERT_EQ(descriptions.status, 200);
    // The search ignores case: HOME finds a description that begins with Home.
    EXPECT_EQ(descriptions.json.array(), QJsonArray{QStringLiteral("Homepage layout")});
    const Reply suggestions = get(QStringLiteral("/api/workspaces/demo/time-entries/suggestions?search=call"));
    ASSERT_EQ(suggestions.status, 200);
    ASSERT_EQ(suggestions.json.array().size(), 1);
    // A suggestion carries the project along with the text, unlike the plain strings of the
    // descriptions route.
    EXPECT_EQ(suggestions.json.array().first().toObject().value(QStringLiteral("projectId")).toString(),
              QStringLiteral("demo-website"));

    // A second tag of the same name is refused as the operation documents.
    const Reply duplicate = send("POST", QStringLiteral("/api/workspaces/demo/tags"), QJsonObject{{"name", "meetings"}});
    EXPECT_EQ(duplicate.status, 400);
    EXPECT_TRUE(duplicate.json.object().value(QStringLiteral("errors")).toObject().contains(QStringLiteral("name")));
    // A name not yet in use is accepted, which shows that the refusal above was about the
    // duplicate.
    EXPECT_EQ(send("POST", QStringLiteral("/api/workspaces/demo/tags"), QJsonObject{{"name", "Travel"}}).status, 201);

    // So is a second project of a name in use, in any case, as new or renamed.
    const Reply project = send("POST", QStringLiteral("/api/workspaces/demo/projects"),
                               QJsonObject{{"name", "Travel"}, {"color", "#0B83D9"}});
    ASSERT_EQ(project.status, 201);
    // Differs from the existing name in case and in the spaces around it, and neither makes it a
    // new name.
    const Reply again = send("POST", QStringLiteral("/api/workspaces/demo/projects"),
                             QJsonObject{{"name", " travel "}, {"color", "#0B83D9"}});
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.json.object().value(QStringLiteral("errors")).toObject().value(QStringLiteral("name")).toArray(),
              QJsonArray{QStringLiteral("A project with this name already exists.")});
    const QString travel = project.json.object().value(QStringLiteral("id")).toString();
    // Renaming goes through the same check: the new name is taken by another project, if in
    // different case.
    const Reply renamed = send("PUT", QStringLiteral("/api/workspaces/demo/projects/") + travel,
                               QJsonObject{{"name", "research"}, {"color", "#0B83D9"}});
    EXPECT_EQ(renamed.status, 400);
}

TEST_F(StandinProgramTest, EmptyStartsTheDemoUserWithAnEmptyWorkspace)
{
    // start() still signs in and asserts success, so the option leaves out the workspace's
    // contents but not the user.
    start({QStringLiteral("--empty")});
    EXPECT_TRUE(get(QStringLiteral("/api/workspaces/demo/projects")).json.array().isEmpty());
    EXPECT_TRUE(get(QStringLiteral("/api/workspaces/demo/tags")).json.array().isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}
