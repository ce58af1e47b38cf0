// The projects, clients and tags screens rendered offscreen over a signed-in
// app model on the stateful stand-in: their realistic states as PNGs, and
// the keys and clicks that wire them to their models.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/VisibleItems.h"
#include "support/LoadedView.h"

#include "Catalog/ClientsAndTagsView/ClientsViewModel.h"
#include "Catalog/ClientsAndTagsView/TagsViewModel.h"
#include "Catalog/ProjectsView/ProjectEditorModel.h"
#include "Catalog/ProjectsView/ProjectTasksModel.h"
#include "Catalog/ProjectsView/ProjectsViewModel.h"
#include "Kit/NameSheet/NameSheetModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findVisibleItem;

// Takes UTF-8 literals so the seed below stays short. Further fields such as estimateSeconds or
// trackedSeconds go in through `more`, which is an empty object when left out.
QJsonObject task(const char* id, const char* project, const char* name, bool done, QJsonObject more = {})
{
    return StandinCatalog::task(QString::fromUtf8(id), QString::fromUtf8(project), QString::fromUtf8(name), done,
                                std::move(more));
}

// A test calls seed() if it wants lists, then signIn(), then load(). The order matters: load()
// dereferences `model`, which signIn() makes. The view is a local of the test body and the model a
// member of the fixture, so the view goes first and its tracker pointer stays valid while it
// lives.
class CatalogScreens : public AppModelHarness {
protected:
    void seed()
    {
        auto& lists = server.catalog();
        // Initech is the client the archived switch brings in: with it on, ClientsWithShowArchived
        // counts on three rows.
        lists.setClients(workspace, {StandinCatalog::client("c1", "Acme Inc"), StandinCatalog::client("c2", "Globex"),
                                     StandinCatalog::client("c3", "Initech", true)});
        // The figures cover different states. p1 has 19800 of 36000 seconds tracked, 5.5 of 10
        // hours; its tasks hold 5400 + 9000 + 3600 = 18000 of them, so 1800 belong to no task. p3
        // stands at 50400 of 36000, 14 hours against 10, over its estimate, and has markup in its
        // name. p2 is private, with neither client nor estimate, and p4 is archived. Tests count
        // on these four projects and their names.
        lists.setProjects(
            workspace,
            {StandinCatalog::project("p1", "Website redesign",
                                     {{"clientId", "c1"}, {"color", "#0B83D9"}, {"isBillable", true},
                                      {"trackedSeconds", 19800}, {"estimateSeconds", 36000},
                                      {"tasks", QJsonArray{task("t1", "p1", "Design", false,
                                                                {{"estimateSeconds", 7200}, {"trackedSeconds", 5400}}),
                                                           task("t2", "p1", "Build", false, {{"trackedSeconds", 9000}}),
                                                           task("t3", "p1", "Kick-off", true, {{"trackedSeconds", 3600}}),
                                                           task("t4", "p1", "Brief", true)}}}),
             StandinCatalog::project("p2", "Internal tools",
                                     {{"color", "#9E5BD9"}, {"isPrivate", true}, {"trackedSeconds", 7500}}),
             StandinCatalog::project("p3", "<b>Support</b>",
                                     {{"clientId", "c2"}, {"color", "#2DA608"}, {"trackedSeconds", 50400},
                                      {"estimateSeconds", 36000}, {"isBillable", true}}),
             StandinCatalog::project("p4", "Old campaign",
                                     {{"clientId", "c3"}, {"color", "#D94182"}, {"archivedAt", "2026-03-01T00:00:00Z"},
                                      {"trackedSeconds", 3600}})});
        // Four tags in mixed case; the count text in the keyboard test builds on this number.
        lists.setTags(workspace, {QJsonObject{{"id", "g1"}, {"name", "review"}}, QJsonObject{{"id", "g2"}, {"name", "Meeting"}},
                                  QJsonObject{{"id", "g3"}, {"name", "call"}}, QJsonObject{{"id", "g4"}, {"name", "overtime"}}});
    }

    // The sign-in is stored before the model is made, and the model goes online last. Call seed()
    // before this, so that the lists are in place when the model starts to read them.
    void signIn()
    {
        storeSignIn();
        model = makeModel();
        startOnline();
    }

    // Loads one screen by its path under the Quorvel resource root. It returns a value, so it
    // can't use the ASSERT macros, which need a void function; the view comes back even when a
    // check here has failed, and the caller has to assert on what it takes from it.
    std::unique_ptr<LoadedView> load(const char* file, QSize size = QSize(900, 560))
    {
        // The tracker is passed as a plain QObject pointer in the initial properties; the view
        // does not own it.
        auto view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/") + QString::fromUtf8(file),
            QuorvelTest::Environment{model.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}},
            size);
        EXPECT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(view->show());
        return view;
    }

    // Gives null when the root did not load, or when its viewModel property holds no T, so one
    // ASSERT_NE in the test covers both cases.
    template <typename T>
    static T* viewModel(const LoadedView& view)
    {
        return view.root() ? view.root()->property("viewModel").value<T*>() : nullptr;
    }

    // For items that appear after an action, such as a sheet's fields. The predicate sets `found`
    // anew on each try, so after a timeout it holds null from the last one, and that null is how
    // the caller learns of the failure. Items that should be there from the start are looked up
    // with findVisibleItem directly.
    static QQuickItem* waitForItem(const LoadedView& view, const QString& name)
    {
        QQuickItem* found = nullptr;
        runUntil([&] { return (found = findVisibleItem(view.window()->contentItem(), name)) != nullptr; }, 10000);
        return found;
    }

    // Called at the end of a test, so that it covers warnings from the whole run; a failure prints
    // their text.
    static void expectNoWarnings(const LoadedView& view)
    {
        EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(CatalogScreens, ProjectsUnderAllWithTheEditorAndItsMessages)
{
    seed();
    signIn();
    auto view = load("Catalog/ProjectsView/ProjectsView.qml");
    auto* projects = viewModel<Quorvel::ProjectsViewModel>(*view);
    ASSERT_NE(projects, nullptr);
    QQuickItem* all = findVisibleItem(view->window()->contentItem(), QStringLiteral("status-all"));
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(all));
    ASSERT_EQ(projects->statusText(), QStringLiteral("all"));
    // The three current projects and the archived p4, which the "all" status lets in.
    ASSERT_EQ(projects->rows().rowCount(), 4);
    // The server's name shows as plain text.
    EXPECT_EQ(projects->rows().row(0).name, QStringLiteral("<b>Support</b>"));
    // Asks the window for another frame after the rows have changed, ahead of the picture.
    view->window()->requestUpdate();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("projects-all")).isEmpty());

    // The editor with all four messages.
    QQuickItem* newProject = findVisibleItem(view->window()->contentItem(), QStringLiteral("newProject"));
    ASSERT_NE(newProject, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(newProject));
    ASSERT_NE(projects->editor(), nullptr);
    ASSERT_NE(waitForItem(*view, QStringLiteral("swatches")), nullptr);
    Quorvel::ProjectEditorModel* editor = projects->editor();
    // Each of these four inputs is wrong in its own way: a name of blanks, an estimate that is no
    // number, a negative rate, and a new client chosen without a name. Together they give the four
    // field errors counted below.
    editor->setName(QStringLiteral("  "));
    editor->setEstimateText(QStringLiteral("ten"));
    editor->setRateText(QStringLiteral("-5"));
    editor->chooseClient(QStringLiteral("new"));
    QQuickItem* save = waitForItem(*view, QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(save));
    // Read straight after the click with no wait, so these checks have to be made on the spot, not
    // by an answer from the server.
    ASSERT_EQ(editor->errors().fields.size(), 4u);
    server.settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("project-editor-messages")).isEmpty());

    // Escape closes it without saving.
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // From here on the local `editor` must not be used, since the model has let go of it.
    ASSERT_TRUE(runUntil([&] { return projects->editor() == nullptr; }));
    expectNoWarnings(*view);
}

// A project's name is the workspace's own: a new project or a rename to
// the name of another project (archived ones too, in any case) is refused
// by the server with a message at the name, which the editor shows while it
// stays open with the typed name; the project's own name, in other letters,
// is its to keep.
TEST_F(CatalogScreens, AProjectNameInUseIsRefusedWithTheServersMessage)
{
    seed();
    signIn();
    auto view = load("Catalog/ProjectsView/ProjectsView.qml");
    auto* projects = viewModel<Quorvel::ProjectsViewModel>(*view);
    ASSERT_NE(projects, nullptr);
    const QString inUse = QStringLiteral("A project with this name already exists.");
    const struct {
        const char* project; // empty: a new one
        const char* name;
        bool refused;
    } cases[] = {
        {"", "website REDESIGN", true},
        {"", "  Internal tools ", true},
        {"", "Old Campaign", true}, // archived
        {"p2", "Website redesign", true},
        {"p2", "INTERNAL TOOLS", false},
        {"", "Website redesign 2", false},
    };
    // The cases share one model, view and server, so each has to end with its editor closed; one
    // left open would at once satisfy the next round's wait for an editor. Accepted cases leave
    // their change behind for the later ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, because an accepted new project raises the count.
        const qsizetype before = server.catalog().projects(workspace).size();
        // Tests the first character of the literal: an empty string means a new project, anything
        // else is the id of the one to edit.
        if (*c.project)
            projects->perform(QString::fromLatin1(c.project), QStringLiteral("edit"));
        else
            projects->newProject();
        ASSERT_TRUE(runUntil([&] { return projects->editor() != nullptr; }));
        Quorvel::ProjectEditorModel* editor = projects->editor();
        // Waits until the editor is on screen, so that the save button found next can take the
        // click.
        ASSERT_NE(waitForItem(*view, QStringLiteral("swatches")), nullptr);
        editor->setName(QString::fromUtf8(c.name));
        QQuickItem* save = waitForItem(*view, QStringLiteral("save"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(save));
        if (c.refused) {
            // The refusal comes with the server's answer, so this waits, unlike the checks on
            // blank or malformed input. It also has to be an ASSERT: the at() below needs the key
            // to be there.
            ASSERT_TRUE(runUntil([&] { return editor->errors().fields.contains(QStringLiteral("name")); }));
            EXPECT_EQ(editor->errors().fields.at(QStringLiteral("name")), inUse);
            EXPECT_FALSE(editor->errors().form.has_value());
            EXPECT_NE(QuorvelTest::findVisibleText(view->window()->contentItem(), inUse), nullptr)
                << "the message is not on screen";
            EXPECT_EQ(projects->editor(), editor);
            // The typed text stays as it was, blanks included: "  Internal tools " is refused but
            // not trimmed in the field.
            EXPECT_EQ(editor->name(), QString::fromUtf8(c.name));
            EXPECT_EQ(server.catalog().projects(workspace).size(), before);
            // A refused editor stays open and is closed by hand; an accepted one closes by itself,
            // and the wait below serves both.
            QTest::keyClick(view->window(), Qt::Key_Escape);
        }
        ASSERT_TRUE(runUntil([&] { return projects->editor() == nullptr; }));
        // The || binds tighter than the ?:, so one is added only for an accepted new project.
        // "Website redesign 2" takes the count from 4 to 5, while the accepted rename of p2 leaves
        // it at 4.
        EXPECT_EQ(server.catalog().projects(workspace).size(), before + (c.refused || *c.project ? 0 : 1));
    }
    QStringList names;
    for (const QJsonValue& p : server.catalog().projects(workspace)) names.append(p.toObject().value("name").toString());
    // The rename changed p2 in its place and the new project came last. "Old campaign" keeps its
    // small c, so the refused attempts wrote nothing.
    EXPECT_EQ(names, (QStringList{"Website redesign", "INTERNAL TOOLS", "<b>Support</b>", "Old campaign",
                                  "Website redesign 2"}));
    expectNoWarnings(*view);
}

TEST_F(CatalogScreens, TheTasksSheetAndItsDeleteQuestion)
{
    seed();
    signIn();
    auto view = load("Catalog/ProjectsView/ProjectsView.qml", QSize(900, 620));
    auto* projects = viewModel<Quorvel::ProjectsViewModel>(*view);
    ASSERT_NE(projects, nullptr);
    // p1 is the project seeded with tasks. Its primary action sets the tasks sheet before it
    // returns, but the items on screen still need a wait.
    projects->primaryAction(QStringLiteral("p1"));
    ASSERT_NE(projects->tasksSheet(), nullptr);
    ASSERT_NE(waitForItem(*view, QStringLiteral("tasks")), nullptr);
    server.settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("project-tasks")).isEmpty());

    Quorvel::ProjectTasksModel* sheet = projects->tasksSheet();
    sheet->perform(QStringLiteral("t2"), QStringLiteral("delete"));
    // Asking to delete just raises the question; the request waits for the confirm button.
    ASSERT_TRUE(sheet->deleting());
    QQuickItem* confirm = waitForItem(*view, QStringLiteral("confirm"));
    ASSERT_NE(confirm, nullptr);
    server.settle(50);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("project-task-delete")).isEmpty());
    // Cancel sends nothing.
    server.clearRequests();
    QQuickItem* cancel = waitForItem(*view, QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(cancel));
    ASSERT_TRUE(runUntil([&] { return !sheet->deleting(); }));
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);

    // Confirming deletes it.
    sheet->perform(QStringLiteral("t2"), QStringLiteral("delete"));
    // Looked up again, because the first question has closed and its button may be gone with it.
    confirm = waitForItem(*view, QStringLiteral("confirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(confirm));
    ASSERT_TRUE(runUntil([&] { return sheet->rows().indexOf(QStringLiteral("t2")) < 0; }));
    EXPECT_TRUE(runUntil([&] {
        // The notice is tested for presence first, as there may be none yet while this polls. The
        // three adjacent literals join into one text with Build in curly quotes.
        return model->notices()->current() && model->notices()->current()->text() == QStringLiteral("Task \u201C" "Build" "\u201D deleted");
    }));
    expectNoWarnings(*view);
}

TEST_F(CatalogScreens, ClientsWithShowArchived)
{
    seed();
    signIn();
    auto view = load("Catalog/ClientsAndTagsView/ClientsView.qml", QSize(720, 420));
    auto* clients = viewModel<Quorvel::ClientsViewModel>(*view);
    ASSERT_NE(clients, nullptr);
    QQuickItem* showArchived = findVisibleItem(view->window()->contentItem(), QStringLiteral("showArchived"));
    ASSERT_NE(showArchived, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(showArchived));
    ASSERT_TRUE(clients->showArchived());
    // Acme Inc and Globex, plus Initech once the switch is on.
    ASSERT_EQ(clients->rows().rowCount(), 3);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("clients-archived")).isEmpty());
    expectNoWarnings(*view);
}

TEST_F(CatalogScreens, TagsAndAddingOneFromTheKeyboard)
{
    seed();
    signIn();
    auto view = load("Catalog/ClientsAndTagsView/TagsView.qml", QSize(720, 420));
    auto* tags = viewModel<Quorvel::TagsViewModel>(*view);
    ASSERT_NE(tags, nullptr);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("tags")).isEmpty());

    QQuickItem* newTag = findVisibleItem(view->window()->contentItem(), QStringLiteral("newTag"));
    ASSERT_NE(newTag, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(newTag));
    QQuickItem* field = waitForItem(*view, QStringLiteral("nameField"));
    ASSERT_NE(field, nullptr);
    // typeText sends its keys to the window, which passes them to the item with focus; typed
    // earlier, letters would miss the field.
    ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
    QuorvelTest::typeText(view->window(), QStringLiteral("standup"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("tags-new")).isEmpty());
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return tags->nameSheet() == nullptr; }));
    // The notice is expected to stand as soon as the sheet has closed, so there is no further
    // wait.
    ASSERT_TRUE(model->notices()->current());
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Tag \u201Cstandup\u201D added"));
    // The four seeded tags and the new "standup".
    EXPECT_EQ(tags->countText(), QStringLiteral("5 tags"));

    // Escape in the sheet cancels it.
    tags->startAdding();
    // The sheet must be on screen before Escape is sent, or the key would go to the page behind
    // it.
    ASSERT_NE(waitForItem(*view, QStringLiteral("nameField")), nullptr);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return tags->nameSheet() == nullptr; }));
    expectNoWarnings(*view);
}

// Leaves out seed(), so the screens have no projects, clients or tags to list.
TEST_F(CatalogScreens, TheThreeEmptyStates)
{
    signIn();
    // One signed-in model serves the three screens in turn; each view is destroyed at the end of
    // its round, before the next one loads.
    for (const auto& [file, png] : {std::pair{"Catalog/ProjectsView/ProjectsView.qml", "projects-empty"},
                                    std::pair{"Catalog/ClientsAndTagsView/ClientsView.qml", "clients-empty"},
                                    std::pair{"Catalog/ClientsAndTagsView/TagsView.qml", "tags-empty"}}) {
        SCOPED_TRACE(file);
        auto view = load(file, QSize(720, 420));
        ASSERT_NE(view->window(), nullptr);
        // Looked up once without waiting: the empty state has to show as soon as the screen is
        // loaded.
        ASSERT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("empty")), nullptr);
        EXPECT_FALSE(view->saveScreen(QString::fromUtf8(png)).isEmpty());
        expectNoWarnings(*view);
    }
}
