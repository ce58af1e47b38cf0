// Digits of one width where the app draws times, durations and tracked
// time, in the main window as the app hosts it: the Projects table's Tracked
// cells, a project's tasks sheet and the calendar blocks' project lines take
// the kit's even-digit family. The family is fixed to one no view has by
// default, so a text that skips the style shows; the rule's own family has
// ten digits of one advance.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "qml/VisibleItems.h"
#include "support/LoadedView.h"

#include "Catalog/ProjectsView/ProjectsViewModel.h"
#include "Kit/Brand.h"
#include "Services/Desktop/Desktop.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

using namespace AppModelTesting;
using QuorvelStandin::StandinCatalog;

namespace {

using QuorvelTest::findVisibleItem;

// QFont::family() returns the name that was asked for even when Qt draws with a substitute, so a
// match with this name alone would not show that the font is there. SetUp therefore asserts that
// it is installed.
const QString fixedFamily = QStringLiteral("DejaVu Sans Mono");

// Reads the font through the property system, because the QML text's C++ class is private to Qt.
// An item with no font property gives a default QFont, which fails the comparison with fixedFamily
// instead of crashing.
QString familyOf(const QQuickItem* text) { return text->property("font").value<QFont>().family(); }

// Collects in depth-first order all items of one object name, since the delegates of a table share
// it. It appends to `found` without clearing it, so the caller does that before a new search.
void visibleNamed(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
{
    // In Qt Quick isVisible() is already false for a child of a hidden item, so leaving the whole
    // subtree here loses no match.
    if (!from || !from->isVisible()) return;
    if (from->objectName() == name) found.append(from);
    for (QQuickItem* child : from->childItems()) visibleNamed(child, name, found);
}

// The test calls open() for a place, then reads its texts with texts(). Server data has to be in
// place before open(), which makes the model and waits for the two projects.
class EvenDigitsScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        ASSERT_TRUE(QFontDatabase::families().contains(fixedFamily));
        // The setting is static and so holds for the whole process. It is made before a window
        // loads, so that the views read it from their first frame, and TearDown lifts it again.
        Quorvel::Brand::fixEvenDigitsFamily(fixedFamily);
        // The numbers fit the test's table: two projects give at least two Tracked cells, and the
        // single task of p1 gives the one row of the tasks sheet.
        server.catalog().setProjects(
            workspace,
            QJsonArray{StandinCatalog::project(QStringLiteral("p1"), QStringLiteral("Website"),
                                               {{"color", "#4A90D9"}, {"trackedSeconds", 7200},
                                                {"tasks", QJsonArray{StandinCatalog::task(QStringLiteral("t1"), QStringLiteral("p1"),
                                                                                          QStringLiteral("Login page"), false,
                                                                                          {{"trackedSeconds", 1800}})}}}),
                       StandinCatalog::project(QStringLiteral("p2"), QStringLiteral("Docs"),
                                               {{"color", "#E8833A"}, {"trackedSeconds", 3600}})});
        // Minute 540 lies after both entries, which end at minutes 150 and 300, so neither reaches
        // past the current time.
        now = minute(9 * 60);
        entry(QStringLiteral("e1"), QStringLiteral("Homepage"), 0, 150, QStringLiteral("p1"));
        entry(QStringLiteral("e2"), QStringLiteral("Guides"), 160, 300, QStringLiteral("p2"));
        storeSignIn();
    }
    void TearDown() override
    {
        // The window was loaded over references to the model and the desktop, so it goes before
        // the base class takes those down.
        view.reset();
        // Without this the fixed family would carry over into later tests of the same process.
        Quorvel::Brand::fixEvenDigitsFamily(std::nullopt);
        WithAppDesktop::TearDown();
    }

    void entry(const QString& id, const QString& description, int startMinute, int stopMinute, const QString& project)
    {
        server.timeEntries().put(workspace, QJsonObject{{"id", id},
                                                        {"description", description},
                                                        {"projectId", project},
                                                        {"tagIds", QJsonArray()},
                                                        {"isBillable", false},
                                                        {"shares", QJsonArray()},
                                                        {"start", isoText(minute(startMinute))},
                                                        {"stop", isoText(minute(stopMinute))}});
    }

    // Runs once per place. The section is stored before the model and window are made, so they
    // start on it. A failed ASSERT here leaves this method but not the test, which is why the
    // caller checks HasFatalFailure() afterwards.
    void open(const QString& section)
    {
        defaults->setValue(QStringLiteral("section"), section);
        model = makeModel();
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 800));
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        // Waits for both projects by themselves, without taking the Loaded state as proof that the
        // catalog has them.
        ASSERT_TRUE(runUntil([&] { return model->tracker()->catalog().projects().size() == 2; }));
    }

    // The visible texts of that name once `count` of them show.
    QList<QQuickItem*> texts(const QString& name, qsizetype count)
    {
        // Emptied on each poll, or the same item would be counted again and pointers to delegates
        // replaced meanwhile would stay in the list. After ten seconds the list is returned as it
        // is, possibly short, and the caller asserts its size.
        QList<QQuickItem*> found;
        runUntil([&] {
            found.clear();
            visibleNamed(view->window()->contentItem(), name, found);
            return found.size() >= count;
        }, 10000);
        return found;
    }

    std::unique_ptr<QuorvelTest::LoadedView> view;
};

} // namespace

// The rule: the application font's family when its ten digits are of one
// advance, else the fixed-pitch family; either way the digits are even.
TEST(EvenDigits, TheKitsFamilyHasDigitsOfOneWidth)
{
    // Lifts a fixed family first, so that the rule itself is measured and not an override.
    Quorvel::Brand::fixEvenDigitsFamily(std::nullopt);
    for (const QFont& base : {QGuiApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont),
                              QFontDatabase::systemFont(QFontDatabase::FixedFont)}) {
        SCOPED_TRACE(base.family().toStdString());
        QFont even(Quorvel::Brand::evenDigitsFamily(base));
        even.setPixelSize(13);
        EXPECT_TRUE(Quorvel::Brand::digitsOfOneWidth(even)) << even.family().toStdString();
    }
    // The overload without an argument has to agree with the static rule applied to the
    // application's font.
    Quorvel::Brand brand;
    EXPECT_EQ(brand.evenDigitsFamily(), Quorvel::Brand::evenDigitsFamily(QGuiApplication::font()));
}

// A table over the views: each named text, where the app shows it, is drawn
// in the even-digit family.
TEST_F(EvenDigitsScreenTest, TimesAndTrackedTimeUseDigitsOfOneWidth)
{
    // `text` is the object name to look for, `count` the least number of such texts, and `show` an
    // optional step that brings them up once the section is open.
    struct Place {
        const char* name;
        const char* section;
        const char* text;
        qsizetype count;
        std::function<void()> show;
    };
    const Place places[] = {
        {"the projects table's Tracked cells", "projects", "trackedCell", 2, {}},
        {"a project's tasks sheet", "projects", "taskTracked", 1,
         [&] {
             auto* projects = findVisibleItem(view->window()->contentItem(), QStringLiteral("ProjectsView"));
             // An ASSERT in a lambda returns from the lambda alone, so the loop checks
             // HasFatalFailure() after calling it.
             ASSERT_NE(projects, nullptr);
             auto* viewModel = projects->property("viewModel").value<Quorvel::ProjectsViewModel*>();
             ASSERT_NE(viewModel, nullptr);
             viewModel->perform(QStringLiteral("p1"), QStringLiteral("tasks"));
         }},
        {"the calendar blocks' project lines", "calendar", "projectLine", 2, {}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        open(QString::fromLatin1(place.section));
        ASSERT_FALSE(HasFatalFailure());
        if (place.show) {
            // The result is not used: if the view does not come, the `show` step fails on its own
            // assertion.
            runUntil([&] { return findVisibleItem(view->window()->contentItem(), QStringLiteral("ProjectsView")) != nullptr; }, 10000);
            place.show();
            ASSERT_FALSE(HasFatalFailure());
        }
        const QList<QQuickItem*> found = texts(QString::fromLatin1(place.text), place.count);
        // With an empty list the loop below would compare nothing and pass.
        ASSERT_GE(found.size(), place.count);
        for (QQuickItem* text : found) {
            EXPECT_EQ(familyOf(text), fixedFamily) << place.text << " \"" << text->property("text").toString().toStdString()
                                                   << "\" skips the even-digit style";
        }
        EXPECT_FALSE(view->saveScreen(QStringLiteral("even-digits-") + QString::fromLatin1(place.text)).isEmpty());
        EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
        // Taken down in the reverse of the order open() built them, so the window goes before the
        // desktop and model it refers to and the next place starts afresh.
        view.reset();
        desktop.reset();
        model.reset();
    }
}
