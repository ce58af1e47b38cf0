/*
 * Checks the workspace rules for time entries: which required details are missing, which parts of
 * a split break a rule, which days are locked, and which server refusals are about missing
 * details. Builders turn a few arguments into settings, projects, parts and entry details, which
 * are then passed to the rules along with the project, or a lookup for it. The results are
 * compared as ordered field lists, as messages per part index, or as plain yes or no answers. The
 * rules hold no catalog of their own, so what they know of a project's tasks comes from the
 * caller.
 */
#include "Connection/APIError.h"
#include "Workspace/EntryRules.h"

#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TaskResponse;
using QuorvelAPI::WorkspaceSettingsResponse;
using QuorvelKit::APIError;
using QuorvelKit::DayKey;
using QuorvelKit::DetailField;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRules;
using QuorvelKit::MissingField;
using QuorvelKit::SplitPart;

namespace {

// Spelled out here instead of being read from the rules, so a changed wording there fails a test.
const QString descriptionMessage = QStringLiteral("A description is required in this workspace.");
const QString projectMessage = QStringLiteral("A project is required in this workspace.");
const QString taskMessage = QStringLiteral("A task is required on this project.");
const QString tagMessage = QStringLiteral("At least one tag is required in this workspace.");

// The four flags are plain bools in the order description, project, task, tag, so swapped
// arguments still compile. The lock date stays at its default.
EntryRules requiring(bool description, bool project, bool task, bool tag)
{
    WorkspaceSettingsResponse settings;
    settings.requireDescription = description;
    settings.requireProject = project;
    settings.requireTask = task;
    settings.requireTag = tag;
    return EntryRules{.settings = settings, .isAdmin = false};
}

const EntryRules requiringAll = requiring(true, true, true, true);

// Tasks are numbered from t1 in the order of the flags: {true, false} gives a done t1 and an open
// t2. Every project built here has the id p1, so a test that needs two must change one.
ProjectResponse projectWithTasks(std::initializer_list<bool> done)
{
    ProjectResponse project;
    project.id = QStringLiteral("p1");
    project.name = QStringLiteral("Website");
    int n = 0;
    for (bool isDone : done) {
        TaskResponse task;
        task.id = QStringLiteral("t%1").arg(++n);
        task.isDone = isDone;
        project.tasks.push_back(task);
    }
    return project;
}

// An absent description and an empty one differ: std::nullopt means the part has no description of
// its own, while QString() means it has one that is blank. The rules treat the two cases
// differently.
SplitPart partFor(std::optional<QString> project, std::optional<QString> task = std::nullopt,
                  std::optional<QString> description = std::nullopt)
{
    return SplitPart{.projectId = std::move(project), .taskId = std::move(task), .isBillable = false, .percent = 50,
                     .description = std::move(description)};
}

// No shares means the entry isn't split.
EntryDetails detailsWith(QString description, std::optional<QString> project, std::optional<QString> task,
                         std::vector<QString> tags, std::vector<SplitPart> shares = {})
{
    return EntryDetails{.description = std::move(description), .projectId = std::move(project),
                        .taskId = std::move(task), .tagIds = std::move(tags), .isBillable = std::nullopt,
                        .shares = std::move(shares)};
}

std::vector<DetailField> fieldsOf(const std::vector<MissingField>& missing)
{
    std::vector<DetailField> fields;
    for (const auto& m : missing) fields.push_back(m.field);
    return fields;
}

} // namespace

TEST(DetailFieldNames, RawValuesAreTheServersFieldNames)
{
    // The order matters as well as the names: missing details are reported in this same order.
    EXPECT_EQ(QuorvelAPI::allCases<DetailField>(), (std::vector{DetailField::description, DetailField::projectId,
                                                                DetailField::taskId, DetailField::tagIds}));
    EXPECT_EQ(QuorvelAPI::enumText(DetailField::tagIds), QStringLiteral("tagIds"));
    EXPECT_EQ(QuorvelAPI::enumValue<DetailField>(u"projectId"), DetailField::projectId);
    EXPECT_FALSE(QuorvelAPI::enumValue<DetailField>(u"tags"));
}

TEST(EntryRulesMissingFields, Table)
{
    // One open task among done ones is enough for the task rule to apply.
    const ProjectResponse openTasks = projectWithTasks({true, false});
    const ProjectResponse doneTasks = projectWithTasks({true, true});
    const ProjectResponse noTasks = projectWithTasks({});
    // Holds a no-break space and a line separator besides the ASCII blanks, so a check for ASCII
    // whitespace alone would take this text for a description.
    const QString blank = QStringLiteral(" \t\n\u00a0\u2028\r ");
    const std::vector<QString> tag{QStringLiteral("tag")};
    const auto p1 = std::optional<QString>(QStringLiteral("p1"));
    const std::vector twoShares{partFor(QStringLiteral("a")), partFor(QStringLiteral("b"))};
    // The second share's description is present but empty, and that already counts as described
    // when the whole entry is tested.
    const std::vector oneDescribed{partFor(QStringLiteral("a")), partFor(QStringLiteral("b"), std::nullopt, QString())};
    using F = DetailField;

    // An entry counts as split from two shares on. Project and task are then left to the parts,
    // and the entry's description is tested only if no share has its own; tags are tested either
    // way. With a single share the entry is judged as if unsplit. The project pointer is separate
    // from the id in the details: p1 with a null pointer is a project the catalog doesn't know,
    // and no task is demanded for it.
    const struct {
        const char* name;
        EntryRules rules;
        EntryDetails details;
        const ProjectResponse* project;
        std::vector<DetailField> expected;
    } cases[] = {
        // description
        {"blank of every kind is missing", requiringAll, detailsWith(blank, p1, QStringLiteral("t2"), tag),
         &openTasks, {F::description}},
        {"one visible character is enough", requiringAll, detailsWith(QStringLiteral(" x "), p1, {}, tag),
         &doneTasks, {}},
        {"not required", requiring(false, true, true, true), detailsWith(blank, p1, {}, tag), &noTasks, {}},
        {"two shares without own descriptions test it", requiringAll, detailsWith(blank, {}, {}, tag, twoShares),
         nullptr, {F::description}},
        {"two shares, one described, do not", requiringAll, detailsWith(blank, {}, {}, tag, oneDescribed),
         nullptr, {}},
        {"one described share does not count", requiringAll,
         detailsWith(blank, p1, {}, tag, {partFor(p1, {}, QStringLiteral("own"))}), &doneTasks, {F::description}},
        // project and task
        {"everything missing, in order", requiringAll, detailsWith(blank, {}, {}, {}), nullptr,
         {F::description, F::projectId, F::tagIds}},
        {"open task required", requiringAll, detailsWith(QStringLiteral("d"), p1, {}, tag), &openTasks, {F::taskId}},
        {"all tasks done", requiringAll, detailsWith(QStringLiteral("d"), p1, {}, tag), &doneTasks, {}},
        {"no tasks", requiringAll, detailsWith(QStringLiteral("d"), p1, {}, tag), &noTasks, {}},
        {"project unknown to the catalog", requiringAll, detailsWith(QStringLiteral("d"), p1, {}, tag), nullptr, {}},
        {"task not required by the workspace", requiring(true, true, false, true),
         detailsWith(QStringLiteral("d"), p1, {}, tag), &openTasks, {}},
        {"two shares skip project and task", requiringAll, detailsWith(QStringLiteral("d"), {}, {}, tag, twoShares),
         nullptr, {}},
        {"all but description", requiringAll, detailsWith(blank, p1, {}, {}), &openTasks,
         {F::description, F::taskId, F::tagIds}},
        // tags, split or not
        {"tags on a split entry", requiringAll, detailsWith(QStringLiteral("d"), {}, {}, {}, twoShares), nullptr,
         {F::tagIds}},
        {"nothing required", requiring(false, false, false, false), detailsWith(blank, {}, {}, {}), nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto missing = c.rules.missingFields(c.details, c.project);
        EXPECT_EQ(fieldsOf(missing), c.expected);
    }

    const auto all = requiringAll.missingFields(detailsWith(blank, p1, {}, {}), &openTasks);
    EXPECT_EQ(all, (std::vector<MissingField>{{F::description, descriptionMessage},
                                              {F::taskId, taskMessage},
                                              {F::tagIds, tagMessage}}));
    // Without a project only the project is reported, although a task is required too: the task
    // rule depends on the chosen project's tasks.
    EXPECT_EQ(requiringAll.missingFields(detailsWith(QStringLiteral("d"), {}, {}, tag), nullptr),
              (std::vector<MissingField>{{F::projectId, projectMessage}}));
    EXPECT_EQ(EntryRules::descriptionRequiredMessage, descriptionMessage);
}

TEST(EntryRulesFieldErrors, FirstBrokenRuleGivesThePartsOnlyMessage)
{
    const ProjectResponse openTasks = projectWithTasks({false});
    // The builder names every project p1, so the id is changed for the lookup to tell the two
    // apart.
    const ProjectResponse doneTasks = [] {
        auto p = projectWithTasks({true});
        p.id = QStringLiteral("p2");
        return p;
    }();
    // The return type has to be written out, since the pointers and nullptr would otherwise deduce
    // different types. The pointers refer to locals of this test, which outlive each call made
    // here.
    const EntryRules::ProjectLookup lookup = [&](const QString& id) -> const ProjectResponse* {
        if (id == openTasks.id) return &openTasks;
        if (id == doneTasks.id) return &doneTasks;
        return nullptr;
    };
    const std::vector<SplitPart> parts{
        partFor(std::nullopt),                                                            // 0: no project
        partFor(std::nullopt, std::nullopt, QStringLiteral(" ")),                         // 1: no project, blank
        partFor(QStringLiteral("p1")),                                                    // 2: open tasks, no task
        partFor(QStringLiteral("p1"), QStringLiteral("t1"), QStringLiteral("\n")),        // 3: blank own description
        partFor(QStringLiteral("p1"), QStringLiteral("t1")),                              // 4: fine
        partFor(QStringLiteral("p2"), std::nullopt, QString()),                           // 5: done tasks, empty own
        partFor(QStringLiteral("unknown")),                                               // 6: unknown project
        partFor(QStringLiteral("p1"), QStringLiteral("t1"), QStringLiteral("Own")),       // 7: fine
    };
    // The map is keyed by part index, and a part without an error has no key. Project comes before
    // task and task before description, so part 1, which breaks two rules, reports the project.
    // Part 5 passes the task rule because its project's tasks are done, and then fails on its
    // empty description. Part 6 passes since nothing is known of its project.
    EXPECT_EQ(requiringAll.fieldErrors(parts, lookup), (std::map<std::size_t, QString>{{0, projectMessage},
                                                                                       {1, projectMessage},
                                                                                       {2, taskMessage},
                                                                                       {3, descriptionMessage},
                                                                                       {5, descriptionMessage}}));
    // With only descriptions required, part 1 now reports its blank text, while parts 0 and 2 drop
    // out. A part without its own description is no error here, even when descriptions are
    // required.
    EXPECT_EQ(requiring(true, false, false, false).fieldErrors(parts, lookup),
              (std::map<std::size_t, QString>{{1, descriptionMessage}, {3, descriptionMessage},
                                              {5, descriptionMessage}}));
    EXPECT_TRUE(requiring(false, false, false, false).fieldErrors(parts, lookup).empty());
    // A null lookup acts like one that knows no project. With the lookup above, this same part
    // would be told that a task is missing.
    EXPECT_EQ(requiringAll.fieldErrors({partFor(QStringLiteral("p1"))}, nullptr).size(), 0u);
}

TEST(EntryRulesLock, DaysBeforeTheFirstOpenDayAreLockedForMembers)
{
    WorkspaceSettingsResponse settings;
    // The date is the first open day, not the last locked one: 28 February is locked, 1 March is
    // not.
    settings.lockedBefore = QStringLiteral("2025-03-01");
    const EntryRules member{.settings = settings, .isAdmin = false};
    const EntryRules admin{.settings = settings, .isAdmin = true};
    const auto time = QuorvelTest::userTime("Pacific/Auckland");
    const QString message = QStringLiteral("Time before 1 March 2025 is locked. Ask an admin to change it.");

    EXPECT_EQ(member.lockedBeforeDay(), (DayKey{2025, 3, 1}));
    EXPECT_TRUE(member.isLocked(DayKey{2025, 2, 28}));
    // Both the month and the day are higher than in the lock date, so this fails if the parts are
    // compared without putting the year first.
    EXPECT_TRUE(member.isLocked(DayKey{2024, 12, 31}));
    EXPECT_FALSE(member.isLocked(DayKey{2025, 3, 1}));
    EXPECT_FALSE(member.isLocked(DayKey{2025, 3, 2}));
    EXPECT_EQ(member.lockMessage(time), message);

    EXPECT_FALSE(admin.lockedBeforeDay());
    EXPECT_FALSE(admin.isLocked(DayKey{2025, 2, 28}));
    // Admins are not locked out, yet the message still follows from the setting. The date is a
    // calendar day that no time zone may shift: midnight UTC on 1 March would read as 28 February
    // in Los Angeles.
    EXPECT_EQ(admin.lockMessage(QuorvelTest::userTime("America/Los_Angeles")), message);
}

TEST(EntryRulesLock, OnlyTheExactDayFormLocks)
{
    // Near misses of the year-month-day form: a missing leading zero, a time after the date, a
    // space before it, and digits that are not ASCII. A lenient parser could accept some of them.
    for (const char* text : {"2025-3-01", "2025-03-01T00:00", " 2025-03-01", "2025-03-1", "", "٢٠٢٥-٠٣-٠١"}) {
        SCOPED_TRACE(text);
        WorkspaceSettingsResponse settings;
        settings.lockedBefore = QString::fromUtf8(text);
        const EntryRules rules{.settings = settings, .isAdmin = false};
        // A value that can't be read locks nothing, not even a day in 1999, and produces no
        // message.
        EXPECT_FALSE(rules.lockedBeforeDay());
        EXPECT_FALSE(rules.isLocked(DayKey{1999, 1, 1}));
        EXPECT_EQ(rules.lockMessage(QuorvelTest::userTime()), QString());
    }
    // Settings without a lock date give the same answers as an unreadable one.
    const EntryRules none{.settings = {}, .isAdmin = false};
    EXPECT_FALSE(none.isLocked(DayKey{1999, 1, 1}));
    EXPECT_EQ(none.lockMessage(QuorvelTest::userTime()), QString());
}

TEST(EntryRulesRefusal, MissingDetailsNeedA400AndADetailFieldName)
{
    // Both conditions must hold. The same projectId that counts with a 400 doesn't with a 422 or
    // 412, and a 400 about "name" doesn't count because that isn't a detail field.
    const struct {
        const char* name;
        qint64 status;
        const char* field;
        bool expected;
    } cases[] = {
        {"400 projectId", 400, "projectId", true},
        {"400 description", 400, "description", true},
        {"400 taskId", 400, "taskId", true},
        {"400 tagIds", 400, "tagIds", true},
        {"422 projectId", 422, "projectId", false},
        {"412 projectId", 412, "projectId", false},
        {"400 name", 400, "name", false},
        {"400 no fields", 400, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        APIError::FieldErrors fields;
        // A null name leaves the map empty, so the error carries a status and no field.
        if (c.field) fields[QString::fromLatin1(c.field)] = {QStringLiteral("Required.")};
        EXPECT_EQ(QuorvelKit::isMissingDetails(APIError(c.status, std::nullopt, std::nullopt, fields)), c.expected);
    }
}
