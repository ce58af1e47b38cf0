/*
 * Draws the kit's gallery twice, first under the palette the application already has and then
 * under a dark one built here, and saves a picture of each. Each pass loads its own view, brings
 * it into the same state with a hovered button and an open popover, and fails on any QML warning.
 * The palette belongs to the whole application, so it is set before the second load and put back
 * at the end.
 */
#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

namespace {

// No colour group is named in these calls, so each colour applies to active, inactive and disabled
// controls alike.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2E), base(0x1E, 0x1E, 0x21), text(0xEC, 0xEC, 0xEE);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4F));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x46));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1C));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x7E, 0xD8));
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Link, QColor(0x6C, 0xA8, 0xFF));
    return p;
}

// Gives the middle of the item in scene coordinates, which mouse events sent to the window use. An
// unscaled 100 by 30 item at (200, 50) gives (250, 65).
QPointF centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }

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
    QTest::mouseMove(view.window(), centre(field).toPoint() - QPoint(2, 2));
    QTest::mouseMove(view.window(), centre(field).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("hovered").toBool(); }));
    auto* popover = menu->property("popover").value<QObject*>();
    ASSERT_NE(popover, nullptr);
    QMetaObject::invokeMethod(popover, "open");
    // A popup counts as opened only when its enter transition has finished, so the picture does
    // not catch it half shown. This also fails if the call by name above found no such method.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover->property("opened").toBool(); }));

    EXPECT_FALSE(view.saveScreen(screen).isEmpty());
    // Checked last, so that warnings from loading, hovering and opening the popover all count.
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(KitGalleryScreen, SavesTheKitLightAndDark)
{
    const QPalette original = QGuiApplication::palette();
    renderGallery(QStringLiteral("kit-light"));
    QGuiApplication::setPalette(darkPalette());
    renderGallery(QStringLiteral("kit-dark"));
    // Reached even when a pass stops early, because a failed ASSERT returns only from
    // renderGallery; later tests in the process get the starting palette back.
    QGuiApplication::setPalette(original);
}
