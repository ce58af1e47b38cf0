/*
 * Seeds a workspace with a catalog and tracked time, either a small hand-written fortnight or a
 * generated set of a given size. Both seeders replace the workspace's clients, projects and tags,
 * lay out a plan of time spans in the user's zone, let trackedBy() cut or squeeze today's part,
 * and put what remains as entries. The zone and the first day of the week come from the account's
 * record, so that has to be in place beforehand. Nothing here is random: ids are counted up, and
 * the same arguments and record give the same data.
 */
#include "standin/StandinDemo.h"

#include "standin/StandinAccount.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinServer.h"
#include "standin/StandinTimeEntries.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <vector>

namespace QuorvelStandin {

namespace {

constexpr int demoWeekdays = 10;

// A day's entries have to be listed by start time, because trackedBy() takes the first start and
// the last stop as the bounds of the day. 11 * 60 + 45 is 11:45. The ids must be those that
// seedDemoWorkspace() gives the projects, tasks and tags.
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

QTimeZone userZone(StandinServer& server, const QString& email)
{
    return QTimeZone(server.account().record(email).value(QStringLiteral("timeZone")).toString().toUtf8());
}

// The first day of the user's week that holds `day` (the preferences'
// "weekStart": 0 for Sunday, 1 for Monday, …).
QDate weekStartOf(StandinServer& server, const QString& email, QDate day)
{
    const int weekStart = server.account()
                              .record(email)
                              .value(QStringLiteral("preferences"))
                              .toObject()
                              .value(QStringLiteral("weekStart"))
                              .toInt(1);
    // The remainder of a negative number is negative in C++, so the second step lifts it into 0 to
    // 6: -1 becomes 6, and 8 becomes 1.
    const int normalized = ((weekStart % 7) + 7) % 7;
    const int first = normalized == 0 ? 7 : normalized; // as QDate::dayOfWeek counts
    // The + 7 keeps the difference from going below zero. With weeks from Sunday (7), a Wednesday
    // (3) gives (3 - 7 + 7) % 7 = 3 days back; with weeks from Monday, a Sunday goes back 6.
    return day.addDays(-qint64((day.dayOfWeek() - first + 7) % 7));
}

struct Span {
    QDateTime start;
    QDateTime stop;
};

// The entries of one day as they are tracked by `now`: those that end
// later are not yet tracked. But on the first day of the user's week, before
// the first of them has ended, the week would show nothing at all: then the
// day's plan is fitted into the part of the day before now instead, in its
// order, its lengths and gaps shrunk alike. An entry shrunk below a minute
// is left out; when that leaves none, the first takes the whole time there
// is, so only in the first minute of a week is there nothing.
std::vector<std::optional<Span>> trackedBy(const std::vector<Span>& plan, const QDateTime& dayStart,
                                           const QDateTime& now, bool firstOfWeek)
{
    // One slot per planned entry, empty for those not tracked, so that the callers can pair a
    // result with its plan by index.
    std::vector<std::optional<Span>> tracked(plan.size());
    bool anyEnded = false;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (plan[i].stop <= now) {
            tracked[i] = plan[i];
            anyEnded = true;
        }
    if (anyEnded || !firstOfWeek || plan.empty()) return tracked;
    const QDateTime from = plan.front().start;
    const qint64 planned = from.secsTo(plan.back().stop);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 60 * 60, QTimeZone::utc());
    // Reaches back by the plan's full length but not past midnight. For a plan of 7.5 hours, 08:20
    // gives 00:50 and the lengths stay as planned, while 01:00 gives 00:00 and an hour to share.
    const QDateTime begin = std::max(dayStart, end.addSecs(-planned));
    const qint64 room = begin.secsTo(end);
    // Guards the division by `planned` below, and leaves the first minute of the week empty.
    if (planned <= 0 || room < 60) return tracked;
    // On whole minutes, as a person tracks.
    const auto place = [&](const QDateTime& at) { return begin.addSecs(from.secsTo(at) * room / planned / 60 * 60); };
    bool any = false;
    // place() scales an offset from the first start by room / planned and drops the seconds;
    // multiplying first keeps the integer division from losing the fraction. At 01:00 the plan
    // 09:00–11:30, 11:45–12:00, 13:30–16:30 has 3600 seconds for 27000 and becomes 00:00–00:20,
    // 00:22–00:24 and 00:36–01:00.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Span fitted{place(plan[i].start), place(plan[i].stop)};
        if (fitted.start.secsTo(fitted.stop) < 60) continue;
        tracked[i] = fitted;
        any = true;
    }
    if (!any) tracked.front() = Span{begin, end};
    return tracked;
}

// Times are written in UTC, whatever zone the span was planned in. An empty `taskId` leaves the
// key out, while an empty `projectId` is stored as an empty string; withTrackedTime() in the
// catalog passes over both.
QJsonObject demoEntry(const QString& id, const QString& description, const QString& projectId, const QString& taskId,
                      const QJsonArray& tagIds, bool billable, const QDateTime& start, const QDateTime& stop)
{
    QJsonObject entry{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("projectId"), projectId},
                      {QStringLiteral("start"), start.toUTC().toString(Qt::ISODate)},
                      {QStringLiteral("stop"), stop.toUTC().toString(Qt::ISODate)},
                      {QStringLiteral("tagIds"), tagIds},
                      {QStringLiteral("isBillable"), billable},
                      {QStringLiteral("shares"), QJsonArray()}};
    if (!taskId.isEmpty()) entry.insert(QStringLiteral("taskId"), taskId);
    return entry;
}

// Picked by index modulo the length, so both lists repeat: project 8 has the first colour again
// and is called "Sync 9". Changing their order or length renames and recolours what is generated.
constexpr const char* largeColors[] = {"#4A90D9", "#D9822B", "#9B59B6", "#3BA55C", "#E74C3C", "#16A085", "#F1C40F", "#7F8C8D"};
constexpr const char* largeWords[] = {"Review",  "Planning", "Design", "Build",    "Fix",      "Call",
                                      "Report",  "Research", "Sync",   "Release",  "Support",  "Testing",
                                      "Writing", "Budget",   "Launch", "Workshop", "Interview", "Refactor"};

} // namespace

// `size.days` has to be at least 1, as the spread divides by it, and the counts must not be
// negative. Zero clients, projects or tags are fine: the entries then simply lack them.
void seedLargeWorkspace(StandinServer& server, const QString& email, const QString& workspaceId,
                        const LargeWorkspace& size, const QDateTime& now)
{
    StandinCatalog& catalog = server.catalog();
    QJsonArray clients;
    for (int c = 0; c < size.clients; ++c)
        clients.append(StandinCatalog::client(QStringLiteral("large-client-%1").arg(c), QStringLiteral("Client %1").arg(c + 1)));
    catalog.setClients(workspaceId, clients);

    QJsonArray projects;
    QList<QString> firstTasks(size.projects);
    for (int p = 0; p < size.projects; ++p) {
        const QString id = QStringLiteral("large-project-%1").arg(p);
        // One project in three is billable, and the entry loop repeats the same test on p; the two
        // have to change together.
        QJsonObject more{{QStringLiteral("color"), QLatin1String(largeColors[p % std::size(largeColors)])},
                         {QStringLiteral("isBillable"), p % 3 == 0}};
        // Every sixth project has no client.
        if (size.clients > 0 && p % 6 != 5)
            more.insert(QStringLiteral("clientId"), QStringLiteral("large-client-%1").arg(p % size.clients));
        QJsonObject project = StandinCatalog::project(
            id, QStringLiteral("%1 %2").arg(QLatin1String(largeWords[p % std::size(largeWords)])).arg(p + 1), more);
        if (p % 10 == 0) {
            firstTasks[p] = id + QStringLiteral("-design");
            project.insert(QStringLiteral("tasks"),
                           QJsonArray{StandinCatalog::task(firstTasks[p], id, QStringLiteral("Design")),
                                      StandinCatalog::task(id + QStringLiteral("-build"), id, QStringLiteral("Build"))});
        }
        projects.append(project);
    }
    catalog.setProjects(workspaceId, projects);

    QJsonArray tags;
    for (int t = 0; t < size.tags; ++t)
        tags.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("large-tag-%1").arg(t)},
                                {QStringLiteral("name"), QStringLiteral("Tag %1").arg(t + 1)}});
    catalog.setTags(workspaceId, tags);

    // Spread evenly: entry i on day i * days / entries, the day's entries
    // half an hour apart from 07:00, 25 minutes each.
    const QTimeZone zone = userZone(server, email);
    const QDate today = now.toTimeZone(zone).date();
    const QDate first = today.addDays(1 - qint64(size.days));
    const qint64 perDay = std::max<qint64>(1, (qint64(size.entries) + size.days - 1) / size.days);
    std::vector<Span> plan(size.entries);
    for (int i = 0; i < size.entries; ++i) {
        // The division rounds down to the day, and the one for the slot rounds up to the day's
        // first entry. 10 entries on 3 days split into 4, 3 and 3: entry 5 is on day 5 * 3 / 10 =
        // 1, whose first is (10 + 2) / 3 = 4, so it has slot 1 and starts at 07:30. 64 bits keep
        // the products from overflowing.
        const qint64 dayIndex = qint64(i) * size.days / size.entries;
        const qint64 slot = i - (dayIndex * size.entries + size.days - 1) / size.days;
        plan[i].start = QDateTime(first.addDays(dayIndex), QTime(7, 0), zone).addSecs(std::min(slot, perDay - 1) * 30 * 60);
        plan[i].stop = plan[i].start.addSecs(25 * 60);
    }
    // Only today's entries can end after now.
    const auto todays = std::find_if(plan.begin(), plan.end(), [&](const Span& e) { return e.start.date() >= today; });
    // Splits the plan: entries before this index are taken as planned, the rest go through
    // trackedBy() and are looked up there from 0. With nothing planned for today it equals the
    // number of entries and `todayTracked` is empty.
    const std::size_t firstToday = std::size_t(todays - plan.begin());
    const std::vector<std::optional<Span>> todayTracked =
        trackedBy(std::vector<Span>(todays, plan.end()), QDateTime(today, QTime(0, 0), zone), now,
                  weekStartOf(server, email, today) == today);
    for (int i = 0; i < size.entries; ++i) {
        std::optional<Span> tracked = std::size_t(i) < firstToday ? std::optional(plan[i]) : todayTracked[i - firstToday];
        if (!tracked) continue; // later today: not yet tracked
        const QDateTime& start = tracked->start;
        const QDateTime& stop = tracked->stop;
        // Steps through the projects by seven: with 20 of them the entries go to 0, 7, 14, 1, 8.
        // Without projects, -1 leaves the project and task empty below.
        const int p = size.projects > 0 ? int((qint64(i) * 7) % size.projects) : -1;
        QJsonArray tagIds;
        if (size.tags > 0) {
            tagIds.append(QStringLiteral("large-tag-%1").arg(i % size.tags));
            if (size.tags > 1) tagIds.append(QStringLiteral("large-tag-%1").arg((i * 3 + 1) % size.tags));
        }
        const QString description = QStringLiteral("%1 %2")
                                        .arg(QLatin1String(largeWords[(i / 3) % std::size(largeWords)]))
                                        .arg(i % 97);
        // Odd entries carry the project's first task; where it has none, the empty string makes
        // demoEntry() leave the key out. For p = -1 the remainder is -1 and the entry is not
        // billable.
        server.timeEntries().put(workspaceId,
                                 demoEntry(QStringLiteral("large-entry-%1").arg(i), description,
                                           p >= 0 ? QStringLiteral("large-project-%1").arg(p) : QString(),
                                           p >= 0 && i % 2 ? firstTasks[p] : QString(), tagIds, p % 3 == 0, start, stop));
    }
}

void seedDemoWorkspace(StandinServer& server, const QString& email, const QString& workspaceId, const QDateTime& now)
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

    // The weekdays of the fortnight up to today in the user's zone, oldest
    // first, and today when it starts the user's week (a Sunday, say).
    const QTimeZone zone = userZone(server, email);
    const QDate today = now.toTimeZone(zone).date();
    const bool weekStartsToday = weekStartOf(server, email, today) == today;
    QList<QDate> days;
    // Walks back from today and puts each day in front, so the result is oldest first. On a Sunday
    // that starts the week it is today and the nine weekdays before; on a Saturday in a week from
    // Monday the last day is Friday.
    for (QDate day = today; days.size() < demoWeekdays; day = day.addDays(-1))
        if (day.dayOfWeek() <= 5 || (day == today && weekStartsToday)) days.prepend(day);
    // Rises just for entries that are written, so the ids have no gaps.
    int number = 0;
    for (qsizetype d = 0; d < days.size(); ++d) {
        const QDateTime dayStart(days[d], QTime(0, 0), zone);
        // Three patterns against five weekdays put a different one on the same weekday a week
        // later. The tenth day, index 9, gets the first pattern.
        const auto& pattern = demoDays[d % std::size(demoDays)];
        std::vector<Span> plan;
        for (const DemoEntry& e : pattern) {
            const QDateTime start = dayStart.addSecs(qint64(e.startMinute) * 60);
            plan.push_back({start, start.addSecs(qint64(e.minutes) * 60)});
        }
        const std::vector<std::optional<Span>> tracked = trackedBy(plan, dayStart, now, days[d] == today && weekStartsToday);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            if (!tracked[i]) continue; // later today: not yet tracked
            const DemoEntry& e = pattern[i];
            // The billable flag repeats what the project record says, where the website is the one
            // billable project; a change there has to be made here too.
            server.timeEntries().put(
                workspaceId,
                demoEntry(QStringLiteral("demo-entry-%1").arg(++number), QLatin1String(e.description),
                          QLatin1String(e.projectId), QLatin1String(e.taskId),
                          *e.tagId ? QJsonArray{QLatin1String(e.tagId)} : QJsonArray(),
                          QLatin1String(e.projectId) == QLatin1String("demo-website"), tracked[i]->start,
                          tracked[i]->stop));
        }
    }
}

} // namespace QuorvelStandin
