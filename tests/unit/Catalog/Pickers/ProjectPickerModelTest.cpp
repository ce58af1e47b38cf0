// What the project picker's keys, clicks and creations do.
#include "Catalog/Pickers/ProjectPickerModel.h"

#include "Kit/CommandTextFieldModel.h"
#include "Kit/Notices/Notices.h"
#include "support/PendingAnswer.h"
#include "unit/Catalog/Pickers/PickerTesting.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

#include <list>

#include <gtest/gtest.h>

using namespace PickerTesting;
using Command = Quorvel::CommandTextFieldModel::Command;
using Placement = QuorvelKit::RepositoryLinks::Placement;
using Quorvel::ProjectPickerModel;

namespace {

// The tests pass commands to handleCommand as plain ints, so the enum value is cast here.
int projectPickerCommand(Command c) { return int(c); }

// A missing id is logged as "-", which keeps it visible: project b without a task logs as "change
// b -".
QString idText(const std::optional<QString>& id) { return id.value_or(QStringLiteral("-")); }

// A picker wired to a small workspace: project a of client c with two open tasks, and project b
// without a client. The change callback and the dismiss signal write to the same log, so a test
// checks their order as well as their content.
class ProjectPickerActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ws.loadSettings();
        ws.tracker->catalog().setClients({client("c", "Cobalt")});
        ws.tracker->catalog().setProjects(
            {project("a", "Alpha", QStringLiteral("c"), {task("t1", "a", "Design"), task("t2", "a", "Build")}),
             project("b", "Bravo")});
        picker.setTracker(ws.tracker.get());
        picker.setNotices(&notices);
        picker.setOnChange([this](std::optional<QString> p, std::optional<QString> t) {
            log << QStringLiteral("change ") + idText(p) + QLatin1Char(' ') + idText(t);
        });
        QObject::connect(&picker, &ProjectPickerModel::dismissRequested, [this] { log << QStringLiteral("dismiss"); });
        // The creator returns a wait that stays open until the test answers or fails it. That
        // leaves room to look at the picker while a creation is still running.
        picker.setCreator([this](QString name) {
            created << name;
            answers.emplace_back();
            return answers.back().wait();
        });
    }

    // Reads the check marks through the item model's roles, as a view would, and returns the
    // checked row ids in row order. With nothing checked the result is an empty string.
    QString checkedIds()
    {
        QStringList ids;
        for (int i = 0; i < picker.rowList()->rowCount(); ++i) {
            const QModelIndex index = picker.rowList()->index(i);
            const auto* rows = picker.rowList();
            // Roles are looked up by name because their numbers are the model's own business.
            // QHash::key gives 0 for a name it does not hold.
            if (rows->data(index, rows->roleNames().key("checked")).toBool())
                ids << rows->data(index, rows->roleNames().key("rowId")).toString();
        }
        return ids.join(QLatin1Char(' '));
    }

    // Declared before the picker, and so destroyed after it, because the picker is handed plain
    // pointers to the tracker and the notices.
    Workspace ws;
    Quorvel::Notices notices;
    ProjectPickerModel picker;
    // Watches the row list through each change a test makes and aborts at the first broken model
    // rule. It has to come after picker, whose list it is built on.
    QAbstractItemModelTester tester{picker.rowList(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList log;
    QStringList created;
    // A list, because adding an answer leaves the earlier ones at their addresses while a wait on
    // them may still be open.
    std::list<QuorvelTest::PendingAnswer<ProjectResponse>> answers;
};

} // namespace

TEST_F(ProjectPickerActions, ReturnCommitsTheOnlyMatchBesideTheCreateRow)
{
    // Only Bravo contains "brav". The create row is selectable too, yet it does not count as a
    // second match, so Return needs no highlight here.
    picker.setSearch(QStringLiteral("brav"));
    ASSERT_EQ(picker.selectableIds(), (QStringList{QStringLiteral("b"), QStringLiteral("create")}));
    EXPECT_TRUE(picker.handleCommand(projectPickerCommand(Command::submit)));
    EXPECT_EQ(log, (QStringList{QStringLiteral("change b -"), QStringLiteral("dismiss")}));

    log.clear();
    picker.setSearch(QStringLiteral("a"));
    // The key still counts as handled although nothing is chosen.
    EXPECT_TRUE(picker.handleCommand(projectPickerCommand(Command::submit)));
    EXPECT_TRUE(log.isEmpty()) << "two matches: nothing";
    EXPECT_TRUE(picker.handleCommand(projectPickerCommand(Command::cancel)));
    EXPECT_EQ(log, QStringList{QStringLiteral("dismiss")}) << "Escape closes without a change";
}

TEST_F(ProjectPickerActions, TheKeysMoveOverSelectableRowsOnly)
{
    // One agents' item for project b without a task. Its row id is "agents:b:", with nothing after
    // the last colon where a task's id would stand.
    picker.setAgentsNow([](auto&&...) { return std::vector<Placement>{{QStringLiteral("b"), std::nullopt}}; });
    ASSERT_EQ(picker.rowValues().front().id(), QStringLiteral("agents"));
    // The list starts with agents, agents:b:, agents-end and none. From no highlight, Down passes
    // the header at 0 and lands on 1; the later Down passes 2 and lands on none.
    picker.handleCommand(projectPickerCommand(Command::down));
    EXPECT_EQ(picker.highlightedId(), QStringLiteral("agents:b:")) << "the header is skipped";
    // The row number counts headers as well, so it is an index into the whole list and not into
    // selectableIds.
    EXPECT_EQ(picker.highlightedRow(), 1);
    picker.handleCommand(projectPickerCommand(Command::up));
    EXPECT_EQ(picker.highlightedId(), QStringLiteral("agents:b:")) << "the first row stays";
    picker.handleCommand(projectPickerCommand(Command::down));
    EXPECT_EQ(picker.highlightedId(), QStringLiteral("none")) << "the section's end is skipped";

    picker.setSearch(QStringLiteral("x"));
    EXPECT_FALSE(picker.highlightedId()) << "a new search clears the highlight";
    picker.setSearch(QString());
    // The highlight does not come back when the search is emptied again, so Up starts from
    // nothing.
    picker.handleCommand(projectPickerCommand(Command::up));
    EXPECT_EQ(picker.highlightedId(), QStringLiteral("create")) << "Up from none: the last row";
    picker.handleCommand(projectPickerCommand(Command::down));
    EXPECT_EQ(picker.highlightedId(), QStringLiteral("create")) << "the last row stays";

    // Only the task's id is given; the project in the logged change comes from the row that
    // carries t1.
    picker.highlightRow(QStringLiteral("t1"));
    picker.handleCommand(projectPickerCommand(Command::submit));
    EXPECT_EQ(log, (QStringList{QStringLiteral("change a t1"), QStringLiteral("dismiss")}))
        << "a task commits with its row's project";
}

// The log shows the dismissal before the caller's action runs. Choosing a project works the other
// way round: the change is reported first and the dismissal follows.
TEST_F(ProjectPickerActions, IgnoreAndSplitCloseFirst)
{
    picker.setOnIgnore([this] { log << QStringLiteral("ignore"); });
    picker.setOnSplit([this] { log << QStringLiteral("split"); });
    picker.choose(QStringLiteral("ignore"));
    picker.choose(QStringLiteral("split"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("dismiss"), QStringLiteral("ignore"), QStringLiteral("dismiss"),
                                QStringLiteral("split")}));
}

TEST_F(ProjectPickerActions, CheckMarksFollowTheCurrentChoice)
{
    // Two rows now stand for project a, the agents' one and the one in its client's group.
    picker.setAgentsNow([](auto&&...) { return std::vector<Placement>{{QStringLiteral("a"), std::nullopt}}; });
    picker.setChoice(QStringLiteral("a"), std::nullopt);
    EXPECT_EQ(checkedIds(), QStringLiteral("a")) << "never on the agents' row";
    // Task t1 belongs to project a, but the choice names b. The task's row is checked all the
    // same, and b's row is not.
    picker.setChoice(QStringLiteral("b"), QStringLiteral("t1"));
    EXPECT_EQ(checkedIds(), QStringLiteral("t1")) << "a task by its id alone";
    picker.setChoice(std::nullopt, std::nullopt);
    EXPECT_EQ(checkedIds(), QStringLiteral("none"));
    // The choice is still no project and no task, which would check the none row. Choosing anew
    // suppresses that mark too.
    picker.setChoosingAnew(true);
    EXPECT_EQ(checkedIds(), QString());
}

TEST_F(ProjectPickerActions, CreatingNeedsANameAndRunsOnce)
{
    // With an empty search there is no name to create, so the picker shows a notice and never
    // calls the creator.
    picker.choose(QStringLiteral("create"));
    ASSERT_TRUE(notices.current());
    EXPECT_EQ(notices.current()->text(), QStringLiteral("Type the new project's name in the search field first."));
    EXPECT_TRUE(created.isEmpty());

    // The spaces around the name are trimmed before it reaches the creator, which is given
    // "Charlie".
    picker.setSearch(QStringLiteral("  Charlie "));
    picker.handleCommand(projectPickerCommand(Command::up));
    ASSERT_EQ(picker.highlightedId(), QStringLiteral("create"));
    picker.handleCommand(projectPickerCommand(Command::submit));
    // The first answer is still open here, so this Return must not reach the creator again.
    picker.handleCommand(projectPickerCommand(Command::submit));
    EXPECT_EQ(created, QStringList{QStringLiteral("Charlie")}) << "a second Return while creating does nothing";
    EXPECT_TRUE(picker.creating());

    answers.back().answer(project("new", "Charlie"));
    // The picker takes up the answer in the event loop, so the test has to run the loop before it
    // looks at the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.creating(); }));
    EXPECT_EQ(log, (QStringList{QStringLiteral("change new -"), QStringLiteral("dismiss")}));
}

TEST_F(ProjectPickerActions, AFailedCreationSaysWhy)
{
    struct Case {
        const char* description;
        const char* notice;
    };
    // The exception's own text becomes the notice; an empty text falls back to the general
    // sentence.
    const Case cases[] = {{"", "Couldn't create the project."}, {"The name is taken.", "The name is taken."}};
    // Set once for both rounds. The second creation has a name only because a failure leaves the
    // search as it was.
    picker.setSearch(QStringLiteral("Charlie"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        picker.choose(QStringLiteral("create"));
        answers.back().fail(std::make_exception_ptr(std::runtime_error(c.description)));
        // The next round may start only after creating() has fallen, since a creation in progress
        // blocks another.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.creating(); }));
        ASSERT_TRUE(notices.current());
        EXPECT_EQ(notices.current()->text(), QString::fromUtf8(c.notice));
        EXPECT_EQ(picker.search(), QStringLiteral("Charlie"));
    }
    EXPECT_TRUE(log.isEmpty()) << "the picker stays open";
}

TEST_F(ProjectPickerActions, ACreationEndingAfterThePickerClosedStillReportsIt)
{
    // A picker of the test's own, because this one has to be destroyed halfway through.
    auto closing = std::make_unique<ProjectPickerModel>();
    closing->setTracker(ws.tracker.get());
    closing->setOnChange([this](std::optional<QString> p, std::optional<QString>) { log << idText(p); });
    closing->setCreator([this](QString) {
        answers.emplace_back();
        return answers.back().wait();
    });
    closing->setSearch(QStringLiteral("Late"));
    closing->choose(QStringLiteral("create"));
    // The creation is still waiting when its picker goes. The answer and the log belong to the
    // fixture and live on.
    closing.reset();
    answers.back().answer(project("late", "Late"));
    // There is no picker left to ask for creating(), so the test waits for the reported change
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{QStringLiteral("late")});
}

TEST_F(ProjectPickerActions, AScriptedCallerRefusesPairs)
{
    QJSEngine engine;
    // A missing project or task must arrive in the script as null: with undefined the strict
    // comparisons would fail and nothing would be refused. Here a alone and no project are
    // refused, while a's tasks stay selectable.
    picker.setTakenFunction(engine.evaluate(QStringLiteral("(p, t) => (p === 'a' && t === null) || (p === null && t === null)")));
    EXPECT_EQ(picker.selectableIds(), (QStringList{QStringLiteral("b"), QStringLiteral("t1"), QStringLiteral("t2"),
                                                   QStringLiteral("create")}));

    picker.setTakenFunction(engine.evaluate(QStringLiteral("(p, t) => { throw new Error('no') }")));
    EXPECT_TRUE(picker.selectableIds().contains(QStringLiteral("a"))) << "a function that throws refuses nothing";
    // A plain true is not callable. Were it taken as a constant answer, each pair would be refused
    // and none would be missing.
    picker.setTakenFunction(QJSValue(true));
    EXPECT_TRUE(picker.selectableIds().contains(QStringLiteral("none"))) << "not a function: nothing is refused";
}
