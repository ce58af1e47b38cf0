/*
 * Loads the small project views on their own and checks what they make of plain text properties:
 * the dot's fill colour and size, and the label's wording with and without a task and client. Each
 * case builds a fresh view, so nothing carries over between them.
 */
#include "support/LoadedView.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

namespace {

// The colour sits on the first child, not on the root. Without children the result is an invalid
// colour that matches no case. The root must exist, so callers assert it first.
QColor fill(const LoadedView& view)
{
    const QList<QQuickItem*> children = qobject_cast<QQuickItem*>(view.root())->childItems();
    return children.isEmpty() ? QColor() : children.first()->property("color").value<QColor>();
}

} // namespace

// A project's colour text goes through the app's one reading, never QML's
// own colour conversion ("#fff" is the number 0xFFF, not white).
TEST(ProjectDot, ReadsTheColourTextLikeEveryProjectColour)
{
    // Only the low 24 bits count: "#12345678" drops 0x12 and leaves 0x34, 0x56, 0x78, which is 52,
    // 86, 120. Text that is no number, like "red", gives the grey.
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"#FF8800", QColor(255, 136, 0)},
        {"#fff", QColor(0, 15, 255)},
        {"#12345678", QColor(52, 86, 120)},
        {"red", QColor(128, 128, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedView view(QStringLiteral("qrc:/Quorvel/Projects/ProjectDot.qml"),
                        {{QStringLiteral("color"), QString::fromUtf8(c.text)}, {QStringLiteral("size"), 9}});
        ASSERT_NE(view.root(), nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fill(view), c.expected);
        EXPECT_EQ(qobject_cast<QQuickItem*>(view.root())->implicitWidth(), 9);
    }
}

TEST(ProjectLabel, ShowsNameTaskAndClient)
{
    LoadedView view(QStringLiteral("qrc:/Quorvel/Projects/ProjectLabel.qml"),
                    {{QStringLiteral("projectName"), QStringLiteral("Website")},
                     {QStringLiteral("projectColor"), QStringLiteral("#4A90D9")},
                     {QStringLiteral("taskName"), QStringLiteral("Design")},
                     {QStringLiteral("clientName"), QStringLiteral("Acme")}});
    ASSERT_TRUE(view.show()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view.find<QQuickItem>(QStringLiteral("name"))->property("text").toString(), QStringLiteral("Website · Design"));
    EXPECT_TRUE(view.find<QQuickItem>(QStringLiteral("client"))->isVisible());

    // Without a task the name stands alone, with no separator left behind.
    LoadedView bare(QStringLiteral("qrc:/Quorvel/Projects/ProjectLabel.qml"),
                    {{QStringLiteral("projectName"), QStringLiteral("Website")}, {QStringLiteral("projectColor"), QString()}});
    ASSERT_TRUE(bare.show());
    EXPECT_EQ(bare.find<QQuickItem>(QStringLiteral("name"))->property("text").toString(), QStringLiteral("Website"));
    EXPECT_FALSE(bare.find<QQuickItem>(QStringLiteral("client"))->isVisible());
    EXPECT_TRUE(view.warnings().isEmpty() && bare.warnings().isEmpty());
}
