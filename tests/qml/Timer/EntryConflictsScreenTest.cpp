// The conflicts view against the stateful stand-in: two entries changed on
// another device while changes of this device waited, one of them a delete.

#include "integration/Workspace/TrackerHarness.h"
#include "support/LoadedView.h"

#include "Timer/Editor/EntryConflictsModel.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace TrackerTesting;
using QuorvelTest::LoadedView;

namespace {

// The items of that name under `item`, in the visual tree.
int countItems(QQuickItem* item, const QString& name)
{
    // The item itself counts too. The walk follows childItems, because rows made by a view or
    // repeater are visual children and need not be QObject children.
    int count = item->objectName() == name ? 1 : 0;
    for (QQuickItem* child : item->childItems()) count += countItems(child, name);
    return count;
}

class EntryConflictsScreenTest : public TrackerHarness {
protected:
    void TearDown() override
    {
        view.reset();
        // Objects given to deleteLater go only when their event is delivered, so it is sent here,
        // before the harness takes down what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TrackerHarness::TearDown();
    }

    void makeConflicts()
    {
        seed(QStringLiteral("a"), QStringLiteral("Design review with the client about the new landing page, "
                                                 "its copy, the pricing table and the sign-up flow"),
             0, 60);
        seed(QStringLiteral("b"), QStringLiteral("Planning"), 90, 120);
        openTracker();
        // The tracker loads both entries before they change on the server, so its own changes
        // below start from the older versions.
        run(tracker->load());
        changeElsewhere(QStringLiteral("a"), QStringLiteral("Design review"));
        changeElsewhere(QStringLiteral("b"), QStringLiteral("Planning, moved"));
        auto a = *tracker->entry(QStringLiteral("a"));
        // Everything but the description is carried over from the entry, so the save changes that
        // field alone.
        QuorvelKit::EntryRequest request{QuorvelKit::details(a), a.start, a.stop, std::nullopt};
        request.details.description = a.description + QStringLiteral(" (with notes)");
        run(tracker->save(a, std::move(request), a.id));
        run(tracker->delete_(*tracker->entry(QStringLiteral("b"))));
        // Both refusals must be recorded and the sending finished before the view opens, or it
        // could show fewer rows.
        ASSERT_TRUE(runUntil([&] { return outbox->conflicts().size() == 2 && !outbox->isFlushing(); }));
    }

    void open()
    {
        // An empty QVariant reaches QML as undefined, so the view gets no callback for "done".
        view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Timer/Editor/EntryConflicts.qml"),
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(tracker.get()))},
                        {QStringLiteral("done"), QVariant()}},
            QSize(520, 380));
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
    }

    std::unique_ptr<LoadedView> view;
};

TEST_F(EntryConflictsScreenTest, TwoRowsOneOfThemDeleted)
{
    makeConflicts();
    open();
    auto* model = view->root()->property("conflicts").value<Quorvel::EntryConflictsModel*>();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rows().size(), 2);
    // Counts the rows on screen as well, since the model can hold two while the view builds fewer.
    EXPECT_EQ(countItems(qobject_cast<QQuickItem*>(view->root()), QStringLiteral("conflictRow")), 2);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("conflicts")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
