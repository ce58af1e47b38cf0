// The project and tag pickers in their popovers over a signed-in app model
// on the stateful stand-in: their pictures, a whole keyboard flow, and
// creating on the spot with Return pressed twice.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/VisibleItems.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Catalog/Pickers/TagPickerModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using Quorvel::ProjectPickerModel;
using Quorvel::TagPickerModel;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;
using Placement = QuorvelKit::RepositoryLinks::Placement;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findVisibleItem;

// SetUp leaves each test with a signed-in, online model and the same lists. A test then loads the
// host view, opens a picker in it by name, and reads the outcome from the host's own properties,
// `changes` for projects and `tagIds` for tags.
class Pickers : public AppModelHarness {
protected:
    void SetUp() override
    {
        // Has to run first: the lines below work on the harness's server and workspace.
        AppModelHarness::SetUp();
        auto& lists = server.catalog();
        lists.setClients(workspace, {StandinCatalog::client("c1", "Acme Inc"), StandinCatalog::client("c2", "Globex")});
        // Covers the kinds of row: p1 has two open tasks and a finished one, p1 and p4 share a
        // client, and p2 has none. Tests name these ids, and "desk" must go on matching p3 alone.
        lists.setProjects(
            workspace,
            {StandinCatalog::project(
                 "p1", "Website redesign",
                 {{"clientId", "c1"}, {"color", "#0B83D9"},
                  {"tasks", QJsonArray{StandinCatalog::task("t1", "p1", "Design"), StandinCatalog::task("t2", "p1", "Build"),
                                       StandinCatalog::task("t3", "p1", "Kick-off", true)}}}),
             StandinCatalog::project("p2", "Internal tools", {{"color", "#9E5BD9"}}),
             StandinCatalog::project("p3", "Support desk", {{"clientId", "c2"}, {"color", "#2DA608"}}),
             StandinCatalog::project("p4", "Mobile app", {{"clientId", "c1"}, {"color", "#D94182"}})});
        lists.setTags(workspace, {QJsonObject{{"id", "g1"}, {"name", "review"}}, QJsonObject{{"id", "g2"}, {"name", "Meeting"}},
                                  QJsonObject{{"id", "g3"}, {"name", "call"}}, QJsonObject{{"id", "g4"}, {"name", "overtime"}}});
        // Comes after the lists are set, so that the model finds them when it goes online.
        storeSignIn();
        model = makeModel();
        startOnline();
    }

    // Starts the host with the tracker and whatever the test adds. On an equal key the entry from
    // `more` replaces the one set here.
    std::unique_ptr<LoadedView> load(QVariantMap more = {})
    {
        QVariantMap properties{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}};
        properties.insert(more);
        // Of the environment just the notices are given; the first two places stay null, and the
        // host gets its tracker as a property instead.
        auto view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/PickerHost.qml")),
                                                 QuorvelTest::Environment{nullptr, nullptr, model->notices()}, properties);
        EXPECT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(view->show());
        return view;
    }

    // Opens a popover and waits until its search field has the focus.
    static QQuickItem* open(const LoadedView& view, const char* function, const QString& picker)
    {
        // Calls a function of the host's QML by name. The result is not looked at: a wrong name
        // shows as a picker that does not appear, and so as a null return.
        QMetaObject::invokeMethod(view.root(), function);
        QQuickItem* found = nullptr;
        // Picker and search field are looked up afresh on each try, since neither need exist yet
        // when the popover starts to open. Focus matters because the tests type into the window,
        // not into an item.
        runUntil([&] {
            found = findVisibleItem(view.window()->contentItem(), picker);
            QQuickItem* search = found ? findVisibleItem(found, QStringLiteral("search")) : nullptr;
            return search && search->hasActiveFocus();
        });
        return found;
    }

    static void expectNoWarnings(const LoadedView& view)
    {
        EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(Pickers, TheProjectPickerWithAgentsClientsAndTheCreateRow)
{
    auto view = load({{QStringLiteral("projectId"), QStringLiteral("p1")}});
    QQuickItem* picker = open(*view, "openProjects", QStringLiteral("projectPicker"));
    ASSERT_NE(picker, nullptr);
    auto* pickerModel = picker->property("pickerModel").value<ProjectPickerModel*>();
    ASSERT_NE(pickerModel, nullptr);
    // What the split advisor would say with agents at work on a task; a
    // caller that refuses two projects, so the whole list fits.
    pickerModel->setAgentsNow([](auto&&...) {
        // The first placement names a task, the second a project with no task. The generic lambda
        // takes whatever arguments the model passes and ignores them.
        return std::vector<Placement>{{QStringLiteral("p1"), QStringLiteral("t1")}, {QStringLiteral("p2"), std::nullopt}};
    });
    // Refuses p2 and p4 whatever the task is, as the second argument has no name and is not read.
    // An empty project compares unequal to both ids, so it is not refused.
    pickerModel->setTaken([](const std::optional<QString>& p, const std::optional<QString>&) {
        return p == QStringLiteral("p2") || p == QStringLiteral("p4");
    });
    QQuickItem* row = nullptr;
    // The row's object name is "row:" and the model's id for it, here "agents:p1:t1" from the
    // first placement above; the highlight check below uses the id without the prefix.
    ASSERT_TRUE(runUntil([&] { return (row = findVisibleItem(picker, QStringLiteral("row:agents:p1:t1"))) != nullptr; }));
    QTest::mouseMove(view->window(), centre(row));
    // A second move, one pixel on, so that the pointer is seen moving while it is already over the
    // row. The picture waits for the highlight this brings.
    QTest::mouseMove(view->window(), centre(row) + QPoint(1, 0));
    ASSERT_TRUE(runUntil([&] { return pickerModel->highlightedId() == QStringLiteral("agents:p1:t1"); }));
    view->saveScreen(QStringLiteral("project-picker"));
    expectNoWarnings(*view);
}

TEST_F(Pickers, TheProjectPickerByKeyboard)
{
    auto view = load();
    QQuickItem* picker = open(*view, "openProjects", QStringLiteral("projectPicker"));
    ASSERT_NE(picker, nullptr);
    auto* pickerModel = picker->property("pickerModel").value<ProjectPickerModel*>();
    // Read as a QObject and then cast, so a missing property or one of another type ends as null
    // and is caught by the next line.
    auto* list = qobject_cast<QQuickItem*>(picker->property("listView").value<QObject*>());
    ASSERT_TRUE(pickerModel && list);
    pickerModel->setAgentsNow(
        [](auto&&...) { return std::vector<Placement>{{QStringLiteral("p2"), std::nullopt}}; });

    // Down through every choosable row: headers never take the highlight and
    // the list follows it to the end.
    const QStringList selectable = pickerModel->selectableIds();
    QStringList visited;
    // Two presses more than there are rows, to show that Down stops at the end. With n rows, press
    // n reaches the last one and the two extra presses leave it there; a list that wrapped round
    // would add the first id again and differ from `selectable`.
    for (int i = 0; i < selectable.size() + 2; ++i) {
        QTest::keyClick(view->window(), Qt::Key_Down);
        const QString id = pickerModel->highlightedId().value_or(QString());
        // A repeated id is folded into one, which absorbs the extra presses. No highlight counts
        // as an empty id, which would make the comparison fail.
        if (visited.isEmpty() || visited.back() != id) visited << id;
    }
    EXPECT_EQ(visited, selectable);
    EXPECT_GT(list->property("contentY").toReal(), 0) << "the list scrolled to the last row";
    // The create row is choosable and comes last even with nothing typed.
    EXPECT_EQ(visited.back(), QStringLiteral("create"));

    QuorvelTest::typeText(view->window(), QStringLiteral("desk"));
    EXPECT_FALSE(pickerModel->highlightedId()) << "typing clears the highlight";
    // With no highlight, Return takes the match for the typed text: "desk" is found in "Support
    // desk", which is p3. The host notes a choice as project/task, so a project without a task
    // reads "p3/null".
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !findVisibleItem(view->window()->contentItem(), QStringLiteral("projectPicker")); }));
    EXPECT_EQ(view->root()->property("changes").toStringList(), QStringList{QStringLiteral("p3/null")});

    open(*view, "openProjects", QStringLiteral("projectPicker"));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !findVisibleItem(view->window()->contentItem(), QStringLiteral("projectPicker")); }));
    // Still the one entry from the choice above.
    EXPECT_EQ(view->root()->property("changes").toStringList().size(), 1) << "Escape changes nothing";
    expectNoWarnings(*view);
}

TEST_F(Pickers, ReturnTwiceOnTheCreateRowsCreatesOnce)
{
    // The same paths serve to hold the requests and to count them, so they must equal what the
    // client sends.
    const QByteArray projects = "/api/workspaces/" + workspace.toUtf8() + "/projects";
    const QByteArray tags = "/api/workspaces/" + workspace.toUtf8() + "/tags";
    auto view = load({{QStringLiteral("tagIds"), QStringList{QStringLiteral("g1")}}});

    QQuickItem* tagPicker = open(*view, "openTags", QStringLiteral("tagPicker"));
    ASSERT_NE(tagPicker, nullptr);
    auto* tagModel = tagPicker->property("pickerModel").value<TagPickerModel*>();
    // Holding the answer keeps the first creation under way while the second Return arrives. It
    // must be set before the keys: an answer that came between them would leave nothing for the
    // second press to collide with.
    server.faults().hold("POST", tags);
    QuorvelTest::typeText(view->window(), QStringLiteral("Focus"));
    QTest::keyClick(view->window(), Qt::Key_Return);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return server.requestCount("POST", tags) == 1; }));
    server.release("POST", tags);
    ASSERT_TRUE(runUntil([&] { return !tagModel->creating(); }));
    // Counted again once creating has ended, since a second request might have followed the
    // release.
    EXPECT_EQ(server.requestCount("POST", tags), 1);
    EXPECT_TRUE(tagModel->search().isEmpty());
    const QStringList chosen = view->root()->property("tagIds").toStringList();
    // g1, chosen at the start, and the new tag, which is added at the end; back() below relies on
    // that order.
    ASSERT_EQ(chosen.size(), 2);
    const QString created = chosen.back();
    // Checks both the model's row and the item on screen, as the list may take a moment to follow
    // the model.
    ASSERT_TRUE(runUntil([&] {
        const auto& rows = tagModel->rowValues();
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.id == created && r.checked; })
            && findVisibleItem(tagPicker, QStringLiteral("row:") + created) != nullptr;
    })) << "the new tag shows checked";

    // A click toggles, and the picker stays open.
    QQuickItem* review = nullptr;
    // The g1 row is back because creating the tag cleared the search text "Focus", which "review"
    // does not match.
    ASSERT_TRUE(runUntil([&] { return (review = findVisibleItem(tagPicker, QStringLiteral("row:g1"))) != nullptr; }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(review));
    // g1 was checked, so the click takes it out and leaves the new tag alone.
    ASSERT_TRUE(runUntil([&] { return view->root()->property("tagIds").toStringList() == QStringList{created}; }));
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("tagPicker")), nullptr);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // The tag picker must be gone before the project picker opens, so that the keys that follow
    // reach the right search field.
    ASSERT_TRUE(runUntil([&] { return !findVisibleItem(view->window()->contentItem(), QStringLiteral("tagPicker")); }));

    QQuickItem* projectPicker = open(*view, "openProjects", QStringLiteral("projectPicker"));
    ASSERT_NE(projectPicker, nullptr);
    server.faults().hold("POST", projects);
    QuorvelTest::typeText(view->window(), QStringLiteral("Research"));
    // Up moves the highlight to the create row, so here Return acts on a highlighted row, whereas
    // the tag was created without one.
    QTest::keyClick(view->window(), Qt::Key_Up);
    QTest::keyClick(view->window(), Qt::Key_Return);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return server.requestCount("POST", projects) == 1; }));
    server.release("POST", projects);
    // Creating a project also chooses it and closes the picker, unlike the tag picker, which stays
    // open; closing is therefore the sign that it is done.
    ASSERT_TRUE(runUntil([&] { return !findVisibleItem(view->window()->contentItem(), QStringLiteral("projectPicker")); }));
    EXPECT_EQ(server.requestCount("POST", projects), 1);
    const QStringList changes = view->root()->property("changes").toStringList();
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_TRUE(changes.back().endsWith(QLatin1String("/null")));
    // section() takes the part before the slash, the new project's id, and the tracker's catalog
    // must already know it.
    EXPECT_NE(model->tracker()->catalog().project(changes.back().section(QLatin1Char('/'), 0, 0)), nullptr);
    expectNoWarnings(*view);
}

TEST_F(Pickers, TheTagPickerWithCheckMarksAndACreateRow)
{
    auto view = load({{QStringLiteral("tagIds"), QStringList{QStringLiteral("g2"), QStringLiteral("g4")}}});
    QQuickItem* picker = open(*view, "openTags", QStringLiteral("tagPicker"));
    ASSERT_NE(picker, nullptr);
    // The letter is in "review", "Meeting" and "overtime" but not in "call", and no tag is named
    // just "e", so the create row is offered beside the matches. The chosen g2 and g4 are among
    // those matches and show their check marks.
    QuorvelTest::typeText(view->window(), QStringLiteral("e"));
    auto* tagModel = picker->property("pickerModel").value<TagPickerModel*>();
    ASSERT_TRUE(runUntil([&] { return tagModel->rowIds().contains(QStringLiteral("create")); }));
    // Puts a highlight on a row for the picture.
    QTest::keyClick(view->window(), Qt::Key_Down);
    view->saveScreen(QStringLiteral("tag-picker"));
    expectNoWarnings(*view);
}

TEST_F(Pickers, AQmlCallerRefusesPairs)
{
    // The refusal comes from the host's QML through this property, where the first test sets a C++
    // function on the model.
    auto view = load({{QStringLiteral("refusedProjects"), QStringList{QStringLiteral("p2"), QStringLiteral("p1")}}});
    QQuickItem* picker = open(*view, "openProjects", QStringLiteral("projectPicker"));
    ASSERT_NE(picker, nullptr);
    auto* pickerModel = picker->property("pickerModel").value<ProjectPickerModel*>();
    ASSERT_NE(pickerModel, nullptr);
    // A refusal is judged for a project and task together: p1 by itself drops out while its task
    // t1 can still be chosen.
    const QStringList ids = pickerModel->selectableIds();
    EXPECT_FALSE(ids.contains(QStringLiteral("p2")));
    EXPECT_FALSE(ids.contains(QStringLiteral("p1"))) << "the project alone is refused";
    EXPECT_TRUE(ids.contains(QStringLiteral("t1"))) << "its tasks are not";
    EXPECT_TRUE(ids.contains(QStringLiteral("p3")));
    expectNoWarnings(*view);
}
