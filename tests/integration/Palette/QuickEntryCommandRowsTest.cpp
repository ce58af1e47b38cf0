// The palette's typed commands: moving the running timer's start, setting
// it, splitting the running entry with the sentence's project and opening the
// web report of a client or project.
#include "integration/Palette/SentenceRowsHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

using namespace QuickEntryTesting;

namespace {

// The running timer began at 13:10 and reads 0:50:00, so the times expected in these tests count
// with 14:00 as now. Rows are looked at through commands(text), which takes the typed text, and a
// row's action is carried out with runAction.
class QuickEntryCommandRowsTest : public SentenceRowsHarness {
protected:
    void SetUp() override
    {
        SentenceRowsHarness::SetUp();
        running = runFrom(13, 10);
    }

    // Demands exactly one row. On none or several the failure lists the row ids and the result is
    // empty, so callers assert it before use. ADD_FAILURE is used because the ASSERT macros do not
    // work in a function that returns a value.
    std::optional<QuickRow> only(const QString& text)
    {
        const std::vector<QuickRow> rows = commands(text);
        if (rows.size() != 1) {
            ADD_FAILURE() << text.toStdString() << " gave " << ids(rows).join(u',').toStdString();
            return std::nullopt;
        }
        return rows.front();
    }

    void chipProject(const QString& project, std::optional<QString> task = std::nullopt)
    {
        quick->addChip(EntrySentence::ProjectChip{project, std::move(task)});
    }

    // A copy for the tests to edit; a change to it takes effect once it is passed to run.
    TimeEntryResponse running;
};

TEST_F(QuickEntryCommandRowsTest, AShiftMovesTheStartBySignAndAmount)
{
    struct Case {
        QString text;
        QString title;
        QString detail;
    };
    // A plus moves the start back, so +20 turns 13:10 into 12:50 and 0:50:00 into 1:10:00. A whole
    // number means minutes, a decimal hours (+1.5 is 90 minutes) and a colon hours and minutes, so
    // 59:59 on top of 0:50 gives 60:49:00. The title drops seconds and changes to hours from 60
    // minutes on, while the detail keeps them, as +30s shows. U+2212 is the typographic minus
    // sign.
    const Case cases[] = {
        {QStringLiteral("+20"), QStringLiteral("Started 20 min earlier"), QStringLiteral("0:50:00 → 1:10:00")},
        {QStringLiteral("-20"), QStringLiteral("Started 20 min later"), QStringLiteral("0:50:00 → 0:30:00")},
        {QStringLiteral("\u221220"), QStringLiteral("Started 20 min later"), QStringLiteral("0:50:00 → 0:30:00")},
        {QStringLiteral("+ 20"), QStringLiteral("Started 20 min earlier"), QStringLiteral("0:50:00 → 1:10:00")},
        {QStringLiteral("+90"), QStringLiteral("Started 1:30 earlier"), QStringLiteral("0:50:00 → 2:20:00")},
        {QStringLiteral("+1.5"), QStringLiteral("Started 1:30 earlier"), QStringLiteral("0:50:00 → 2:20:00")},
        {QStringLiteral("+30s"), QStringLiteral("Started 0 min earlier"), QStringLiteral("0:50:00 → 0:50:30")},
        {QStringLiteral("+59:59"), QStringLiteral("Started 59:59 earlier"), QStringLiteral("0:50:00 → 60:49:00")},
        {QStringLiteral("+60"), QStringLiteral("Started 1:00 earlier"), QStringLiteral("0:50:00 → 1:50:00")},
        {QStringLiteral("+59"), QStringLiteral("Started 59 min earlier"), QStringLiteral("0:50:00 → 1:49:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto row = only(c.text);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->id, QStringLiteral("timer.shift"));
        EXPECT_EQ(row->title, c.title);
        EXPECT_EQ(row->detail, c.detail);
        EXPECT_EQ(row->tone, QuickRow::Tone::normal);
        EXPECT_EQ(row->symbol, QStringLiteral("clock"));
        EXPECT_EQ(row->primary.label, QStringLiteral("Change start"));
        EXPECT_FALSE(row->primary.keepOpen);
        EXPECT_FALSE(row->secondary);
        EXPECT_FALSE(row->color);
        EXPECT_FALSE(row->stacked);
    }
}

TEST_F(QuickEntryCommandRowsTest, TextThatIsNoWholeShiftOrStartGivesNoRow)
{
    // The whole text must be a signed amount or a start: a unit word after a space, a doubled or
    // absent sign, or a word that merely contains "started" gives nothing. Amounts are bounded at
    // both ends: zero moves nothing, 0.0001 h is 0.36 s and falls short of a second, and the long
    // run of nines is too large.
    const QString texts[] = {
        QStringLiteral("+0"),         QStringLiteral("+20 min"),  QStringLiteral("+abc"),
        QStringLiteral("20"),         QStringLiteral("++20"),     QStringLiteral("+99999999999999999999999"),
        QStringLiteral("+0.0001"),    QStringLiteral("started"),  QStringLiteral("started at noon"),
        QStringLiteral("restarted 9"), QStringLiteral("Review PR"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ids(commands(text)), QStringList{});
    }
}

TEST_F(QuickEntryCommandRowsTest, AStartAfterNowIsRefusedAndRunningItChangesNothing)
{
    // Two hours after 13:10 is 15:10, over an hour past now. The row is still shown, so that it
    // can tell why, but its action keeps the palette open.
    const auto row = only(QStringLiteral("-2h"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, QStringLiteral("Started 2:00 later"));
    EXPECT_EQ(row->detail, QStringLiteral("That is after now."));
    EXPECT_EQ(row->tone, QuickRow::Tone::blocked);
    EXPECT_EQ(row->primary.label, QStringLiteral("Can’t change"));
    EXPECT_TRUE(row->primary.keepOpen);

    runAction(*row, row->primary);
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(tracker->running()->start, running.start);

    // Exactly now is allowed.
    const auto atNow = only(QStringLiteral("-50"));
    ASSERT_TRUE(atNow);
    EXPECT_EQ(atNow->tone, QuickRow::Tone::normal);
    // 13:10 plus 50 minutes is 14:00 itself, so the limit takes in the present moment and the
    // duration falls to zero.
    EXPECT_EQ(atNow->detail, QStringLiteral("0:50:00 → 0:00:00"));
}

TEST_F(QuickEntryCommandRowsTest, AStartInTheLockedPeriodShowsTheLockMessage)
{
    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.lockedBefore = QStringLiteral("2030-01-07");
    setRules(settings);
    // 19:05 has not come yet at 14:00, so it means the evening before, which lies in the locked
    // time. The lock message takes the place of the durations.
    const auto row = only(QStringLiteral("started at 19:05"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tone, QuickRow::Tone::blocked);
    EXPECT_EQ(row->detail, QStringLiteral("Time before 7 January 2030 is locked. Ask an admin to change it."));
    EXPECT_EQ(row->primary.label, QStringLiteral("Can’t change"));
}

TEST_F(QuickEntryCommandRowsTest, ATypedStartReadsAClockTodayOrYesterday)
{
    const auto today = only(QStringLiteral("Started at 9:40"));
    ASSERT_TRUE(today);
    EXPECT_EQ(today->id, QStringLiteral("timer.started"));
    EXPECT_EQ(today->title, QStringLiteral("Started at 09:40"));
    EXPECT_EQ(today->detail, QStringLiteral("0:50:00 → 4:20:00"));
    // The word "at", letter case and the number of spaces make no difference.
    const auto bare = only(QStringLiteral("STARTED   9:40"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->title, today->title);
    EXPECT_EQ(bare->detail, today->detail);

    const auto yesterday = only(QStringLiteral("Started at 19:05"));
    ASSERT_TRUE(yesterday);
    EXPECT_EQ(yesterday->title, QStringLiteral("Started at 19:05 yesterday"));
    // 4:55 up to midnight and 14:00 after it.
    EXPECT_EQ(yesterday->detail, QStringLiteral("0:50:00 → 18:55:00"));

    // The amount counts back from now, not from the old start: 14:00 less 15 minutes, where 13:10
    // would have given 12:55.
    const auto ago = only(QStringLiteral("started -15"));
    ASSERT_TRUE(ago);
    EXPECT_EQ(ago->title, QStringLiteral("Started at 13:45"));
}

TEST_F(QuickEntryCommandRowsTest, AnyChipTakesTheShiftAndTypedStartAway)
{
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    EXPECT_EQ(ids(commands(QStringLiteral("+20"))), QStringList{});
    EXPECT_EQ(ids(commands(QStringLiteral("started at 9:40"))), QStringList{});
}

TEST_F(QuickEntryCommandRowsTest, NoTimerMeansNoStartOrSplitRows)
{
    stopRunning();
    EXPECT_EQ(ids(commands(QStringLiteral("+20"))), QStringList{});
    // Added after the shift was tried, because a chip alone hides the shift row and that check
    // would then pass without showing the effect of the stopped timer.
    chipProject(QStringLiteral("p2"));
    EXPECT_EQ(ids(commands(QStringLiteral("split"))), QStringList{});
}

TEST_F(QuickEntryCommandRowsTest, ASplitProposesTheSentencesProjectBesideTheEntrysParts)
{
    running.projectId = QStringLiteral("p1");
    run(running);
    chipProject(QStringLiteral("p2"));
    struct Case {
        QString text;
        std::vector<qint64> percents;
        QString detail;
    };
    // The number is the share of the new project and the entry keeps the rest: 65 gives 35 and 65.
    // Without a number the halves are equal. A share of 0 is raised to 1, so the new part does not
    // vanish.
    const Case cases[] = {
        {QStringLiteral("split"), {50, 50}, QStringLiteral("Acme Corp 50% · Beta 50%")},
        {QStringLiteral("Split 65"), {35, 65}, QStringLiteral("Acme Corp 35% · Beta 65%")},
        {QStringLiteral("split 0"), {99, 1}, QStringLiteral("Acme Corp 99% · Beta 1%")},
        {QStringLiteral("split 99"), {1, 99}, QStringLiteral("Acme Corp 1% · Beta 99%")},
        // Other digits match the pattern but read as no share.
        {QStringLiteral("split \u0666\u0665"), {50, 50}, QStringLiteral("Acme Corp 50% · Beta 50%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto row = only(c.text);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->id, QStringLiteral("sentence.split"));
        EXPECT_EQ(row->title, QStringLiteral("Split with Beta"));
        EXPECT_EQ(row->detail, c.detail);
        ASSERT_TRUE(row->parts);
        EXPECT_EQ(percents(*row->parts), c.percents);
        // The entry's own part comes first and the chip's project last.
        EXPECT_EQ(row->parts->back().projectId, QStringLiteral("p2"));
        EXPECT_FALSE(row->parts->back().isBillable);
        EXPECT_EQ(row->parts->front().projectId, QStringLiteral("p1"));
        EXPECT_TRUE(row->stacked);
        EXPECT_EQ(row->primary.label, QStringLiteral("Save split"));
        EXPECT_FALSE(row->primary.keepOpen);
        ASSERT_TRUE(row->secondary);
        EXPECT_EQ(row->secondary->label, QStringLiteral("Adjust the split…"));
        EXPECT_TRUE(row->secondary->keepOpen);
    }
}

TEST_F(QuickEntryCommandRowsTest, ASplitThatCannotBeMadeGivesNoRow)
{
    chipProject(QStringLiteral("p1"), QStringLiteral("t1"));
    // 100 would leave the entry nothing and is turned down, whereas 0 is raised to 1.
    EXPECT_EQ(ids(commands(QStringLiteral("split 100"))), QStringList{});
    EXPECT_EQ(ids(commands(QStringLiteral("split since 9"))), QStringList{});
    EXPECT_EQ(ids(commands(QStringLiteral("split it"))), QStringList{});

    // The same project and task as one of the parts.
    running.projectId = QStringLiteral("p1");
    // Project and task now both equal the chip's, so a split would hold the same pair twice.
    running.taskId = QStringLiteral("t1");
    run(running);
    EXPECT_EQ(ids(commands(QStringLiteral("split"))), QStringList{});

    // Three parts already.
    running.projectId = QStringLiteral("p2");
    // The parts become p2, p3 and p4, none of them the chip's p1, so the limit of three is what
    // removes the row and not a repeated project.
    running.taskId.reset();
    running.shares = {};
    for (const char* project : {"p2", "p3", "p4"}) {
        QuorvelAPI::TimeShareResponse s;
        s.projectId = QString::fromLatin1(project);
        // 34 for p2 and 33 for the other two, so that the shares add up to 100.
        s.percent = project[1] == '2' ? 34 : 33;
        running.shares.push_back(s);
    }
    run(running);
    EXPECT_EQ(ids(commands(QStringLiteral("split"))), QStringList{});
}

TEST_F(QuickEntryCommandRowsTest, ASplitThatBreaksARuleOnlyLeadsToTheSplitPage)
{
    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.requireProject = true;
    setRules(settings); // the running entry has no project
    chipProject(QStringLiteral("p2"));
    // The entry's own 70% has no project, which the rule forbids. The row therefore offers the
    // split page as its primary action, and the secondary that normally leads there is gone.
    const auto row = only(QStringLiteral("split 30"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tone, QuickRow::Tone::blocked);
    EXPECT_EQ(row->detail, QStringLiteral("A project is required in this workspace."));
    EXPECT_EQ(row->primary.label, QStringLiteral("Adjust the split…"));
    EXPECT_TRUE(row->primary.keepOpen);
    EXPECT_FALSE(row->secondary);

    // The action opens the page with the proposal already filled in, 70 and 30, and leaves the
    // palette open.
    runAction(*row, row->primary);
    ASSERT_EQ(quick->frames().size(), 1u);
    const auto* page = std::get_if<QuickEntry::SplitPage>(&quick->frames().back().page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->draft->entry().id, running.id);
    EXPECT_EQ(percents(page->draft->parts()), (std::vector<qint64>{70, 30}));
    EXPECT_EQ(closes, 0);
}

TEST_F(QuickEntryCommandRowsTest, ASplitOfALockedEntryShowsTheLockMessage)
{
    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.lockedBefore = QStringLiteral("2030-01-08");
    // Both rules are broken here, as the running entry has no project either; the lock message is
    // the one shown.
    settings.requireProject = true;
    setRules(settings);
    chipProject(QStringLiteral("p2"));
    const auto row = only(QStringLiteral("split"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->detail, QStringLiteral("Time before 8 January 2030 is locked. Ask an admin to change it."));
    EXPECT_EQ(row->primary.label, QStringLiteral("Adjust the split…"));
}

TEST_F(QuickEntryCommandRowsTest, AReportRowNamesTheClientOrProjectAndThePeriod)
{
    setClients({{QStringLiteral("c-1"), QStringLiteral("Globex")}});
    quick->addChip(EntrySentence::ClientChip{QStringLiteral("c-1")});
    // The text names no period, so the report falls back to this month.
    const auto client = only(QStringLiteral("standup"));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->id, QStringLiteral("sentence.report"));
    EXPECT_EQ(client->title, QStringLiteral("Report: Globex · This month"));
    EXPECT_EQ(client->symbol, QStringLiteral("chart.bar.xaxis"));
    EXPECT_EQ(client->primary.label, QStringLiteral("Open report"));
    EXPECT_FALSE(client->detail);

    runAction(*client, client->primary);
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened[0].host(), model->webURL(QStringLiteral("/reports")).host()) << "the web app of the signed-in server";
    EXPECT_EQ(links.opened[0].path(), QStringLiteral("/reports"));
    // Decoded, the clients value is the JSON array ["c-1"]; its brackets and quotes are
    // percent-encoded inside the query.
    EXPECT_EQ(links.opened[0].query(QUrl::FullyEncoded), QStringLiteral("period=thisMonth&clients=%5B%22c-1%22%5D"));
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(closes, 1);

    quick->prepare();
    chipProject(QStringLiteral("p2"));
    const auto project = only(QStringLiteral(" LAST WEEK "));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->title, QStringLiteral("Report: Beta · Last week"));
    runAction(*project, project->primary);
    ASSERT_EQ(links.opened.size(), 2);
    const QUrlQuery query(links.opened[1]);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("period")), QStringLiteral("lastWeek"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("projects"), QUrl::FullyDecoded), QStringLiteral("[\"p2\"]"));

    // With a project chip a period has to be typed; the fallback to this month seen above was for
    // a client.
    EXPECT_EQ(ids(commands(QStringLiteral("report"))), QStringList{});
}

TEST_F(QuickEntryCommandRowsTest, AnUnknownClientGivesAnEmptyNameAndEachPeriodItsKey)
{
    quick->addChip(EntrySentence::ClientChip{QStringLiteral("gone")});
    const auto row = only(QStringLiteral("yesterday"));
    ASSERT_TRUE(row);
    // The two spaces enclose the empty name: an unknown id does not take the row away.
    EXPECT_EQ(row->title, QStringLiteral("Report:  · Yesterday"));

    const std::pair<QString, QString> periods[] = {
        {QStringLiteral("today"), QStringLiteral("today")},         {QStringLiteral("yesterday"), QStringLiteral("yesterday")},
        {QStringLiteral("this week"), QStringLiteral("thisWeek")},   {QStringLiteral("last week"), QStringLiteral("lastWeek")},
        {QStringLiteral("this month"), QStringLiteral("thisMonth")}, {QStringLiteral("last month"), QStringLiteral("lastMonth")},
        {QStringLiteral("this year"), QStringLiteral("thisYear")},   {QStringLiteral("last year"), QStringLiteral("lastYear")},
    };
    for (const auto& [typed, key] : periods) {
        SCOPED_TRACE(typed.toStdString());
        const auto period = rowsNow().reportPeriod(typed);
        ASSERT_TRUE(period);
        EXPECT_EQ(period->first, key);
    }
    // Written together the words are no period: the space counts.
    EXPECT_FALSE(rowsNow().reportPeriod(QStringLiteral("lastweek")));
}

TEST_F(QuickEntryCommandRowsTest, AnIdentifierWithQuotesAndBackslashesStaysOneJsonString)
{
    // The id holds a quote, a backslash and a closing bracket. Put between quotes unescaped, it
    // would end the string and the array early, so it shows whether the list is built as proper
    // JSON.
    const QString id = QStringLiteral("c\"1\\\"],\"x");
    setClients({{id, QStringLiteral("Odd")}});
    quick->addChip(EntrySentence::ClientChip{id});
    const auto row = only(QStringLiteral("today"));
    ASSERT_TRUE(row);
    runAction(*row, row->primary);
    ASSERT_EQ(links.opened.size(), 1);
    const QUrlQuery query(links.opened[0]);
    // Two layers are undone in turn, first the percent-encoding and then the JSON, to get the id
    // back unchanged.
    const QString value = query.queryItemValue(QStringLiteral("clients"), QUrl::FullyDecoded);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << value.toStdString();
    ASSERT_TRUE(document.isArray());
    EXPECT_EQ(document.array(), QJsonArray{id});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("period")), QStringLiteral("today"));
}

TEST_F(QuickEntryCommandRowsTest, CommandRowsComeInTheirFixedOrder)
{
    running.projectId = QStringLiteral("p1");
    run(running);
    // A split and a report at once: a client chip cannot go with a project
    // chip, so the report here is the project's, for a period.
    chipProject(QStringLiteral("p2"));
    // The two texts shut each other out: "split" names no period, so the project chip gives no
    // report beside it, and "today" is no split command.
    EXPECT_EQ(ids(commands(QStringLiteral("split"))), QStringList{QStringLiteral("sentence.split")});
    EXPECT_EQ(ids(commands(QStringLiteral("today"))), QStringList{QStringLiteral("sentence.report")});
}

} // namespace
