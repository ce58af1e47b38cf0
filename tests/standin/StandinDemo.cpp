#include "standin/StandinDemo.h"

#include "standin/StandinAccount.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinServer.h"
#include "standin/StandinTimeEntries.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace QuorvelStandin {

namespace {

constexpr int demoWeekdays = 10;

struct DemoEntry {
    const char* description;
    const char* projectId;
    const char* taskId; // empty: none
    const char* tagId;  // empty: none
    int startMinute;    // of the day, local
    int minutes;
};

// The entries of one weekday, by its index in the fortnight: the day's
// pattern rotates so that the weeks differ.
constexpr DemoEntry demoDays[][3] = {
    {{"Homepage layout", "demo-website", "demo-website-design", "demo-design", 9 * 60, 150},
     {"Stand-up", "demo-internal", "", "demo-meetings", 11 * 60 + 45, 15},
     {"Checkout flow", "demo-app", "", "demo-development", 13 * 60 + 30, 180}},
    {{"Client call", "demo-website", "", "demo-meetings", 9 * 60 + 30, 45},
     {"Navigation menu", "demo-website", "demo-website-build", "demo-development", 10 * 60 + 30, 120},
     {"Interview notes", "demo-research", "", "", 14 * 60, 90}},
    {{"Invoices", "demo-internal", "", "demo-admin", 8 * 60 + 45, 60},
     {"Push notifications", "demo-app", "", "demo-development", 10 * 60, 165},
     {"Homepage layout", "demo-website", "demo-website-design", "demo-design", 14 * 60 + 15, 105}},
};

QJsonObject demoProject(const char* id, const char* name, const char* color, const char* clientId, bool billable)
{
    QJsonObject more{{QStringLiteral("color"), QLatin1String(color)}, {QStringLiteral("isBillable"), billable}};
    if (*clientId) more.insert(QStringLiteral("clientId"), QLatin1String(clientId));
    return StandinCatalog::project(QLatin1String(id), QLatin1String(name), more);
}

} // namespace

void seedDemoWorkspace(StandinServer& server, const QString& email, const QString& workspaceId, QDate today)
{
    StandinCatalog& catalog = server.catalog();
    catalog.setClients(workspaceId, QJsonArray{StandinCatalog::client(QStringLiteral("demo-northwind"), QStringLiteral("Northwind")),
                                               StandinCatalog::client(QStringLiteral("demo-lumen"), QStringLiteral("Lumen Studio"))});
    QJsonObject website = demoProject("demo-website", "Website Redesign", "#4A90D9", "demo-northwind", true);
    website.insert(QStringLiteral("tasks"),
                   QJsonArray{StandinCatalog::task(QStringLiteral("demo-website-design"), QStringLiteral("demo-website"),
                                                   QStringLiteral("Design")),
                              StandinCatalog::task(QStringLiteral("demo-website-build"), QStringLiteral("demo-website"),
                                                   QStringLiteral("Build"))});
    catalog.setProjects(workspaceId, QJsonArray{website,
                                                demoProject("demo-app", "Mobile App", "#D9822B", "demo-lumen", false),
                                                demoProject("demo-research", "Research", "#9B59B6", "", false),
                                                demoProject("demo-internal", "Internal", "#3BA55C", "", false)});
    QJsonArray tags;
    for (const auto& [id, name] : {std::pair{"demo-meetings", "Meetings"}, std::pair{"demo-design", "Design"},
                                   std::pair{"demo-development", "Development"}, std::pair{"demo-admin", "Admin"}})
        tags.append(QJsonObject{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("name"), QLatin1String(name)}});
    catalog.setTags(workspaceId, tags);

    // The weekdays of the fortnight up to today, oldest first.
    const QTimeZone zone(server.account().record(email).value(QStringLiteral("timeZone")).toString().toUtf8());
    QList<QDate> days;
    for (QDate day = today; days.size() < demoWeekdays; day = day.addDays(-1))
        if (day.dayOfWeek() <= 5) days.prepend(day);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int number = 0;
    for (qsizetype d = 0; d < days.size(); ++d)
        for (const DemoEntry& e : demoDays[d % std::size(demoDays)]) {
            const QDateTime start = QDateTime(days[d], QTime(0, 0), zone).addSecs(qint64(e.startMinute) * 60);
            const QDateTime stop = start.addSecs(qint64(e.minutes) * 60);
            if (stop > now) continue; // later today: not yet tracked
            QJsonObject entry{{QStringLiteral("id"), QStringLiteral("demo-entry-%1").arg(++number)},
                              {QStringLiteral("description"), QLatin1String(e.description)},
                              {QStringLiteral("projectId"), QLatin1String(e.projectId)},
                              {QStringLiteral("start"), start.toUTC().toString(Qt::ISODate)},
                              {QStringLiteral("stop"), stop.toUTC().toString(Qt::ISODate)},
                              {QStringLiteral("tagIds"), *e.tagId ? QJsonArray{QLatin1String(e.tagId)} : QJsonArray()},
                              {QStringLiteral("isBillable"), QLatin1String(e.projectId) == QLatin1String("demo-website")},
                              {QStringLiteral("shares"), QJsonArray()}};
            if (*e.taskId) entry.insert(QStringLiteral("taskId"), QLatin1String(e.taskId));
            server.timeEntries().put(workspaceId, entry);
        }
}

} // namespace QuorvelStandin
