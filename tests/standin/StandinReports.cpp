/*
 * Answers the report, group and member routes under a workspace path by recomputing each report
 * from the stored time entries on every request. handle() matches the route, checks the bearer
 * token and passes the JSON body to summary(), detailed() or weekly(). These three start from
 * rows(), which joins entries with projects, clients and tags, applies the filters and sorts by
 * start. They then work on pointers into that vector, so it has to stay alive and unchanged until
 * the answer is built. csv() calls the same three methods and flattens their JSON, which keeps an
 * export in step with the report it belongs to.
 */
#include "standin/StandinReports.h"

#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinProblems.h"
#include "standin/StandinText.h"
#include "standin/StandinTimeEntries.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <map>

namespace QuorvelStandin {

namespace {

// Listed in an id filter, this selects entries that have no project, client, task or tag. It is
// compared only in rows() and never appears as a group's id.
const QString noneId = QStringLiteral("00000000-0000-0000-0000-000000000000");

// A missing key, a null and a non-string value all count as unset, while an empty string that is
// present counts as set.
std::optional<QString> optionalText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// A missing key or a value that is not an array gives an empty set, which rows() reads as "no
// filter".
QSet<QString> textSet(const QJsonObject& o, const char* key)
{
    QSet<QString> set;
    for (const QJsonValue v : o.value(QLatin1String(key)).toArray()) set.insert(v.toString());
    return set;
}

// Linear search where the first match wins. No id and no match both give an empty object, so
// callers test isEmpty() or read members from it.
QJsonObject byId(const QJsonArray& items, const std::optional<QString>& id)
{
    if (!id) return {};
    for (const QJsonValue item : items)
        if (item.toObject().value(QStringLiteral("id")).toString() == *id) return item.toObject();
    return {};
}

// An unset value leaves the key out of the object altogether instead of writing a null.
void insertIfSet(QJsonObject& o, const char* key, const std::optional<QString>& value)
{
    if (value) o.insert(QLatin1String(key), *value);
}

// One field of CSV, quoted when it needs to be.
QString csvField(QString field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    // The inner quotes are doubled before the outer ones are added; the other way round the outer
    // pair would be doubled too. The text say "hi" becomes "say ""hi""".
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

// Quoting happens per field before the join, so a comma inside a name cannot add a column.
QString csvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const auto& f : fields) quoted.push_back(csvField(f));
    return quoted.join(u',') + QStringLiteral("\r\n");
}

QString dayText(QDate day) { return day.toString(Qt::ISODate); }

} // namespace

// One stopped entry of the report's days, with what its groupings show.
struct StandinReports::Row {
    QString id;
    // The start and stop texts are kept as the entry has them, so detailed() returns them
    // unchanged instead of reformatting the parsed time.
    QString startText;
    QString stopText;
    QDateTime start;
    QDate day; // in the user's zone
    // Never negative: rows() raises a stop before the start to 0.
    qint64 seconds = 0;
    bool billable = false;
    QString description;
    // The id can be set while name and colour are not, when the catalog has no project with that
    // id.
    std::optional<QString> projectId, projectName, projectColor;
    // Taken from the project, as rows() reads no client from the entry itself.
    std::optional<QString> clientId, clientName;
    std::optional<QString> taskId, taskName;
    // Parallel lists: tagNames[i] names tagIds[i]. groupsOf() indexes both with one counter, so
    // they must keep equal length.
    QStringList tagIds, tagNames;
    QString userId, userName;
};

namespace {

// Where a row goes under a grouping; a row with several tags goes under each.
struct Group {
    // Rows with equal keys are summed together. It is the id where there is one, the text itself
    // for descriptions, and "none" for rows that lack the value.
    QString key;
    std::optional<QString> id;
    QString name;
    // The second line of a group: the client name for a project, the project name for a task.
    std::optional<QString> detail;
    std::optional<QString> color;
};

// Row is a private member of StandinReports, so these free functions cannot name it and get the
// type by template deduction instead. The result has at least one group for each row, which means
// no row drops out of a grouping. A grouping that is not recognised falls through to the project
// case at the end.
template <typename Row>
std::vector<Group> groupsOf(const Row& r, const QString& grouping)
{
    if (grouping == u"client")
        return {r.clientId ? Group{*r.clientId, r.clientId, r.clientName.value_or(QString()), {}, {}}
                           : Group{QStringLiteral("none"), {}, QStringLiteral("No client"), {}, {}}};
    if (grouping == u"user") return {Group{r.userId, r.userId, r.userName, {}, {}}};
    if (grouping == u"tag") {
        if (r.tagIds.isEmpty()) return {Group{QStringLiteral("none"), {}, QStringLiteral("No tag"), {}, {}}};
        std::vector<Group> tags;
        // A row with two tags yields two groups and later adds its full time to both.
        for (qsizetype i = 0; i < r.tagIds.size(); ++i) tags.push_back({r.tagIds[i], r.tagIds[i], r.tagNames[i], {}, {}});
        return tags;
    }
    if (grouping == u"task")
        return {r.taskId ? Group{*r.taskId, r.taskId, r.taskName.value_or(QString()), r.projectName, {}}
                         : Group{QStringLiteral("none"), {}, QStringLiteral("No task"), {}, {}}};
    if (grouping == u"description")
        return {r.description.isEmpty() ? Group{QStringLiteral("none"), {}, QStringLiteral("No description"), {}, {}}
                                        : Group{r.description, {}, r.description, {}, {}}};
    return {r.projectId ? Group{*r.projectId, r.projectId, r.projectName.value_or(QString()), r.clientName, r.projectColor}
                        : Group{QStringLiteral("none"), {}, QStringLiteral("No project"), {}, {}}};
}

// The "none" groups have no id, so their objects carry only key and name.
QJsonObject groupObject(const Group& g)
{
    QJsonObject o{{QStringLiteral("key"), g.key}, {QStringLiteral("name"), g.name}};
    insertIfSet(o, "id", g.id);
    insertIfSet(o, "detail", g.detail);
    insertIfSet(o, "color", g.color);
    return o;
}

// Groups rows and sums them: most time first, then by name.
template <typename Row, typename Fill>
QJsonArray grouped(const std::vector<const Row*>& rows, const QString& grouping, Fill fill)
{
    // Holds pointers to the caller's rows, not copies, so that fill can work out subgroups or day
    // sums from the same rows.
    struct Sum {
        Group group;
        std::vector<const Row*> rows;
        qint64 seconds = 0;
        qint64 billable = 0;
    };
    // Ordered by key, which makes the order of equal groups repeatable. Its elements do not move
    // when others are inserted, so the pointers taken below stay valid.
    std::map<QString, Sum> sums;
    for (const Row* r : rows)
        for (const Group& g : groupsOf(*r, grouping)) {
            // Only the first row with a key sets the group's name, detail and colour; later rows
            // just add to the sums.
            Sum& s = sums.try_emplace(g.key, Sum{g, {}, 0, 0}).first->second;
            s.rows.push_back(r);
            // With the tag grouping the groups can add up to more than the totals: one entry of
            // 3600 seconds tagged A and B gives 3600 to each, while totals() counts 3600 once.
            s.seconds += r->seconds;
            if (r->billable) s.billable += r->seconds;
        }
    std::vector<Sum*> order;
    for (auto& [key, sum] : sums) order.push_back(&sum);
    // Equal time and equal name leave two groups in key order, because the sort is stable and the
    // map was walked by key.
    std::stable_sort(order.begin(), order.end(), [](const Sum* a, const Sum* b) {
        return a->seconds != b->seconds ? a->seconds > b->seconds : a->group.name < b->group.name;
    });
    QJsonArray groups;
    for (const Sum* s : order) {
        QJsonObject o = groupObject(s->group);
        o.insert(QStringLiteral("seconds"), s->seconds);
        o.insert(QStringLiteral("billableSeconds"), s->billable);
        // The caller adds its own members here, after the common ones: summary() its subgroups,
        // weekly() its day sums.
        fill(o, s->rows);
        groups.append(o);
    }
    return groups;
}

// Works on rows and not on groups, so an entry with several tags counts once in the time and in
// the entry count.
template <typename Row>
QJsonObject totals(const std::vector<const Row*>& rows)
{
    qint64 seconds = 0;
    qint64 billable = 0;
    for (const Row* r : rows) {
        seconds += r->seconds;
        if (r->billable) billable += r->seconds;
    }
    return QJsonObject{{QStringLiteral("seconds"), seconds},
                       {QStringLiteral("billableSeconds"), billable},
                       {QStringLiteral("entryCount"), qint64(rows.size())}};
}

} // namespace

// Builds the filtered rows that the three reports share. Catalog lists and filter sets are read
// once before the loop, then each entry is resolved and tested. Different filters must all pass,
// while within one filter a single listed id is enough.
std::vector<StandinReports::Row> StandinReports::rows(const QString& workspaceId, const QString& email,
                                                      const QJsonObject& request)
{
    const QTimeZone zone(StandinAccount::timeZone().toUtf8());
    const QDate from = QDate::fromString(textMember(request, "from"), Qt::ISODate);
    const QDate to = QDate::fromString(textMember(request, "to"), Qt::ISODate);
    const QJsonArray projects = m_catalog.projects(workspaceId);
    const QJsonArray clients = m_catalog.clients(workspaceId);
    const QJsonArray tags = m_catalog.tags(workspaceId);
    const QString userId = m_account.userId(email);
    const QString userName = m_auth.fullName(email).value_or(email);

    const QSet<QString> users = textSet(request, "userIds");
    const QSet<QString> groups = textSet(request, "groupIds");
    const QSet<QString> projectIds = textSet(request, "projectIds");
    const QSet<QString> clientIds = textSet(request, "clientIds");
    const QSet<QString> taskIds = textSet(request, "taskIds");
    const QSet<QString> tagIds = textSet(request, "tagIds");
    const QJsonValue billable = request.value(QStringLiteral("billable"));
    const QString search = textMember(request, "description");

    // The user is the same for every row, so this filter either lets all entries through or none
    // and can be settled before the loop.
    if (!users.isEmpty() && !users.contains(userId)) return {};
    // The user has to be in at least one of the chosen groups. The memberships come from the lists
    // given to setGroups(), so a group filter in a workspace with no such list gives an empty
    // report.
    if (!groups.isEmpty()) {
        bool member = false;
        for (const QJsonValue g : m_groups.value(workspaceId))
            if (groups.contains(textMember(g.toObject(), "id")) && textSet(g.toObject(), "memberIds").contains(userId))
                member = true;
        if (!member) return {};
    }

    std::vector<Row> rows;
    for (const QJsonObject& e : m_entries.entries(workspaceId)) {
        const auto stopText = optionalText(e, "stop");
        if (!stopText) continue; // running
        Row r;
        r.id = textMember(e, "id");
        r.startText = textMember(e, "start");
        r.stopText = *stopText;
        r.start = QDateTime::fromString(r.startText, Qt::ISODateWithMs);
        const QDateTime stop = QDateTime::fromString(r.stopText, Qt::ISODateWithMs);
        // The whole entry counts on the day it starts, even if it runs past midnight. The day
        // depends on the zone: a start at 23:30 UTC on 31 January falls on 1 February in a zone
        // one hour ahead.
        r.day = r.start.toTimeZone(zone).date();
        // Both ends of the range are included.
        if (r.day < from || r.day > to) continue;
        r.seconds = std::max<qint64>(0, r.start.secsTo(stop));
        r.billable = e.value(QStringLiteral("isBillable")).toBool();
        r.description = textMember(e, "description");
        r.userId = userId;
        r.userName = userName;
        r.projectId = optionalText(e, "projectId");
        const QJsonObject project = byId(projects, r.projectId);
        // If the catalog lacks the project, only its id is kept. Name, colour and client stay
        // unset, and the client filter then treats the row as having no client.
        if (!project.isEmpty()) {
            r.projectName = textMember(project, "name");
            r.projectColor = textMember(project, "color");
            r.clientId = optionalText(project, "clientId");
            const QJsonObject client = byId(clients, r.clientId);
            if (!client.isEmpty()) r.clientName = textMember(client, "name");
        }
        r.taskId = optionalText(e, "taskId");
        // Tasks are looked up in the list held by the row's own project, not in a list for the
        // whole workspace.
        if (r.taskId) r.taskName = textMember(byId(project.value(QStringLiteral("tasks")).toArray(), r.taskId), "name");
        for (const QJsonValue t : e.value(QStringLiteral("tagIds")).toArray()) {
            // Id and name are pushed together even if the tag is not found, which keeps the two
            // lists the same length.
            r.tagIds.push_back(t.toString());
            r.tagNames.push_back(textMember(byId(tags, t.toString()), "name"));
        }

        // An empty filter accepts everything. Otherwise an unset id passes only if noneId is
        // listed: a filter of P1 and noneId keeps the rows of P1 and the rows without a project.
        const auto matches = [](const QSet<QString>& ids, const std::optional<QString>& id) {
            return ids.isEmpty() || (id ? ids.contains(*id) : ids.contains(noneId));
        };
        if (!matches(projectIds, r.projectId) || !matches(clientIds, r.clientId) || !matches(taskIds, r.taskId))
            continue;
        if (!tagIds.isEmpty()) {
            // One shared tag is enough; an entry without tags passes only through noneId.
            bool tagged = r.tagIds.isEmpty() && tagIds.contains(noneId);
            for (const auto& t : r.tagIds) tagged = tagged || tagIds.contains(t);
            if (!tagged) continue;
        }
        // Filters only on a real JSON boolean. A missing or null value keeps both billable and
        // other entries.
        if (billable.isBool() && billable.toBool() != r.billable) continue;
        if (!search.isEmpty() && !r.description.contains(search, Qt::CaseInsensitive)) continue;
        rows.push_back(std::move(r));
    }
    // The reports rely on this order: the earliest row of a group names it, and equal starts keep
    // the order in which the entries were read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.start < b.start; });
    return rows;
}

// Puts the same rows to three uses: totals, time buckets and groups. The buckets cover the whole
// requested range, while groups appear only for values that occur in the rows.
QJsonObject StandinReports::summary(const QString& workspaceId, const QString& email, const QJsonObject& request)
{
    const std::vector<Row> all = rows(workspaceId, email, request);
    std::vector<const Row*> pointers;
    // Points into the vector above, so nothing may be added to or removed from it after this.
    for (const Row& r : all) pointers.push_back(&r);

    // Buckets: days up to a month of days, weeks (from Monday) up to half a
    // year, months beyond.
    const QDate from = QDate::fromString(textMember(request, "from"), Qt::ISODate);
    const QDate to = QDate::fromString(textMember(request, "to"), Qt::ISODate);
    // Both ends count, so 1 to 31 January is 30 + 1 = 31 days and still "day", and one day more
    // makes it "week". Invalid dates give 0, and a range that ends before it starts gives 0 or
    // less; both report "day".
    const qint64 dayCount = from.isValid() && to.isValid() ? from.daysTo(to) + 1 : 0;
    const QString resolution = dayCount <= 31 ? QStringLiteral("day")
                               : dayCount <= 183 ? QStringLiteral("week")
                                                 : QStringLiteral("month");
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday moves back 1 - 3 = -2
    // days. The first week or month can therefore start before the requested range.
    const auto bucketStart = [&resolution](QDate day) {
        if (resolution == u"day") return day;
        if (resolution == u"week") return day.addDays(1 - day.dayOfWeek());
        return QDate(day.year(), day.month(), 1);
    };
    std::map<QDate, std::pair<qint64, qint64>> buckets;
    // Creates each bucket with zero sums first, so that days or weeks without entries still
    // appear. Further days of the same week or month find their bucket already there and change
    // nothing.
    for (QDate d = from; dayCount > 0 && d <= to; d = d.addDays(1)) buckets.try_emplace(bucketStart(d));
    for (const Row& r : all) {
        auto& [seconds, billable] = buckets[bucketStart(r.day)];
        seconds += r.seconds;
        if (r.billable) billable += r.seconds;
    }
    QJsonArray bucketList;
    // The map is ordered by date, so the buckets come out in time order.
    for (const auto& [start, sums] : buckets)
        bucketList.append(QJsonObject{{QStringLiteral("start"), dayText(start)},
                                      {QStringLiteral("seconds"), sums.first},
                                      {QStringLiteral("billableSeconds"), sums.second}});

    const QString groupBy = optionalText(request, "groupBy").value_or(QStringLiteral("project"));
    const std::optional<QString> subGroupBy = optionalText(request, "subGroupBy");
    // Each group runs grouped() again over its own rows. The inner groups get an empty "subGroups"
    // array, so the nesting ends at two levels and every group object has that member.
    const QJsonArray groups = grouped(pointers, groupBy, [&subGroupBy](QJsonObject& o, const std::vector<const Row*>& in) {
        o.insert(QStringLiteral("subGroups"),
                 subGroupBy ? grouped(in, *subGroupBy,
                                      [](QJsonObject& sub, const std::vector<const Row*>&) {
                                          sub.insert(QStringLiteral("subGroups"), QJsonArray());
                                      })
                            : QJsonArray());
    });
    return QJsonObject{{QStringLiteral("currency"), QStringLiteral("EUR")},
                       {QStringLiteral("totals"), totals(pointers)},
                       {QStringLiteral("resolution"), resolution},
                       {QStringLiteral("buckets"), bucketList},
                       {QStringLiteral("groups"), groups}};
}

// Sorts all matching rows first and then cuts out one page, so the pages follow one another in a
// single order. Without sort options the newest entries come first.
QJsonObject StandinReports::detailed(const QString& workspaceId, const QString& email, const QJsonObject& request)
{
    const std::vector<Row> all = rows(workspaceId, email, request);
    std::vector<const Row*> order;
    for (const Row& r : all) order.push_back(&r);

    const QString sort = optionalText(request, "sort").value_or(QStringLiteral("date"));
    const bool descending = request.value(QStringLiteral("descending")).toBool(true);
    // One request uses one sort name, so compared keys hold the same type. Texts are lowered to
    // sort without regard to case, a row without a project name sorts as empty text, and any other
    // sort name means the start time.
    const auto key = [&sort](const Row* r) -> QVariant {
        if (sort == u"duration") return r->seconds;
        if (sort == u"description") return r->description.toLower();
        if (sort == u"user") return r->userName.toLower();
        if (sort == u"project") return r->projectName.value_or(QString()).toLower();
        return r->start;
    };
    std::stable_sort(order.begin(), order.end(), [&](const Row* a, const Row* b) {
        const QPartialOrdering c = QVariant::compare(key(a), key(b));
        // Equal keys are ordered by start in the chosen direction, so two rows of the same project
        // come newest first when descending.
        if (c == QPartialOrdering::Equivalent) return descending ? a->start > b->start : a->start < b->start;
        // Descending tests for Greater instead of negating Less: the sort needs a comparison that
        // is false for equal elements.
        return descending ? c == QPartialOrdering::Greater : c == QPartialOrdering::Less;
    });

    // Pages count from 1. Missing values become page 1 and 50 rows, and anything below 1 is raised
    // to 1, so the start index cannot be negative.
    const qint64 page = std::max<qint64>(1, request.value(QStringLiteral("page")).toInteger(1));
    const qint64 pageSize = std::max<qint64>(1, request.value(QStringLiteral("pageSize")).toInteger(50));
    QJsonArray entries;
    // Page 2 with 50 rows covers the indexes 50 to 99. A page past the end gives no entries but
    // still the full counts.
    for (qint64 i = (page - 1) * pageSize; i < qint64(order.size()) && i < page * pageSize; ++i) {
        const Row& r = *order[std::size_t(i)];
        QJsonObject o{{QStringLiteral("id"), r.id},
                      {QStringLiteral("userId"), r.userId},
                      {QStringLiteral("userName"), r.userName},
                      {QStringLiteral("description"), r.description},
                      {QStringLiteral("tagIds"), QJsonArray::fromStringList(r.tagIds)},
                      {QStringLiteral("tags"), QJsonArray::fromStringList(r.tagNames)},
                      {QStringLiteral("isBillable"), r.billable},
                      {QStringLiteral("start"), r.startText},
                      {QStringLiteral("stop"), r.stopText},
                      {QStringLiteral("seconds"), r.seconds},
                      {QStringLiteral("percent"), 100},
                      {QStringLiteral("shares"), QJsonArray()}};
        insertIfSet(o, "projectId", r.projectId);
        insertIfSet(o, "projectName", r.projectName);
        insertIfSet(o, "projectColor", r.projectColor);
        insertIfSet(o, "clientName", r.clientName);
        insertIfSet(o, "taskId", r.taskId);
        insertIfSet(o, "taskName", r.taskName);
        entries.append(o);
    }
    // Totals and totalCount cover every matching row, not just those on this page.
    return QJsonObject{{QStringLiteral("currency"), QStringLiteral("EUR")},
                       {QStringLiteral("totals"), totals(order)},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("pageSize"), pageSize},
                       {QStringLiteral("totalCount"), qint64(order.size())},
                       {QStringLiteral("entries"), entries}};
}

// Makes one column for each day of the range, which need not be seven days long. "days",
// "dayTotals" and the "days" of each row all follow the same list of dates, so a reader can match
// them by index.
QJsonObject StandinReports::weekly(const QString& workspaceId, const QString& email, const QJsonObject& request)
{
    const std::vector<Row> all = rows(workspaceId, email, request);
    std::vector<const Row*> pointers;
    for (const Row& r : all) pointers.push_back(&r);
    const QDate from = QDate::fromString(textMember(request, "from"), Qt::ISODate);
    const QDate to = QDate::fromString(textMember(request, "to"), Qt::ISODate);
    std::vector<QDate> days;
    // The validity checks stand in the loop condition, so a missing or malformed date gives no
    // columns instead of a walk from an invalid day.
    for (QDate d = from; from.isValid() && to.isValid() && d <= to; d = d.addDays(1)) days.push_back(d);

    // Writes a 0 for days without time, so the array has exactly as many elements as there are
    // days.
    const auto perDay = [&days](const std::vector<const Row*>& in) {
        QJsonArray sums;
        for (const QDate d : days) {
            qint64 seconds = 0;
            for (const Row* r : in)
                if (r->day == d) seconds += r->seconds;
            sums.append(seconds);
        }
        return sums;
    };
    QJsonArray dayTexts;
    for (const QDate d : days) dayTexts.append(dayText(d));
    const QString groupBy = optionalText(request, "groupBy").value_or(QStringLiteral("project"));
    QJsonArray rowsOut;
    for (const QJsonValue g : grouped(pointers, groupBy, [&perDay](QJsonObject& o, const std::vector<const Row*>& in) {
             o.insert(QStringLiteral("days"), perDay(in));
         })) {
        QJsonObject row = g.toObject();
        // grouped() adds this to every group, but the weekly rows are answered without it.
        row.remove(QStringLiteral("billableSeconds"));
        rowsOut.append(row);
    }
    return QJsonObject{{QStringLiteral("currency"), QStringLiteral("EUR")},
                       {QStringLiteral("totals"), totals(pointers)},
                       {QStringLiteral("days"), dayTexts},
                       {QStringLiteral("dayTotals"), perDay(pointers)},
                       {QStringLiteral("rows"), rowsOut}};
}

// Takes the figures from the JSON reports instead of summing again. Times are written as whole
// seconds, and a kind other than "detailed" or "weekly" is written as the summary.
QByteArray StandinReports::csv(const QByteArray& kind, const QString& workspaceId, const QString& email,
                               const QJsonObject& request)
{
    QString out;
    if (kind == "detailed") {
        QJsonObject all = request;
        // Overrides any paging in the request, as an export holds all rows. The page size is
        // widened to 64 bits before the shift, since 1 << 40 does not fit a 32-bit int.
        all.insert(QStringLiteral("page"), 1);
        all.insert(QStringLiteral("pageSize"), qint64(1) << 40);
        out += csvLine({"Start", "Stop", "Description", "Project", "Client", "Task", "Tags", "Billable", "Seconds"});
        for (const QJsonValue v : detailed(workspaceId, email, all).value(QStringLiteral("entries")).toArray()) {
            const QJsonObject e = v.toObject();
            QStringList tagNames;
            // Several tags share one column, joined with "; ".
            for (const QJsonValue t : e.value(QStringLiteral("tags")).toArray()) tagNames.push_back(t.toString());
            out += csvLine({textMember(e, "start"), textMember(e, "stop"), textMember(e, "description"), textMember(e, "projectName"),
                            textMember(e, "clientName"), textMember(e, "taskName"), tagNames.join(QStringLiteral("; ")),
                            e.value(QStringLiteral("isBillable")).toBool() ? "yes" : "no",
                            QString::number(e.value(QStringLiteral("seconds")).toInteger())});
        }
    } else if (kind == "weekly") {
        const QJsonObject report = weekly(workspaceId, email, request);
        // Each line has a name, one field per day and the group's total, so the header is built
        // from the same "days" list.
        QStringList header{"Name"};
        for (const QJsonValue d : report.value(QStringLiteral("days")).toArray()) header.push_back(d.toString());
        header.push_back(QStringLiteral("Total"));
        out += csvLine(header);
        for (const QJsonValue v : report.value(QStringLiteral("rows")).toArray()) {
            const QJsonObject row = v.toObject();
            QStringList fields{textMember(row, "name")};
            for (const QJsonValue s : row.value(QStringLiteral("days")).toArray()) fields.push_back(QString::number(s.toInteger()));
            fields.push_back(QString::number(row.value(QStringLiteral("seconds")).toInteger()));
            out += csvLine(fields);
        }
    } else {
        out += csvLine({"Group", "Subgroup", "Seconds", "Billable seconds"});
        for (const QJsonValue v : summary(workspaceId, email, request).value(QStringLiteral("groups")).toArray()) {
            const QJsonObject g = v.toObject();
            const auto line = [&out](const QString& group, const QString& sub, const QJsonObject& o) {
                out += csvLine({group, sub, QString::number(o.value(QStringLiteral("seconds")).toInteger()),
                                QString::number(o.value(QStringLiteral("billableSeconds")).toInteger())});
            };
            // The group's own line comes first with an empty subgroup, followed by its subgroups.
            // Adding up the whole seconds column would count subgrouped time twice.
            line(textMember(g, "name"), QString(), g);
            for (const QJsonValue s : g.value(QStringLiteral("subGroups")).toArray())
                line(textMember(g, "name"), textMember(s.toObject(), "name"), s.toObject());
        }
    }
    return out.toUtf8();
}

// Returns nullopt for a path or method it does not serve. That is decided before the token is
// checked, so such a request gets no 401 from here.
std::optional<Answer> StandinReports::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    // For /api/workspaces/w1/reports/summary/export this gives w1, reports, summary, export; the
    // size and the fixed words then decide the route.
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    const bool lists = request.method == "GET"
        && ((segments.size() == 3 && segments[1] == "reports" && segments[2] == "saved")
            || (segments.size() == 2 && (segments[1] == "groups" || segments[1] == "members")));
    const bool report = request.method == "POST" && segments.size() >= 3 && segments.size() <= 4
        && segments[1] == "reports" && (segments[2] == "summary" || segments[2] == "detailed" || segments[2] == "weekly")
        && (segments.size() == 3 || segments[3] == "export");
    if (!lists && !report) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    // Skips the 7 characters of "Bearer ", including the space.
    const auto email = authorization.startsWith("Bearer ") ? m_auth.userForAccessToken(authorization.mid(7))
                                                           : std::nullopt;
    if (!email) return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");
    // Decoded only after the split, so an encoded slash in the id does not create another segment.
    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));

    if (lists) {
        // Among the list routes only "saved" has three segments.
        if (segments.size() == 3) return Answer::json(200, compactJson(m_saved.value(workspaceId)));
        if (segments[1] == "groups") return Answer::json(200, compactJson(m_groups.value(workspaceId)));
        // Looks for the key instead of taking a default value, so a test can seed an empty member
        // list and get it back; only an unseeded workspace answers with the signed-in user.
        if (const auto found = m_members.constFind(workspaceId); found != m_members.cend())
            return Answer::json(200, compactJson(*found));
        const QJsonObject me{{QStringLiteral("userId"), m_account.userId(*email)},
                             {QStringLiteral("fullName"), m_auth.fullName(*email).value_or(QString())},
                             {QStringLiteral("email"), *email},
                             {QStringLiteral("role"), QStringLiteral("admin")},
                             {QStringLiteral("joinedAt"), QStringLiteral("2024-01-01T00:00:00Z")}};
        return Answer::json(200, compactJson(QJsonArray{me}));
    }

    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    // Covers an empty body, malformed JSON and a JSON array alike.
    if (!body.isObject())
        return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                    R"("errors":{"body":["A JSON object is required."]}})");
    const QJsonObject fields = body.object();
    const QByteArray& kind = segments[2];
    // The route check lets a fourth segment through only if it is "export".
    if (segments.size() == 4) {
        const QString format = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("format"));
        if (format != u"csv")
            return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                        R"("errors":{"format":["The stand-in writes CSV only."]}})");
        return Answer::text(200, csv(kind, workspaceId, *email, fields), "text/csv; charset=utf-8");
    }
    if (kind == "detailed") return Answer::json(200, compactJson(detailed(workspaceId, *email, fields)));
    if (kind == "weekly") return Answer::json(200, compactJson(weekly(workspaceId, *email, fields)));
    // Only "summary" is left, as the route check admits three kinds.
    return Answer::json(200, compactJson(summary(workspaceId, *email, fields)));
}

} // namespace QuorvelStandin
