// The branch-rules editor's form over a real split advisor: the initial
// drafts and project, validation, saving, editing and the preview of the
// recent branches.
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "support/AdvisorFixture.h"
#include "support/QtPrinters.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace BranchRulesEditorTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::BranchRulesEditorModel;
using Quorvel::SplitAdvisor;
using QuorvelKit::BranchRule;

namespace {

// Patterns are read as UTF-8 but project ids as Latin-1, so a project id with other characters
// would come out garbled. Leaving out the task builds a rule for the project alone.
BranchRule branchRule(const char* pattern, const char* projectId, std::optional<QString> taskId = std::nullopt)
{
    return BranchRule{QString::fromUtf8(pattern), QString::fromLatin1(projectId), std::move(taskId)};
}

// Looks the key up in the current drafts at each call, because a removed row's key no longer fits
// its replacement. at() throws for a row that isn't there, which fails the test instead of reading
// past the end.
QString draftKey(const BranchRulesEditorModel& editor, std::size_t i)
{
    return BranchRulesEditorModel::key(editor.drafts().at(i).id);
}

// Gives each test its own advisor and editor. gtest builds a new fixture object per test, so rules
// stored by one test can't reach the next.
class BranchRulesEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        advisor = &f.make();
        advisor->setAccount(QStringLiteral("ann"));
    }

    // The editor for "app" with two rows typed: patterns and projects.
    void twoRows(const char* first, const char* second)
    {
        // Passing an empty list is not the same as leaving the argument out, which loads the
        // advisor's stored rules. The form still opens with one empty row, and that is the row at
        // index 0 filled in below.
        editor.start(app, nullptr, advisor, std::vector<BranchRule>{});
        // "other" is the fixed key for the other branches' project; rule rows are addressed by the
        // key made from their draft's id.
        editor.choose(QStringLiteral("other"), QStringLiteral("p0"), std::nullopt);
        editor.setPattern(draftKey(editor, 0), QString::fromUtf8(first));
        editor.choose(draftKey(editor, 0), QStringLiteral("p1"), std::nullopt);
        // The new row goes to the end, so the second pattern belongs at index 1.
        editor.addRule();
        editor.setPattern(draftKey(editor, 1), QString::fromUtf8(second));
        editor.choose(draftKey(editor, 1), QStringLiteral("p2"), std::nullopt);
    }

    // Declared before the editor and so destroyed after it. Keep this order, because the editor is
    // given an advisor that comes from this object.
    AdvisorFixture f;
    SplitAdvisor* advisor = nullptr;
    BranchRulesEditorModel editor;
    const ActivityRepository app = repo(QStringLiteral("app"));
};

} // namespace

TEST_F(BranchRulesEditorTest, StoredRulesBecomeDraftsAndTheChosenLinkTheOtherBranchesProject)
{
    advisor->setBranchRules(app, QStringLiteral("p9"), {branchRule("acme/*", "p1", QStringLiteral("t1")), branchRule("fix/*", "p2")});
    // Without a rules argument the drafts come from what the advisor has stored, in stored order.
    editor.start(app, nullptr, advisor);
    ASSERT_EQ(editor.drafts().size(), 2u);
    EXPECT_EQ(editor.drafts()[0].pattern, QStringLiteral("acme/*"));
    EXPECT_EQ(editor.drafts()[0].taskId, QStringLiteral("t1"));
    EXPECT_EQ(editor.drafts()[1].projectId, QStringLiteral("p2"));
    // Rows are addressed by keys made from these ids, so two drafts sharing an id could not be
    // edited apart.
    EXPECT_NE(editor.drafts()[0].id, editor.drafts()[1].id);
    EXPECT_EQ(editor.projectId(), QStringLiteral("p9"));
    EXPECT_TRUE(editor.showsUnlink());
    EXPECT_EQ(editor.ruleRows().count(), 2);
    EXPECT_EQ(editor.ruleRows().row(0).id, draftKey(editor, 0));
    // Row ids are in upper case, while QUuid::toString() writes lower case. Build keys with key()
    // rather than from the id's own text, or they won't match.
    EXPECT_EQ(editor.ruleRows().row(0).id, editor.ruleRows().row(0).id.toUpper());

    // Nothing stored and nothing to guess from: one empty row, no project.
    BranchRulesEditorModel fresh;
    fresh.start(repo(QStringLiteral("web")), nullptr, advisor);
    ASSERT_EQ(fresh.drafts().size(), 1u);
    EXPECT_TRUE(fresh.drafts()[0].pattern.isEmpty());
    EXPECT_FALSE(fresh.projectId());
    EXPECT_FALSE(fresh.showsUnlink());
    // The missing project is reported even though the only row is still empty, and any problem
    // text goes with a form that can't be saved.
    EXPECT_EQ(fresh.problem(), QStringLiteral("Choose the project for the other branches."));
    EXPECT_FALSE(fresh.canSave());
}

TEST_F(BranchRulesEditorTest, ValidationOrder)
{
    editor.start(app, nullptr, advisor, std::vector<BranchRule>{});
    editor.setPattern(draftKey(editor, 0), QStringLiteral("acme/*"));
    // Both the other branches and the rule lack a project: the other branches win.
    EXPECT_EQ(editor.problem(), QStringLiteral("Choose the project for the other branches."));
    // With the first problem solved the next one shows: the row has a pattern but no project.
    editor.choose(QStringLiteral("other"), QStringLiteral("p0"), std::nullopt);
    EXPECT_EQ(editor.problem(), QStringLiteral("Choose a project for each rule."));

    twoRows("acme/*", " ACME/*");
    EXPECT_EQ(editor.problem(), QStringLiteral("Each pattern can have one rule."));
    EXPECT_FALSE(editor.save());
    twoRows("acme/*", "acme/**");
    EXPECT_TRUE(editor.problem().isEmpty());
    EXPECT_TRUE(editor.canSave());
}

TEST_F(BranchRulesEditorTest, SavingTrimsBlanksKeepsLineBreaksAndCaseAndDropsEmptyPatterns)
{
    // The first pattern has a no-break space and a tab in front and two spaces behind, all of
    // which go. The line break after the second pattern is not treated as a blank and is stored.
    twoRows("\u00A0\tAcme/*  ", "fix/*\n");
    editor.addRule();
    // An empty pattern doesn't block saving, even with a project chosen; the row is simply left
    // out of the stored rules.
    editor.choose(draftKey(editor, 2), QStringLiteral("p3"), std::nullopt); // a project, but no pattern
    // A spy records only what is emitted after it is made, so it has to exist before save().
    QSignalSpy finished(&editor, &BranchRulesEditorModel::finished);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(finished.size(), 1);
    // One save writes two things: the project for the other branches as the chosen link, and the
    // rules under the same identity.
    EXPECT_EQ(advisor->chosen().at(identityOf("app")), QStringLiteral("p0"));
    EXPECT_EQ(advisor->links().rules.value(identityOf("app")),
              (std::vector<BranchRule>{branchRule("Acme/*", "p1"), branchRule("fix/*\n", "p2")}));
}

TEST_F(BranchRulesEditorTest, NoRowsLeftRemovesTheRulesAndKeepsTheLinkAndAnUnchangedFormSavesAgain)
{
    advisor->setBranchRules(app, QStringLiteral("p9"), {branchRule("acme/*", "p1")});
    editor.start(app, nullptr, advisor);
    // Taken after start(), so that only the save can account for the higher number.
    const qint64 inputs = advisor->inputs();
    ASSERT_TRUE(editor.save());
    EXPECT_GT(advisor->inputs(), inputs); // stored again though nothing changed
    EXPECT_EQ(advisor->links().rules.value(identityOf("app")), std::vector<BranchRule>{branchRule("acme/*", "p1")});

    editor.start(app, nullptr, advisor);
    // Removing the only row puts an empty one in its place. save() drops that row as having no
    // pattern, so the stored list ends up empty while the link to p9 stays.
    editor.removeRule(draftKey(editor, 0));
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(advisor->links().rules.value(identityOf("app")).empty());
    EXPECT_EQ(advisor->chosen().at(identityOf("app")), QStringLiteral("p9"));
}

TEST_F(BranchRulesEditorTest, Editing)
{
    editor.start(app, nullptr, advisor, std::vector<BranchRule>{});
    // Removing the only row leaves one fresh row.
    const QUuid first = editor.drafts()[0].id;
    editor.removeRule(draftKey(editor, 0));
    ASSERT_EQ(editor.drafts().size(), 1u);
    // A different id shows that the row was replaced, not just cleared, so a key kept from before
    // the removal is stale.
    EXPECT_NE(editor.drafts()[0].id, first);

    // "Add Rule" announces the new row; with 20 rows it is off.
    QSignalSpy added(&editor, &BranchRulesEditorModel::ruleAdded);
    // Starts at 1 because one row is already there: 19 additions make 20. The spy was made after
    // the removal above, so the replacement row isn't among its 19 signals.
    for (int i = 1; i < BranchRulesEditorModel::maximumRules; ++i) editor.addRule();
    EXPECT_EQ(editor.drafts().size(), 20u);
    EXPECT_EQ(added.size(), 19);
    // The signal carries the new row's key, the same text that setPattern() and choose() take.
    EXPECT_EQ(added.last().at(0).toString(), draftKey(editor, 19));
    EXPECT_FALSE(editor.canAddRule());
    // At the limit addRule() itself does nothing, so the cap doesn't depend on the caller asking
    // canAddRule() first.
    editor.addRule();
    EXPECT_EQ(editor.drafts().size(), 20u);
    editor.removeRule(draftKey(editor, 5));
    EXPECT_TRUE(editor.canAddRule());

    // A project without a task clears the task; the other branches ignore tasks; none changes nothing.
    const QString row = draftKey(editor, 0);
    editor.choose(row, QStringLiteral("p1"), QStringLiteral("t1"));
    EXPECT_EQ(editor.drafts()[0].taskId, QStringLiteral("t1"));
    editor.choose(row, QStringLiteral("p2"), std::nullopt);
    EXPECT_EQ(editor.drafts()[0].projectId, QStringLiteral("p2"));
    EXPECT_FALSE(editor.drafts()[0].taskId);
    // Without a project the whole call is ignored, including the task that comes with it.
    editor.choose(row, std::nullopt, QStringLiteral("t9"));
    EXPECT_EQ(editor.drafts()[0].projectId, QStringLiteral("p2"));
    editor.choose(QStringLiteral("other"), QStringLiteral("p0"), QStringLiteral("t0"));
    EXPECT_EQ(editor.projectId(), QStringLiteral("p0"));
    EXPECT_FALSE(editor.taskOf(QStringLiteral("other")).isValid());
}

TEST_F(BranchRulesEditorTest, PreviewTakesTheFirstMatchingRuleWithAProjectForAtMostSixBranches)
{
    std::vector<AttentionSegment> segments;
    // Seven branches, one more than the preview shows. The first and third match a rule's pattern,
    // and "main" gets a rule without a project further down.
    const char* branches[] = {"acme/login", "main", "fix/a", "b1", "b2", "b3", "b4"};
    const Instant start = march(5, 9);
    // Segments start an hour apart and last from 3000 s down to 2400 s, 100 s less each time. No
    // two branches tie on start or length, so the order of the rows is settled.
    for (int i = 0; i < 7; ++i)
        segments.push_back(segment(app, start.addingSeconds(i * 3600).value(),
                                   start.addingSeconds(i * 3600 + 3000 - i * 100).value(),
                                   {QString::fromLatin1(branches[i])}));
    advisor->setKeptDays({{marchDay(5), activity(marchDay(5), segments)}});

    editor.start(app, nullptr, advisor,
                 std::vector<BranchRule>{branchRule("fix/*", "p1"), branchRule("acme/*", "p2"), branchRule("acme/*", "p3")});
    editor.choose(QStringLiteral("other"), QStringLiteral("p0"), std::nullopt);
    editor.addRule();
    editor.setPattern(draftKey(editor, 3), QStringLiteral("main")); // no project: skipped

    // The rows already reflect the drafts edited above; no separate call is needed to refresh the
    // preview.
    const auto& rows = editor.previewRows().rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].id, QStringLiteral("acme/login"));
    EXPECT_TRUE(rows[0].rule);
    EXPECT_EQ(rows[0].projectId, QStringLiteral("p2")); // the first matching rule, over p3
    EXPECT_EQ(rows[1].id, QStringLiteral("main"));
    EXPECT_FALSE(rows[1].rule); // its rule has no project
    EXPECT_EQ(rows[1].projectId, QStringLiteral("p0"));
    // This is fix/a, matched by the first rule. The next row, b1, matches no pattern and so has no
    // rule.
    EXPECT_TRUE(rows[2].rule);
    EXPECT_FALSE(rows[3].rule);
    EXPECT_FALSE(rows[0].found); // no catalog here: "No project"
}

} // namespace BranchRulesEditorTests
