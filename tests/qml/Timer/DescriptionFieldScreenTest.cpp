// The description line with "Previous entries", and a plain description
// field with completion, over a signed-in app model on the stateful
// stand-in: the panel's picture, the keys and the pointer.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Entries/EntryDetails.h"
#include "Timer/DescriptionFieldModel.h"
#include "Timer/DescriptionSuggestionsModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using Quorvel::DescriptionFieldModel;
using Quorvel::DescriptionSuggestionsModel;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

QJsonObject suggestion(const char* description, const char* projectId = nullptr, const char* taskId = nullptr)
{
    // An id that is not given leaves its key out altogether instead of storing null:
    // suggestion("", "p4") has a projectId and no taskId.
    QJsonObject s{{"description", description}, {"tagIds", QJsonArray()}, {"isBillable", false}, {"shares", QJsonArray()}};
    if (projectId) s.insert("projectId", projectId);
    if (taskId) s.insert("taskId", taskId);
    return s;
}

class DescriptionFieldScreen : public AppModelHarness {
protected:
    // The server has its lists before the model is made and goes online, so what the model loads
    // already includes them. A fatal failure here keeps the test body from running, so the bodies
    // use the pointers without checking them again.
    void SetUp() override
    {
        AppModelHarness::SetUp();
        auto& lists = server.catalog();
        lists.setClients(workspace, {StandinCatalog::client("c1", "Acme Inc"), StandinCatalog::client("c2", "Globex")});
        lists.setProjects(
            workspace,
            {StandinCatalog::project("p1", "Website redesign",
                                     {{"clientId", "c1"},
                                      {"color", "#0B83D9"},
                                      {"tasks", QJsonArray{StandinCatalog::task("t1", "p1", "Design")}}}),
             StandinCatalog::project("p2", "Internal tools", {{"color", "#9E5BD9"}}),
             StandinCatalog::project("p3", "Support desk", {{"clientId", "c2"}, {"color", "#2DA608"}}),
             StandinCatalog::project("p4", "Mobile app", {{"clientId", "c1"}, {"color", "#D94182"}})});
        // focusWithRows waits for exactly five rows, so a change in number here needs the same
        // change there. The last two are edge cases: an empty description, whose row is named "No
        // description", and the project id "gone", which the list above does not contain.
        server.workspace().setSuggestions(
            workspace, QJsonArray{suggestion("Design review for the checkout pages", "p1", "t1"),
                                  suggestion("Weekly planning", "p2"), suggestion("Customer call", "p3"),
                                  suggestion("", "p4"), suggestion("Invoice follow-up", "gone")});
        // "desi" has to leave two of these, and the second must be "Design system notes", because
        // the plain field's test picks it by position.
        server.workspace().setDescriptions(
            workspace, QJsonArray{"Design review", "Design system notes", "Review PR", "Lunch"});
        storeSignIn();
        model = makeModel();
        startOnline();

        // The tracker is cast to QObject* so that the QVariant holds a plain object pointer, which
        // QML takes without knowing the C++ type.
        view = std::make_unique<LoadedView>(
            QuorvelTest::fixtureUrl(QStringLiteral("views/DescriptionFieldHost.qml")),
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}});
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        description = view->root()->property("description").value<QQuickItem*>();
        ASSERT_NE(description, nullptr);
        // value<>() gives null when the property is absent or holds another type, and the
        // assertion below catches that.
        entries = description->property("fieldModel").value<DescriptionFieldModel*>();
        field = view->find<QQuickItem>(QStringLiteral("descriptionField"));
        panel = description->property("panel").value<QObject*>();
        ASSERT_TRUE(entries && field && panel);
    }

    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when there may be no view yet.
        if (view) {
            EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
        }
        // The view goes before the harness, because its QML still refers to the model's tracker.
        view.reset();
        AppModelHarness::TearDown();
    }

    // Clicks into the description and waits for the panel with every row.
    void focusWithRows()
    {
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(field));
        ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
        ASSERT_TRUE(runUntil([&] { return entries->rows().rowCount() == 5 && panel->property("visible").toBool(); }));
        // Laid out: every row sits below the header.
        ASSERT_TRUE(runUntil([&] {
            // An item that is not yet placed has y 0, and a click at its centre would land
            // elsewhere. The last row stands for the ones above it.
            QQuickItem* last = item(QStringLiteral("suggestion:Invoice follow-up"));
            return last && last->y() > 0;
        }));
    }

    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }

    // Owns the tree that the raw pointers below point into; they are good only while it lives.
    std::unique_ptr<LoadedView> view;
    QQuickItem* description = nullptr;
    DescriptionFieldModel* entries = nullptr;
    QQuickItem* field = nullptr;
    QObject* panel = nullptr;
};

} // namespace

TEST_F(DescriptionFieldScreen, PreviousEntriesWithAHighlightedRow)
{
    focusWithRows();
    // No row is highlighted at first, so the first Down lands on "Design review for the checkout
    // pages" and the second on "Weekly planning". A row's id comes from the suggestion's content,
    // so the expected id is built from the same description and project.
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Down);
    ASSERT_EQ(entries->highlighted(), QuorvelKit::id(QuorvelAPI::TimeEntrySuggestion{
                                          .description = QStringLiteral("Weekly planning"),
                                          .projectId = QStringLiteral("p2")}));
    QQuickItem* unnamed = item(QStringLiteral("suggestion:No description"));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(field->hasActiveFocus()) << "the panel never takes the focus";
    view->saveScreen(QStringLiteral("description-field"));

    // Return picks the highlighted entry; the host takes its description.
    QTest::keyClick(view->window(), Qt::Key_Return);
    // The host writes a pick as description/project id. Return on a highlighted row counts as a
    // pick alone, so submits stays 0.
    EXPECT_EQ(view->root()->property("picks").toStringList(), QStringList{QStringLiteral("Weekly planning/p2")});
    EXPECT_EQ(view->root()->property("submits").toInt(), 0);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Weekly planning"));
    EXPECT_TRUE(field->hasActiveFocus());
}

TEST_F(DescriptionFieldScreen, ThePointerHighlightsAndPicks)
{
    focusWithRows();
    QQuickItem* call = item(QStringLiteral("suggestion:Customer call"));
    ASSERT_NE(call, nullptr);
    QTest::mouseMove(view->window(), centre(call));
    // One pixel further, so that the row sees the pointer move within it and not only arrive.
    QTest::mouseMove(view->window(), centre(call) + QPoint(1, 0));
    ASSERT_TRUE(runUntil([&] { return entries->highlighted().has_value(); }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(call));
    EXPECT_EQ(view->root()->property("picks").toStringList(), QStringList{QStringLiteral("Customer call/p3")});
    EXPECT_TRUE(field->hasActiveFocus()) << "a click leaves the focus in the field";
}

TEST_F(DescriptionFieldScreen, TypingNarrowsAndEscapeHidesThenLeaves)
{
    focusWithRows();
    QuorvelTest::typeText(view->window(), QStringLiteral("call"));
    // Of the five descriptions only "Customer call" contains "call".
    ASSERT_TRUE(runUntil([&] { return entries->rows().rowCount() == 1; }));
    EXPECT_EQ(view->root()->property("text").toString(), QStringLiteral("call"));

    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !panel->property("visible").toBool(); }));
    EXPECT_TRUE(field->hasActiveFocus()) << "the first Escape only hides the list";
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !field->hasActiveFocus(); }));
    EXPECT_FALSE(description->property("isFocused").toBool());

    // Return without a chosen row submits.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(field));
    ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(view->window(), Qt::Key_Return);
    // Nothing is highlighted after the field is entered again, so the same key that picked an
    // entry in the first test submits here.
    EXPECT_EQ(view->root()->property("submits").toInt(), 1);
    EXPECT_TRUE(view->root()->property("picks").toStringList().isEmpty());
}

TEST_F(DescriptionFieldScreen, APlainFieldCompletesTheWholeText)
{
    auto* partField = view->find<QQuickItem>(QStringLiteral("partField"));
    auto* completion = view->root()->property("completion").value<QQuickItem*>();
    ASSERT_TRUE(partField && completion);
    // The plain field has a suggestions model and a panel of its own, apart from those SetUp took.
    auto* found = completion->property("suggestionsModel").value<DescriptionSuggestionsModel*>();
    auto* list = completion->property("panel").value<QObject*>();
    ASSERT_TRUE(found && list);

    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(partField));
    ASSERT_TRUE(runUntil([&] { return partField->hasActiveFocus(); }));
    QuorvelTest::typeText(view->window(), QStringLiteral("desi"));
    // The keys below need rows to move through, so both the two matches and the open panel are
    // awaited.
    ASSERT_TRUE(runUntil([&] { return found->found().size() == 2 && list->property("visible").toBool(); }));
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Return);
    EXPECT_EQ(partField->property("text").toString(), QStringLiteral("Design system notes"));
    // The text has to reach the host's property as well as the field.
    EXPECT_EQ(view->root()->property("partText").toString(), QStringLiteral("Design system notes"));
    EXPECT_FALSE(list->property("visible").toBool());

    // A click chooses as well, and the focus stays in the field.
    QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
    // The selection made by Ctrl+A is replaced by the first letter, so the search is for "rev" and
    // not for the old text with "rev" at its end.
    QuorvelTest::typeText(view->window(), QStringLiteral("rev"));
    QQuickItem* review = nullptr;
    // "Design review" contains "rev" too, so the row is found by its name and not by its position.
    ASSERT_TRUE(runUntil([&] { return (review = item(QStringLiteral("description:Review PR"))) && review->isVisible(); }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(review));
    EXPECT_EQ(view->root()->property("partText").toString(), QStringLiteral("Review PR"));
    EXPECT_TRUE(partField->hasActiveFocus());
    // The host's list keeps both choices in order, the one by key and the one by click.
    EXPECT_EQ(view->root()->property("chosen").toStringList(),
              (QStringList{QStringLiteral("Design system notes"), QStringLiteral("Review PR")}));
}
