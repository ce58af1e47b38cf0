#include "support/DarkPalette.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;
using QuorvelTest::darkPalette;

namespace {

using QuorvelTest::centre;

// The gallery with the field button hovered and the filter popover open.
void renderGallery(const QString& screen)
{
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/KitGallery.qml")), {}, QSize(960, 660));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view.show());

    auto* field = view.find<QQuickItem>(QStringLiteral("fieldButton"));
    auto* menu = view.find<QQuickItem>(QStringLiteral("filterMenu"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("Accessible.name"), QVariant());

    // The pointer comes to rest on the field button (hover follows the
    // second move); the popover opens without it (an open popover takes the
    // hover of the items under it).
    QTest::mouseMove(view.window(), centre(field) - QPoint(2, 2));
    QTest::mouseMove(view.window(), centre(field));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("hovered").toBool(); }));
    auto* popover = menu->property("popover").value<QObject*>();
    ASSERT_NE(popover, nullptr);
    QMetaObject::invokeMethod(popover, "open");
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover->property("opened").toBool(); }));

    EXPECT_FALSE(view.saveScreen(screen).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(KitGalleryScreen, SavesTheKitLightAndDark)
{
    const QPalette original = QGuiApplication::palette();
    renderGallery(QStringLiteral("kit-light"));
    QGuiApplication::setPalette(darkPalette());
    renderGallery(QStringLiteral("kit-dark"));
    QGuiApplication::setPalette(original);
}
