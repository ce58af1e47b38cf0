// The field buttons' texts and actions for the records their owner hands
// them, over a real catalog.
#include "Timer/EntryFieldButtonsModel.h"

#include "Splits/SplitLabel/SplitLabel.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/TimeEntries.h"

#include <gtest/gtest.h>

using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TaskResponse;
using QuorvelKit::SplitPart;
using Quorvel::EntryFieldButtons;
using Quorvel::EntryFieldButtonsModel;

namespace {

// Each test gets a fresh model over a tracker with a small catalog: project "p1" (Acme) with task
// "k1" (Design), and the tags "t1" (Urgent) and "t2" (Client). An id outside these four stands for
// a record the catalog doesn't know.
class EntryFieldButtonsModelTest : public ::testing::Test {
protected:
    // The order matters: the tracker takes the outbox's raw pointer, and the model takes the
    // tracker's. The catalog is filled before the model exists, so the tests start from known
    // names.
    void SetUp() override
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            QuorvelTest::userTime());
        ProjectResponse acme;
        acme.id = QStringLiteral("p1");
        acme.name = QStringLiteral("Acme");
        acme.color = QStringLiteral("#4A90D9");
        TaskResponse design;
        design.id = QStringLiteral("k1");
        design.projectId = QStringLiteral("p1");
        design.name = QStringLiteral("Design");
        acme.tasks = {design};
        // Tasks reach the catalog inside their project; there is no separate call for them, so
        // "k1" is known through "p1".
        tracker->catalog().setProjects({acme});
        tracker->catalog().setTags({TagResponse{QStringLiteral("t1"), QStringLiteral("Urgent")},
                                    TagResponse{QStringLiteral("t2"), QStringLiteral("Client")}});
        model = std::make_unique<EntryFieldButtonsModel>(tracker.get());
    }

    // Declaration order is also lifetime order: the outbox is initialized from the store, and
    // destruction runs backwards, so the model goes before the tracker it points to and the
    // tracker before its outbox.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::unique_ptr<EntryFieldButtonsModel> model;
};

TEST_F(EntryFieldButtonsModelTest, TheProjectButtonShowsOnlyWhatTheCatalogKnows)
{
    struct Case {
        const char* name;
        std::optional<QString> projectId;
        std::optional<QString> taskId;
        bool hasProject;
        QString taskName;
        QString tooltip;
    };
    // An id missing from the catalog counts as no choice: "gone" gives the same prompt as no
    // project. An unknown task costs just its own name, so "p1" with "k9" still reads "Project:
    // Acme".
    const Case cases[] = {
        {"no project", std::nullopt, std::nullopt, false, {}, QStringLiteral("Choose project")},
        {"an unknown project", QStringLiteral("gone"), std::nullopt, false, {}, QStringLiteral("Choose project")},
        {"a project and its task", QStringLiteral("p1"), QStringLiteral("k1"), true, QStringLiteral("Design"),
         QStringLiteral("Project: Acme")},
        {"an unknown task", QStringLiteral("p1"), QStringLiteral("k9"), true, {}, QStringLiteral("Project: Acme")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fields for each case leave the parts unset, which is why the split button stays
        // hidden below.
        EntryFieldButtons::Fields fields;
        fields.projectId = c.projectId;
        fields.taskId = c.taskId;
        model->setFields(fields);
        EXPECT_EQ(model->hasProject(), c.hasProject);
        EXPECT_EQ(model->taskName(), c.taskName);
        EXPECT_EQ(model->projectTooltip(), c.tooltip);
        EXPECT_FALSE(model->showsSplit());
    }
}

TEST_F(EntryFieldButtonsModelTest, TheTagsButtonSkipsUnknownTagsAndKeepsTheOrder)
{
    struct Case {
        const char* name;
        std::vector<QString> tagIds;
        QString symbol;
        QString names;
        QString tooltip;
    };
    // The symbol goes by the ids, the names by the catalog. Two unknown ids therefore fill the
    // symbol but leave nothing after "Tags: ". In the last case t2, x, t1 gives "Client, Urgent",
    // the order of the entry's ids, although the catalog was handed Urgent first.
    const Case cases[] = {
        {"none", {}, QStringLiteral("tag"), {}, QStringLiteral("Choose tags")},
        {"all unknown", {QStringLiteral("x"), QStringLiteral("y")}, QStringLiteral("tag.fill"), {},
         QStringLiteral("Tags: ")},
        {"unknown among known", {QStringLiteral("t2"), QStringLiteral("x"), QStringLiteral("t1")},
         QStringLiteral("tag.fill"), QStringLiteral("Client, Urgent"), QStringLiteral("Tags: Client, Urgent")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFieldButtons::Fields fields;
        fields.tagIds = c.tagIds;
        model->setFields(fields);
        EXPECT_EQ(model->tagsSymbol(), c.symbol);
        EXPECT_EQ(model->tagNames(), c.names);
        EXPECT_EQ(model->tagsTooltip(), c.tooltip);
    }
}

TEST_F(EntryFieldButtonsModelTest, TheSplitButtonNamesThePartsAndTakesThePlaceOfTheProjectButton)
{
    EntryFieldButtons::Fields fields;
    // The parts' shares are 60 and 40. The first resolves to "Acme · Design 60%"; the second has
    // no project and becomes "No project 40%".
    fields.parts = std::vector<SplitPart>{{QStringLiteral("p1"), QStringLiteral("k1"), true, 60, std::nullopt},
                                          {std::nullopt, std::nullopt, false, 40, std::nullopt}};
    model->setFields(fields);
    EXPECT_TRUE(model->showsSplit());
    EXPECT_EQ(model->splitTooltip(), QStringLiteral("Split: Acme · Design 60%, No project 40%. Click to change it."));
    model->editSplit(); // no action: nothing happens

    // An engaged optional with an empty vector differs from an unset one: the button's visibility
    // depends on the parts being present, not on how many there are.
    fields.parts = std::vector<SplitPart>{};
    int edits = 0;
    fields.onEditSplit = [&] { ++edits; };
    model->setFields(fields);
    EXPECT_TRUE(model->showsSplit()) << "empty parts still show the split button";
    model->editSplit();
    EXPECT_EQ(edits, 1);
}

TEST_F(EntryFieldButtonsModelTest, TheProjectListNamesUnknownProjectsAndTasksPlainly)
{
    // The first part pairs the unknown "gone" with "k1", a task that does exist under "p1", and
    // must still read "No project 50%". The second has a known project and an unknown task, so it
    // reads "Acme 50%" with no separator left dangling.
    const std::vector<SplitPart> parts{{QStringLiteral("gone"), QStringLiteral("k1"), true, 50, std::nullopt},
                                       {QStringLiteral("p1"), QStringLiteral("k9"), false, 50, std::nullopt}};
    // A part without a known project shows no task, even one the catalog holds.
    EXPECT_EQ(Quorvel::SplitLabel::projectList(parts, tracker->catalog()),
              QStringLiteral("No project 50%, Acme 50%"));
    EXPECT_EQ(Quorvel::SplitLabel::projectList({}, tracker->catalog()), QString());
}

TEST_F(EntryFieldButtonsModelTest, TheBillableButtonFlipsWhatItShows)
{
    for (const bool billable : {true, false}) {
        SCOPED_TRACE(billable);
        // The list is new in each round, so the comparison at the end also proves that one toggle
        // calls the setter exactly once.
        std::vector<bool> set;
        EntryFieldButtons::Fields fields;
        fields.isBillable = billable;
        fields.setBillable = [&](bool flag) { set.push_back(flag); };
        model->setFields(fields);
        EXPECT_EQ(model->billableTooltip(), billable ? QStringLiteral("Billable") : QStringLiteral("Non-billable"));
        EXPECT_EQ(model->billableValue(), billable ? QStringLiteral("On") : QStringLiteral("Off"));
        model->toggleBillable();
        // The setter receives the opposite of the shown value: true on the button sends false.
        EXPECT_EQ(set, std::vector<bool>{!billable});
    }
}

TEST_F(EntryFieldButtonsModelTest, ChoicesReachTheOwnersSetters)
{
    // Both setters write to one list, so the final comparison checks the order of the calls as
    // well as their arguments.
    std::vector<QString> calls;
    EntryFieldButtons::Fields fields;
    fields.setProject = [&](std::optional<QString> p, std::optional<QString> t) {
        // A missing id is written as "-", which keeps it apart from an empty string: two empty
        // strings would give "/" and not "-/-".
        calls.push_back(p.value_or(QStringLiteral("-")) + u'/' + t.value_or(QStringLiteral("-")));
    };
    fields.setTags = [&](std::vector<QString> ids) { calls.push_back(QStringList(ids.begin(), ids.end()).join(u'+')); };
    model->setFields(fields);
    model->chooseProject(QStringLiteral("p1"), QStringLiteral("k1"));
    // Invalid variants must arrive as empty optionals, which is how a choice of no project and no
    // task reaches the owner.
    model->chooseProject(QVariant(), QVariant());
    model->changeTags({QStringLiteral("t1"), QStringLiteral("t2")});
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("p1/k1"), QStringLiteral("-/-"), QStringLiteral("t1+t2")}));
}

} // namespace
