// The palette's rows while a mention is typed and on its pages: projects,
// tasks, clients and tags ranked by match and use and picked into chips; the
// project, tags and actions pages; the start-time page and its day labels;
// over a tracker restored from a stored snapshot.
#include "integration/Palette/QuickEntryRowsFixture.h"

#include "Kit/CommandKeyText.h"
#include "QuickEntry/PaletteUsage.h"
#include "Time/Durations.h"
#include "Workspace/EntryRules.h"

namespace QuickEntryRowsPagesTests {

namespace {

using namespace QuickEntryRowsTesting;

// Each test opens the palette over a restored tracker, sets the query or pushes a page, and reads
// the result back through sections(). The clock stands at 16:44:10 on Monday 7 January 2030, so a
// timer started at 16:00 has run 0:44:10; the expected start-time texts below rest on those two
// times.
class QuickEntryRowsPagesTest : public QuickEntryRowsFixture {
protected:
    // Writes the uses into the stored defaults rather than into the palette, so the tests call it
    // before open(). The id must be the full row id with its prefix, since "mention:project:p4"
    // and "pick:p4" are counted apart.
    void used(const QString& id, int times)
    {
        QuorvelKit::PaletteUsage usage = QuorvelKit::PaletteUsage::load(workspace, *defaults);
        for (int i = 0; i < times; ++i) usage.record(id, now);
        usage.save(workspace, *defaults);
    }
    // The missing stop is what makes this entry a running timer. Passed as the second argument of
    // open(), it becomes the tracker's running entry.
    TimeEntryResponse runningSince(Instant start, std::vector<QString> tagIds = {})
    {
        TimeEntryResponse e = entry(QStringLiteral("r"), start, std::nullopt, QStringLiteral("Sync"));
        e.tagIds = std::move(tagIds);
        return e;
    }
    // Instants count microseconds, so the seconds are scaled by a million before they are added;
    // one second becomes 1,000,000.
    static Instant plus(Instant instant, qint64 seconds) { return Instant::fromMicros(instant.micros + seconds * 1'000'000); }
};

// ---- Mentions ----

TEST_F(QuickEntryRowsPagesTest, AnAtAloneListsProjectsAndOpenTasksByUse)
{
    used(QStringLiteral("mention:project:p4"), 3);
    open();
    type(QStringLiteral("Review @"));
    const auto listed = sections();
    ASSERT_EQ(sectionIds(listed), (QStringList{"mention", "preview"}));
    EXPECT_EQ(listed[0].title, QStringLiteral("Project"));
    EXPECT_EQ(listed[1].title, QStringLiteral("Start"));
    // Three uses lift p4 over p1, and the rest keep catalog order. The task t1 stands right behind
    // its project and before p2 although its boost is -3, so with no letters typed the boost does
    // not push tasks below projects.
    EXPECT_EQ(ids(listed[0].rows),
              (QStringList{"mention:project:p4", "mention:project:p1", "mention:task:t1", "mention:project:p2"}))
        << "no clients, no archived project, no done task; the used project first";
    EXPECT_EQ(ids(listed[1].rows), QStringList{"sentence.entry"});

    const QuickRow& acme = listed[0].rows[1];
    EXPECT_EQ(acme.title, QStringLiteral("Acme"));
    EXPECT_EQ(acme.detail, QStringLiteral("Globex"));
    EXPECT_EQ(acme.color, QStringLiteral("#4A90D9"));
    EXPECT_EQ(acme.keywords, QStringList{"Globex"});
    EXPECT_EQ(acme.primary.label, QStringLiteral("Pick project"));
    // Picking a mention leaves the palette open because the sentence around it is still being
    // written.
    EXPECT_TRUE(acme.primary.keepOpen);
    const QuickRow& design = listed[0].rows[2];
    EXPECT_EQ(design.detail, QStringLiteral("Acme"));
    // In a mention a task carries both its project's name and the client's name as keywords. On
    // the project page the same task has just the project's name, which changes what a client's
    // name finds there.
    EXPECT_EQ(design.keywords, (QStringList{"Acme", "Globex"}));
    EXPECT_EQ(design.boost, -3);
    const QuickRow& orphan = listed[0].rows[0];
    EXPECT_FALSE(orphan.detail) << "its client is not in the catalog";
    // This is a list holding one empty string, not an empty list: a client that cannot be found
    // still takes its place among the keywords.
    EXPECT_EQ(orphan.keywords, QStringList{QString()});
}

TEST_F(QuickEntryRowsPagesTest, MentionRowsAreCappedAtEight)
{
    open();
    auto projects = catalogProjects();
    // Ten more projects pass the cap in both ways of listing: "@" alone would give the four
    // catalog rows plus ten, and "@extra" would give ten. The UTF-8 buffers behind constData()
    // live until the end of the full expression, so the pointers are good just for that call.
    for (int i = 0; i < 10; ++i)
        projects.push_back(project(QStringLiteral("x%1").arg(i).toUtf8().constData(),
                                   QStringLiteral("Extra %1").arg(i).toUtf8().constData(), std::nullopt, false, "#000000"));
    setProjects(projects);
    for (const char* typed : {"@", "@extra"}) {
        SCOPED_TRACE(typed);
        type(QString::fromUtf8(typed));
        const QuickSection* mention = section(QStringLiteral("mention"));
        ASSERT_TRUE(mention);
        EXPECT_EQ(mention->rows.size(), 8u);
    }
}

TEST_F(QuickEntryRowsPagesTest, MentionSectionsFollowWhatMatches)
{
    // The preview gets its title "Start" when a mention section stands above it, and has none
    // otherwise. A second section alone is not enough: "#newtag" lists preview and create, and the
    // preview still has no title.
    struct Case {
        const char* typed;
        QStringList sections;
        std::optional<QString> previewTitle;
        QStringList mentionIds;
    } cases[] = {
        {"@umbr", {"mention", "preview"}, QStringLiteral("Start"), {"mention:client:c3"}},
        {"@zzz", {"preview"}, std::nullopt, {}},
        {"@initech", {"preview"}, std::nullopt, {}},
        {"@legacy", {"preview"}, std::nullopt, {}},
        {"@old", {"preview"}, std::nullopt, {}},
        {"#Ux", {"mention", "preview"}, QStringLiteral("Start"), {"mention:tag:g1"}},
        {"#newtag", {"preview", "create"}, std::nullopt, {}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(QString::fromUtf8(c.typed));
        const auto listed = sections();
        EXPECT_EQ(sectionIds(listed), c.sections);
        const QuickSection* preview = sectionOf(listed, QStringLiteral("preview"));
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->title, c.previewTitle);
        const QuickSection* mention = sectionOf(listed, QStringLiteral("mention"));
        // A missing section counts as an empty list of ids, so the cases without matches go
        // through the same comparison.
        EXPECT_EQ(mention ? ids(mention->rows) : QStringList(), c.mentionIds);
        // The section title follows the typed sign and not the kind of row found: "@umbr" lists
        // one client and is still titled "Project".
        if (mention) { EXPECT_EQ(mention->title, c.typed[0] == '@' ? QStringLiteral("Project") : QStringLiteral("Tag")); }
    }
    // The comma operator finishes type() before section() is called, so the section belongs to the
    // new query and not to the last case of the loop.
    const QuickSection* client = (type(QStringLiteral("@umbr")), section(QStringLiteral("mention")));
    ASSERT_TRUE(client);
    const QuickRow& umbrella = client->rows.at(0);
    EXPECT_EQ(umbrella.detail, QStringLiteral("Client, for a report"));
    EXPECT_EQ(umbrella.symbol, QStringLiteral("building.2"));
    // A client's boost is lower than a task's -3, which puts it last among equally good matches,
    // as the ranking test below shows with three items of one name.
    EXPECT_EQ(umbrella.boost, -5);
    EXPECT_EQ(umbrella.primary.label, QStringLiteral("Pick client"));
}

TEST_F(QuickEntryRowsPagesTest, CreatingATagIsOfferedOnlyForANewNameAndToThoseAllowed)
{
    // tagRow says whether the row for g1 is listed, and create whether a new tag is offered. A tag
    // that is already a chip leaves the list, yet its name still counts as taken: "#UX" with g1 as
    // a chip gives neither row.
    struct Case {
        const char* name;
        bool onlyAdmins;
        const char* typed;
        bool chipped;
        bool tagRow;
        bool create;
    } cases[] = {
        {"an existing tag in other letters", false, "#Ux", false, true, false},
        {"that tag already a chip", false, "#UX", true, false, false},
        {"a new name", false, "#newtag", false, false, true},
        {"a new name, not allowed", true, "#newtag", false, false, false},
        {"the sign alone", false, "#", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = openSettings();
        settings.onlyAdminsCreateTags = c.onlyAdmins;
        // Every case opens the palette again, so that its own settings apply and no chip is left
        // from the case before.
        open({}, std::nullopt, settings);
        if (c.chipped) quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
        // The sign and name are added to the present query instead of replacing it, which keeps
        // what the chip put there.
        type(quick->query() + QString::fromUtf8(c.typed));
        const auto listed = sections();
        const QuickSection* mention = sectionOf(listed, QStringLiteral("mention"));
        // The test for null comes first, so a missing section and a section without the row both
        // count as "not listed".
        EXPECT_EQ(mention && ids(mention->rows).contains(QStringLiteral("mention:tag:g1")), c.tagRow);
        const QuickSection* create = sectionOf(listed, QStringLiteral("create"));
        EXPECT_EQ(create != nullptr, c.create);
        if (create) {
            ASSERT_EQ(create->rows.size(), 1u);
            EXPECT_EQ(create->rows[0].id, QStringLiteral("mention:create-tag"));
            // The title can be a fixed text because just one case expects the create section, the
            // one that types "#newtag" with tag creation open to everyone.
            EXPECT_EQ(create->rows[0].title, QStringLiteral("Create tag “newtag”"));
            EXPECT_EQ(create->rows[0].symbol, QStringLiteral("plus"));
            EXPECT_EQ(create->rows[0].primary.label, QStringLiteral("Create and add"));
        }
    }
}

TEST_F(QuickEntryRowsPagesTest, EqualMatchesRankProjectThenTaskThenClient)
{
    open();
    auto projects = catalogProjects();
    // Atlas the project is put at the end of the catalog, behind p2, which holds the task of the
    // same name. Catalog order would therefore list the task first; p5 coming out on top shows
    // that the kind of row decides between equal names.
    projects.push_back(project("p5", "Atlas", std::nullopt, false, "#111111"));
    projects[1].tasks = {QuickEntryRowsTesting::task("t9", "p2", "Atlas")};
    setProjects(projects);
    auto clients = catalogClients();
    clients.push_back({QStringLiteral("c5"), QStringLiteral("Atlas")});
    setClients(clients);
    type(QStringLiteral("@atlas"));
    const QuickSection* mention = section(QStringLiteral("mention"));
    ASSERT_TRUE(mention);
    EXPECT_EQ(ids(mention->rows), (QStringList{"mention:project:p5", "mention:task:t9", "mention:client:c5"}));
}

TEST_F(QuickEntryRowsPagesTest, PickingAMentionMakesAChipAndCountsTheUse)
{
    open();
    type(QStringLiteral("Review @acm"));
    const auto acme = rowWithId(QStringLiteral("mention:project:p1"));
    ASSERT_TRUE(acme);
    act(*acme);
    EXPECT_EQ(quick->chips(), (QList<EntrySentence::Chip>{EntrySentence::ProjectChip{QStringLiteral("p1"), std::nullopt}}));
    // The typed word "@acm" is taken out when it turns into a chip. The comparison trims because a
    // space may be left where the word stood.
    EXPECT_EQ(quick->text().trimmed(), QStringLiteral("Review"));
    EXPECT_EQ(closes, 0);
    // Picking records the use under the row's own id, the same key that used() writes, so a picked
    // project ranks higher in a later mention.
    EXPECT_GT(quick->usage().weight(QStringLiteral("mention:project:p1"), now), 0);

    // The new mention is added to the query that already holds the first pick. Choosing the client
    // then drops the project chip, so the list has one chip and not two.
    type(quick->query() + QStringLiteral(" @umbr"));
    const auto umbrella = rowWithId(QStringLiteral("mention:client:c3"));
    ASSERT_TRUE(umbrella);
    act(*umbrella);
    EXPECT_EQ(quick->chips(), (QList<EntrySentence::Chip>{EntrySentence::ClientChip{QStringLiteral("c3")}}))
        << "one project or client at a time";
}

// ---- Project page ----

TEST_F(QuickEntryRowsPagesTest, TheProjectPageListsActiveProjectsAndOpenTasksInCatalogOrder)
{
    // Five uses would be enough to lift p4 if this page ranked by use, as mentions do; the
    // expected order keeps it last.
    used(QStringLiteral("pick:p4"), 5);
    open();
    QStringList picked;
    // The callback writes project and task as "p1/t1", with "-" for a missing part. It holds a
    // reference to picked, so it must not run after the test body has ended.
    quick->push(QuickEntry::ProjectPage{QStringLiteral("Project"), [&](std::optional<QString> p, std::optional<QString> t) {
                                            picked.append(p.value_or(QStringLiteral("-")) + u'/' + t.value_or(QStringLiteral("-")));
                                        }});
    const auto listed = sections();
    ASSERT_EQ(sectionIds(listed), QStringList{"projects"});
    EXPECT_EQ(listed[0].title, std::nullopt);
    EXPECT_EQ(ids(listed[0].rows), (QStringList{"pick:p1", "pick-task:t1", "pick:p2", "pick:p4"}))
        << "use does not reorder the page";
    const QuickRow& acme = listed[0].rows[0];
    EXPECT_EQ(acme.detail, QStringLiteral("Globex"));
    EXPECT_EQ(acme.primary.label, QStringLiteral("Choose"));
    EXPECT_TRUE(acme.primary.keepOpen);
    const QuickRow& design = listed[0].rows[1];
    EXPECT_EQ(design.detail, QStringLiteral("Acme"));
    EXPECT_EQ(design.keywords, QStringList{"Acme"});
    EXPECT_EQ(design.boost, -3);

    // Choosing a project passes no task, while choosing a task passes its project as well; the
    // caller needs no lookup to find where a task belongs.
    act(acme);
    act(design);
    EXPECT_EQ(picked, (QStringList{"p1/-", "p1/t1"}));

    type(QStringLiteral("globex"));
    // Acme matches through its client's name. Its task t1 does not, since on this page the task
    // has "Acme" as its one keyword.
    EXPECT_EQ(ids(sections()[0].rows), QStringList{"pick:p1"}) << "the client's name finds the project, not its tasks";

    // The page stops at 40 rows. The catalog gives 4 (p1, t1, p2, p4), and each added project
    // gives 2, itself and its task, so 36 places hold 18 projects, m0 to m17. The last row is thus
    // the task mt17.
    auto many = catalogProjects();
    for (int i = 0; i < 30; ++i) {
        auto p = project(QStringLiteral("m%1").arg(i).toUtf8().constData(),
                         QStringLiteral("More %1").arg(i).toUtf8().constData(), std::nullopt, false, "#222222");
        p.tasks = {QuickEntryRowsTesting::task(QStringLiteral("mt%1").arg(i).toUtf8().constData(), p.id.toUtf8().constData(), "Work")};
        many.push_back(p);
    }
    setProjects(many);
    // Clears "globex", which would otherwise still filter the longer catalog.
    type(QString());
    const auto rows40 = sections()[0].rows;
    ASSERT_EQ(rows40.size(), 40u);
    EXPECT_EQ(rows40.front().id, QStringLiteral("pick:p1"));
    EXPECT_EQ(rows40.back().id, QStringLiteral("pick-task:mt17"));
}

// ---- Tags page ----

TEST_F(QuickEntryRowsPagesTest, TheTagsPageIsEmptyWithoutATimer)
{
    open();
    quick->push(QuickEntry::TagsPage{});
    // With no running entry there is nothing to tag, so the page has no section at all, not even
    // an empty one.
    EXPECT_TRUE(sections().empty());
}

TEST_F(QuickEntryRowsPagesTest, TheTagsPageListsCheckedTagsFirstAndOffersANewOneLast)
{
    open({}, runningSince(at(2030, 1, 7, 16, 0), {QStringLiteral("g1")}));
    quick->push(QuickEntry::TagsPage{});
    auto listed = sections();
    ASSERT_EQ(sectionIds(listed), QStringList{"tags"});
    // The checked tag leads, and the others follow by name: Accessibility (g3) stands before
    // backend (g2), against the order of their ids.
    EXPECT_EQ(titles(listed[0].rows), (QStringList{"ux", "Accessibility", "backend"}));
    EXPECT_TRUE(listed[0].rows[0].checked);
    EXPECT_EQ(listed[0].rows[0].primary.label, QStringLiteral("Remove"));
    EXPECT_EQ(listed[0].rows[1].primary.label, QStringLiteral("Add"));
    EXPECT_EQ(listed[0].rows[1].symbol, QStringLiteral("tag"));
    EXPECT_TRUE(listed[0].rows[1].primary.keepOpen);

    type(QStringLiteral("ac"));
    listed = sections();
    // "ac" begins "Accessibility" and stands inside "backend", so both match, with the one that
    // begins with it first. No tag is called exactly "ac", so the create row is added, behind the
    // matches.
    EXPECT_EQ(ids(listed[0].rows), (QStringList{"tag:g3", "tag:g2", "tag:create"}));
    EXPECT_EQ(listed[0].rows.back().title, QStringLiteral("Create tag “ac”"));

    // Spaces at the ends and the case of letters are ignored when the name is compared, so "
    // BACKEND " is the existing tag g2 and no second one is offered.
    type(QStringLiteral(" BACKEND "));
    EXPECT_EQ(ids(sections()[0].rows), QStringList{"tag:g2"}) << "the name exists in other letters";

    auto settings = openSettings();
    settings.onlyAdminsCreateTags = true;
    open({}, runningSince(at(2030, 1, 7, 16, 0)), settings);
    quick->push(QuickEntry::TagsPage{});
    type(QStringLiteral("ac"));
    EXPECT_FALSE(ids(sections()[0].rows).contains(QStringLiteral("tag:create")));
}

// ---- Actions page ----

TEST_F(QuickEntryRowsPagesTest, TheActionsPageShowsHowEachActionIsReached)
{
    open();
    // The actions just return a finished result, as this test looks at how they are listed and
    // never runs one.
    const auto action = [](const char* label) {
        return QuickAction{QString::fromUtf8(label), true, [] { return QuickEntryRows::finished(); }};
    };
    QuickRow withSecondary;
    withSecondary.primary = action("Open");
    withSecondary.secondary = action("Edit");
    withSecondary.more = {action("Delete")};
    QuickRow without;
    without.primary = action("Open");
    without.more = {action("Rename"), action("Delete")};

    const auto first = rows().actionsPage(withSecondary);
    EXPECT_EQ(ids(first), (QStringList{"action:0", "action:1", "action:2"}));
    EXPECT_EQ(titles(first), (QStringList{"Open", "Edit", "Delete"}));
    EXPECT_EQ(first[0].meta, QStringLiteral("↩"));
    // The Command key text belongs to the row's secondary action and not to the second place in
    // the list: the row below has no secondary, and its second action, "Rename", shows no key.
    EXPECT_EQ(first[1].meta, Quorvel::commandKeyText(QStringLiteral("↩")));
    EXPECT_FALSE(first[2].meta);

    const auto second = rows().actionsPage(without);
    EXPECT_EQ(second[0].meta, QStringLiteral("↩"));
    EXPECT_FALSE(second[1].meta);
    EXPECT_FALSE(second[2].meta);

    quick->push(QuickEntry::ActionsPage{without});
    type(QStringLiteral("del"));
    const auto listed = sections();
    ASSERT_EQ(sectionIds(listed), QStringList{"actions"});
    EXPECT_EQ(listed[0].title, std::nullopt);
    // The number in the id is the action's place in the full list. "Delete" is still action:2 when
    // the filter has left it as the single row.
    EXPECT_EQ(ids(listed[0].rows), QStringList{"action:2"});
}

// ---- Start time ----

TEST_F(QuickEntryRowsPagesTest, PresetsGoBackFromTheWholeMinute)
{
    open({}, runningSince(at(2030, 1, 7, 16, 0)));
    quick->push(QuickEntry::StartTimePage{});
    const auto listed = sections();
    ASSERT_EQ(sectionIds(listed), QStringList{"start"});
    EXPECT_EQ(listed[0].title, QStringLiteral("Started at 16:00. Type another time, or pick one."));
    EXPECT_EQ(ids(listed[0].rows), (QStringList{"start:5", "start:15", "start:30", "start:60"}));
    EXPECT_EQ(titles(listed[0].rows), (QStringList{"5 minutes ago", "15 minutes ago", "30 minutes ago", "An hour ago"}));
    QStringList details;
    for (const QuickRow& row : listed[0].rows) details.append(row.detail.value_or(QString()));
    // Presets count from the minute with its seconds dropped, while the new length runs up to the
    // present second. For five minutes: 16:44:00 less 5 is 16:39:00, and from there to 16:44:10 is
    // 0:05:10.
    EXPECT_EQ(details, (QStringList{"0:44:10 → 0:05:10", "0:44:10 → 0:15:10", "0:44:10 → 0:30:10",
                                    "0:44:10 → 1:00:10"}))
        << "16:39, 16:29, 16:14 and 15:44 from 16:44:00";
    const QuickRow& five = listed[0].rows[0];
    EXPECT_EQ(five.symbol, QStringLiteral("clock"));
    EXPECT_EQ(five.tone, QuickRow::Tone::normal);
    EXPECT_EQ(five.primary.label, QStringLiteral("Change start"));
    EXPECT_FALSE(five.primary.keepOpen);

}

TEST_F(QuickEntryRowsPagesTest, ATypedStartIsReadAsADurationOrAClock)
{
    // "-15" counts back from 16:44:00 to 16:29. A clock time is taken today if it has passed, and
    // otherwise the day before: 17:30 is later than 16:44, so it means the 6th. Text that is
    // neither gives no row.
    struct Case {
        const char* typed;
        std::optional<Instant> start;
        QString title;
    } cases[] = {
        {"-15", at(2030, 1, 7, 16, 29), QStringLiteral("Started at 16:29")},
        {" 9:40 ", at(2030, 1, 7, 9, 40), QStringLiteral("Started at 09:40")},
        {"17:30", at(2030, 1, 6, 17, 30), QStringLiteral("Started at 17:30 yesterday")},
        {"later", std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open({}, runningSince(at(2030, 1, 7, 16, 0)));
        quick->push(QuickEntry::StartTimePage{});
        type(QString::fromUtf8(c.typed));
        const auto listed = sections();
        if (!c.start) {
            EXPECT_TRUE(listed.empty());
            continue;
        }
        ASSERT_EQ(sectionIds(listed), QStringList{"start"});
        EXPECT_EQ(listed[0].title, std::nullopt);
        ASSERT_EQ(ids(listed[0].rows), QStringList{"start:typed"});
        EXPECT_EQ(listed[0].rows[0].title, c.title);
        // The new length is worked out from the case's start: 0:15:10 for "-15", 7:04:10 for 9:40
        // and 23:14:10 for 17:30 the day before.
        EXPECT_EQ(listed[0].rows[0].detail,
                  QStringLiteral("0:44:10 → ") + QuorvelKit::Durations::clock(double(now.micros - c.start->micros) / 1e6));
    }
}

TEST_F(QuickEntryRowsPagesTest, AStartAfterNowOrInTheLockedPeriodIsRefused)
{
    open({}, runningSince(at(2030, 1, 7, 16, 0)));
    const TimeEntryResponse running = *tracker->running();
    // startRow() is called directly because a typed clock time later than now is read as
    // yesterday. The limit itself is allowed: a start equal to now gives a length of zero, and one
    // second more is refused.
    const QuickRow atNow = rows().startRow(running, now, QStringLiteral("start:typed"), QStringLiteral("t"));
    EXPECT_EQ(atNow.tone, QuickRow::Tone::normal);
    EXPECT_EQ(atNow.detail, QStringLiteral("0:44:10 → 0:00:00"));
    const QuickRow later = rows().startRow(running, plus(now, 1), QStringLiteral("start:typed"), QStringLiteral("t"));
    EXPECT_EQ(later.tone, QuickRow::Tone::blocked);
    EXPECT_EQ(later.detail, QStringLiteral("That is after now."));
    EXPECT_EQ(later.primary.label, QStringLiteral("Can’t change"));
    // A refused row keeps the palette open, so that the user can read the reason and choose
    // another time.
    EXPECT_TRUE(later.primary.keepOpen);

    auto settings = openSettings();
    // The lock date is the day after the present one, so the four presets, all on the 7th, fall in
    // the locked period.
    settings.lockedBefore = QStringLiteral("2030-01-08");
    open({}, runningSince(at(2030, 1, 7, 16, 0)), settings);
    quick->push(QuickEntry::StartTimePage{});
    const auto listed = sections();
    ASSERT_EQ(listed.size(), 1u);
    const QString message = tracker->rules()->lockMessage(tracker->time());
    // Checked first, because an empty message would let the comparisons below pass on rows that
    // give no reason.
    ASSERT_FALSE(message.isEmpty());
    for (const QuickRow& row : listed[0].rows) {
        EXPECT_EQ(row.tone, QuickRow::Tone::blocked) << row.id.toStdString();
        EXPECT_EQ(row.detail, message);
        EXPECT_EQ(row.primary.label, QStringLiteral("Can’t change"));
    }
    // Choosing a blocked row changes nothing: the start stays at 16:00, nothing is announced, and
    // no error is set, since the row already states the reason.
    act(listed[0].rows[0]);
    EXPECT_EQ(tracker->running()->start, at(2030, 1, 7, 16, 0));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(announced().isEmpty());
    EXPECT_EQ(quick->error(), std::nullopt);
}

TEST_F(QuickEntryRowsPagesTest, DayLabelsNameOtherDaysInLowerCase)
{
    open();
    const UserTime& time = tracker->time();
    // The calendar day decides, not the distance from now: the first and the last minute of the
    // 7th both give no label, though 23:59 is still to come.
    EXPECT_EQ(rows().dayLabel(at(2030, 1, 7, 0, 0)), QString());
    EXPECT_EQ(rows().dayLabel(at(2030, 1, 7, 23, 59)), QString());
    // The label carries its own leading space, so it can be put straight behind a clock time, as
    // in "Started at 17:30 yesterday", and adds nothing for today.
    EXPECT_EQ(rows().dayLabel(at(2030, 1, 6, 23, 59)), QStringLiteral(" yesterday"));
    const Instant earlier = at(2030, 1, 3, 12, 0);
    // Days further back take their title from the user's time settings, put in lower case. The
    // fixed text on the next line keeps this check from passing merely because both sides changed
    // together.
    EXPECT_EQ(rows().dayLabel(earlier), u' ' + time.dayTitle(time.dayKey(earlier), now).toLower());
    EXPECT_EQ(rows().dayLabel(earlier), QStringLiteral(" thu, 3 jan"));
}

TEST_F(QuickEntryRowsPagesTest, TheStartTimePageIsEmptyWithoutATimer)
{
    open();
    quick->push(QuickEntry::StartTimePage{});
    EXPECT_TRUE(sections().empty());
}

} // namespace

} // namespace QuickEntryRowsPagesTests
