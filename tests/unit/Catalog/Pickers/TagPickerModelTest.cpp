// The tag picker: who may create, which rows show, the keys, toggling and
// creating.
#include "Catalog/Pickers/TagPickerModel.h"

#include "Kit/CommandTextFieldModel.h"
#include "Kit/Notices/Notices.h"
#include "support/PendingAnswer.h"
#include "unit/Catalog/Pickers/PickerTesting.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <gtest/gtest.h>

#include <list>

using namespace PickerTesting;
using Command = Quorvel::CommandTextFieldModel::Command;
using Quorvel::TagPickerModel;

namespace {

// handleCommand is given the command as an int here too.
int tagPickerCommand(Command c) { return int(c); }

// Plays the picker's caller: current holds the chosen tags, changes records each reported list,
// and created records the names sent to the creator. Tests that need another role or other
// settings call open() again.
class TagPicker : public ::testing::Test {
protected:
    void SetUp() override { open(WorkspaceRole::member, false); }

    // Builds a new workspace and picker for a role. No value for onlyAdmins leaves the settings
    // unloaded. The chosen tags and the records are not cleared, so they carry over from an
    // earlier call.
    void open(WorkspaceRole role, std::optional<bool> onlyAdmins)
    {
        // The old objects go in order of dependence: the tester watches the picker's rows, and the
        // picker points to the tracker of the workspace that is replaced next.
        tester.reset();
        picker.reset();
        ws = std::make_unique<Workspace>(role);
        if (onlyAdmins) ws->loadSettings(*onlyAdmins);
        // Given out of name order, so a list by name can be told from one in catalog order.
        ws->tracker->catalog().setTags({tag("t2", "review"), tag("t1", "Meeting"), tag("t3", "Overtime")});
        picker = std::make_unique<TagPickerModel>();
        tester = std::make_unique<QAbstractItemModelTester>(picker->rowList(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        picker->setTracker(ws->tracker.get());
        picker->setNotices(&notices);
        picker->setTagIds(current);
        // Stores the reported ids and hands them back to the picker, as a caller that owns the
        // selection does. Without that step the next toggle would start from the old tags.
        picker->setOnChange([this](QStringList ids) {
            changes << ids.join(QLatin1Char('+'));
            current = ids;
            // The guard covers a report that arrives while no picker exists.
            if (picker) picker->setTagIds(ids);
        });
        // Lets the picker ask for the selection as it is at that moment, besides the ids pushed
        // with setTagIds.
        picker->setCurrentTagIds([this] { return current; });
        // As the wait stays open until a test answers it, toggles can be made while a creation
        // runs.
        picker->setCreator([this](QString name) {
            created << name;
            answers.emplace_back();
            return answers.back().wait();
        });
    }

    QString rows() const { return picker->rowIds().join(QLatin1Char(' ')); }

    Quorvel::Notices notices;
    // Workspace, picker and tester are declared in this order so that they are destroyed in
    // reverse, each before what it uses.
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<TagPickerModel> picker;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList current;
    QStringList changes;
    QStringList created;
    // A list keeps earlier answers in place when another is added.
    std::list<QuorvelTest::PendingAnswer<TagResponse>> answers;
};

} // namespace

TEST_F(TagPicker, WhoMayCreate)
{
    struct Case {
        const char* name;
        WorkspaceRole role;
        std::optional<bool> onlyAdmins; // none: settings not loaded
        bool canCreate;
    };
    // Unloaded settings refuse creation even to an admin. Once loaded, the role matters only when
    // creation is kept to admins.
    const Case cases[] = {
        {"admin before the settings", WorkspaceRole::admin, std::nullopt, false},
        {"member before the settings", WorkspaceRole::member, std::nullopt, false},
        {"admin, admins only", WorkspaceRole::admin, true, true},
        {"member, admins only", WorkspaceRole::member, true, false},
        {"member, everyone", WorkspaceRole::member, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.role, c.onlyAdmins);
        EXPECT_EQ(picker->canCreate(), c.canCreate);
        EXPECT_EQ(picker->placeholder(), c.canCreate ? QStringLiteral("Search or create tags") : QStringLiteral("Search tags"));
        // No tag contains "zzz", so the create row is the only one that could appear.
        picker->setSearch(QStringLiteral("zzz"));
        EXPECT_EQ(rows(), c.canCreate ? QStringLiteral("create") : QString());
    }
}

TEST_F(TagPicker, ListsTagsByNameAndACreateRowForANewName)
{
    // Meeting, Overtime, review: sorted by name and not by id. An empty search offers no create
    // row although this member may create.
    EXPECT_EQ(rows(), QStringLiteral("t1 t3 t2"));
    // The query is trimmed and compared without regard to case, so it equals Meeting and a new tag
    // would only double it.
    picker->setSearch(QStringLiteral(" \tMEETING  "));
    EXPECT_EQ(rows(), QStringLiteral("t1")) << "the full name in other case: no create row";
    // Part of a name is not the name: Meeting matches, and "meet" can still become a tag of its
    // own.
    picker->setSearch(QStringLiteral("meet"));
    EXPECT_EQ(rows(), QStringLiteral("t1 create"));
    EXPECT_EQ(picker->rowValues().back().text, QStringLiteral("Create tag “meet”"));
    picker->setSearch(QStringLiteral("   "));
    EXPECT_EQ(rows(), QStringLiteral("t1 t3 t2")) << "spaces only count as empty";

    // With creation kept to admins the create row is gone, and only then can a search leave the
    // list empty.
    open(WorkspaceRole::member, true);
    picker->setSearch(QStringLiteral("zzz"));
    EXPECT_TRUE(picker->empty());
    EXPECT_EQ(picker->emptyText(), QStringLiteral("No matching tags."));
    // With no tags and no search the text speaks of missing tags and not of missing matches.
    ws->tracker->catalog().setTags({});
    picker->setSearch(QString());
    EXPECT_EQ(picker->emptyText(), QStringLiteral("No tags yet."));
    open(WorkspaceRole::member, false);
    ws->tracker->catalog().setTags({});
    // The hint to type a name appears only for someone who may create.
    EXPECT_EQ(picker->emptyText(), QStringLiteral("No tags yet. Type a name to create one."));
}

TEST_F(TagPicker, ReturnPicksTheHighlightOrTheOnlyRow)
{
    // All three names contain an "e", and the create row makes a fourth, so Return has no single
    // row to take.
    picker->setSearch(QStringLiteral("e"));
    ASSERT_EQ(rows(), QStringLiteral("t1 t3 t2 create"));
    picker->handleCommand(tagPickerCommand(Command::submit));
    EXPECT_TRUE(changes.isEmpty()) << "several rows and no highlight: nothing";
    picker->handleCommand(tagPickerCommand(Command::up));
    EXPECT_EQ(picker->highlightedId(), QStringLiteral("create")) << "Up from none: the last row";
    picker->handleCommand(tagPickerCommand(Command::down));
    EXPECT_EQ(picker->highlightedId(), QStringLiteral("create")) << "stays on the last row";

    // The full name of a tag hides the create row. Overtime is then the only row, and Return takes
    // it without a highlight.
    picker->setSearch(QStringLiteral("overtime"));
    EXPECT_FALSE(picker->highlightedId());
    picker->handleCommand(tagPickerCommand(Command::submit));
    picker->setSearch(QStringLiteral("review"));
    picker->handleCommand(tagPickerCommand(Command::submit));
    // Puts the highlight on review, the only row of this search. Return then takes the same tag a
    // second time, which turns t3+t2 back into t3.
    picker->handleCommand(tagPickerCommand(Command::down));
    picker->handleCommand(tagPickerCommand(Command::submit));
    EXPECT_EQ(changes, (QStringList{QStringLiteral("t3"), QStringLiteral("t3+t2"), QStringLiteral("t3")}))
        << "appends at the end, and a second choice removes";
}

TEST_F(TagPicker, ACreationKeepsTogglesMadeMeanwhile)
{
    picker->setSearch(QStringLiteral("Focus"));
    // Nothing matches "Focus", so the create row is the only row and Return starts the creation.
    picker->handleCommand(tagPickerCommand(Command::submit));
    picker->handleCommand(tagPickerCommand(Command::submit));
    EXPECT_EQ(created, QStringList{QStringLiteral("Focus")}) << "a second Return while creating does nothing";
    // A toggle is allowed while the answer is open. It changes the selection from nothing to t1.
    picker->choose(QStringLiteral("t1"));

    // The test puts the tag into the catalog itself, before the answer, so that the list has a row
    // for it.
    ws->tracker->catalog().upsertTag(tag("t9", "Focus"));
    answers.back().answer(tag("t9", "Focus"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->creating(); }));
    // The new id is added to the selection as it stands when the answer arrives. Adding it to the
    // one from the start would give t9 alone and lose t1.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("t1"), QStringLiteral("t1+t9")}));
    // Success empties the search, so the full list is back and the new tag can be looked up in it.
    EXPECT_EQ(picker->search(), QString());
    const auto& rows = picker->rowValues();
    const auto added = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.id == "t9"; });
    ASSERT_NE(added, rows.end());
    EXPECT_TRUE(added->checked) << "the new tag shows checked";
}

TEST_F(TagPicker, AFailedCreationKeepsTheSearch)
{
    picker->setSearch(QStringLiteral("Focus"));
    picker->choose(QStringLiteral("create"));
    // The exception has no text, so the general sentence is shown.
    answers.back().fail(std::make_exception_ptr(std::runtime_error("")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->creating(); }));
    ASSERT_TRUE(notices.current());
    EXPECT_EQ(notices.current()->text(), QStringLiteral("Couldn't create the tag."));
    // The typed name stays, and creating can be tried again without typing it anew.
    EXPECT_EQ(picker->search(), QStringLiteral("Focus"));
    EXPECT_TRUE(changes.isEmpty());
}
