/*
 * Loads the project dot and the project label from the app's QML resources and checks the colours,
 * texts and layout they end up with. Each test builds its own LoadedView with the initial
 * properties under test, stops if loading or showing fails, and then finds items by name and reads
 * their properties. Colours are compared as QColor values, except in the last test, which grabs
 * the window and counts pixels. The helpers dereference what they look up, so they rely on those
 * earlier checks and on the names existing in the QML.
 */
#include "support/LoadedView.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtQml/qqml.h>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

namespace {

// Reads the colour from the root's first visual child, so the painted shape has to stay the first
// child of the dot. Without children it returns an invalid QColor, which equals none of the
// expected colours and fails the comparison. The root must be a non-null QQuickItem, so callers
// assert it first.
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
    // Only the low 24 bits of the number count: "#fff" is 0x000FFF, giving red 0, green 15, blue
    // 255, and "#12345678" drops the 0x12 and leaves 0x34, 0x56, 0x78, which is 52, 86, 120. A
    // colour name is no number, so "red" falls back to the grey 128, 128, 128.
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
        LoadedView view(QStringLiteral("qrc:/Quorvel/Catalog/Projects/ProjectDot.qml"),
                        {{QStringLiteral("color"), QString::fromUtf8(c.text)}, {QStringLiteral("size"), 9}});
        ASSERT_NE(view.root(), nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fill(view), c.expected);
        EXPECT_EQ(qobject_cast<QQuickItem*>(view.root())->implicitWidth(), 9);
    }
}

// The name must exist in the view, because the result of the lookup is used unchecked.
QString textOf(const LoadedView& view, const QString& name)
{
    return view.find<QQuickItem>(name)->property("text").toString();
}

// QQuickItem::isVisible is the effective visibility, so this is also false when an ancestor of the
// item is hidden.
bool shows(const LoadedView& view, const QString& name) { return view.find<QQuickItem>(name)->isVisible(); }

TEST(ProjectLabel, ShowsNameTaskAndClientEachOnTheirOwn)
{
    LoadedView view(QStringLiteral("qrc:/Quorvel/Catalog/Projects/ProjectLabel.qml"),
                    {{QStringLiteral("projectName"), QStringLiteral("Website")},
                     {QStringLiteral("projectColor"), QStringLiteral("#4A90D9")},
                     {QStringLiteral("taskName"), QStringLiteral("Design")},
                     {QStringLiteral("clientName"), QStringLiteral("Acme")}});
    ASSERT_TRUE(view.show()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(textOf(view, QStringLiteral("name")), QStringLiteral("Website"));
    // The middle dot and the space belong to the item's own text, so hiding the task or the client
    // takes its separator away too.
    EXPECT_EQ(textOf(view, QStringLiteral("task")), QStringLiteral("\u00B7 Design"));
    EXPECT_EQ(textOf(view, QStringLiteral("client")), QStringLiteral("\u00B7 Acme"));
    EXPECT_EQ(view.find<QQuickItem>(QStringLiteral("name"))->property("color").value<QColor>(), QColor(0x4A, 0x90, 0xD9));
    // The dot is decoration: screen readers skip it.
    QQuickItem* dot = view.find<QQuickItem>(QStringLiteral("dot"));
    // Accessible is an attached property, which QObject::property cannot read by that dotted name;
    // an expression evaluated in the item's own QML context can.
    QQmlExpression ignored(qmlContext(dot), dot, QStringLiteral("Accessible.ignored"));
    EXPECT_TRUE(ignored.evaluate().toBool());
    QQmlExpression phrase(qmlContext(view.root()), view.root(), QStringLiteral("Accessible.name"));
    // The spoken phrase joins the parts with commas, without the middle dots of the visible texts.
    EXPECT_EQ(phrase.evaluate().toString(), QStringLiteral("Website, Design, Acme"));
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

TEST(ProjectLabel, UnreadableColoursGiveAGreyDotAndName)
{
    for (const char* colour : {"", "zz", "#", "0B83D9"}) {
        SCOPED_TRACE(colour);
        LoadedView view(QStringLiteral("qrc:/Quorvel/Catalog/Projects/ProjectLabel.qml"),
                        {{QStringLiteral("projectName"), QStringLiteral("Website")},
                         {QStringLiteral("projectColor"), QString::fromUtf8(colour)},
                         {QStringLiteral("clientName"), QStringLiteral("Acme")}});
        ASSERT_TRUE(view.show()) << view.warnings().join(QLatin1Char('\n')).toStdString();
        // "0B83D9" is the one readable entry: the "#" may be missing, while an empty text, "zz"
        // and a lone "#" give grey. The QByteArray makes == compare characters; two plain char
        // pointers would compare addresses.
        const QColor expected = QByteArray(colour) == "0B83D9" ? QColor(0x0B, 0x83, 0xD9) : QColor(128, 128, 128);
        EXPECT_EQ(view.find<QQuickItem>(QStringLiteral("name"))->property("color").value<QColor>(), expected);
        const QQuickItem* dot = view.find<QQuickItem>(QStringLiteral("dot"));
        // The dot's colour is on its first child, the same structure that fill() relies on.
        EXPECT_EQ(dot->childItems().first()->property("color").value<QColor>(), expected);
        // A client without a task: dot, name, "· Acme".
        EXPECT_FALSE(shows(view, QStringLiteral("task")));
        EXPECT_TRUE(shows(view, QStringLiteral("client")));
    }
}

TEST(ProjectLabel, ALongNameStaysOnOneLineBesideTheDot)
{
    // The 17 characters repeated 20 times make a name of 340 characters, far too long for a label
    // 160 wide.
    LoadedView view(QStringLiteral("qrc:/Quorvel/Catalog/Projects/ProjectLabel.qml"),
                    {{QStringLiteral("projectName"), QString(QStringLiteral("Website redesign ")).repeated(20)},
                     {QStringLiteral("projectColor"), QStringLiteral("#0B83D9")},
                     {QStringLiteral("width"), 160}},
                    QSize(160, 40));
    ASSERT_TRUE(view.show()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    const QQuickItem* name = view.find<QQuickItem>(QStringLiteral("name"));
    EXPECT_TRUE(name->property("truncated").toBool());
    // Truncation alone would also hold for a text that wraps and is then cut, so the line count is
    // checked as well.
    EXPECT_EQ(name->property("lineCount").toInt(), 1);
    // The name has to give up the space: the dot keeps its full width of 9 rather than being
    // squeezed.
    EXPECT_EQ(view.find<QQuickItem>(QStringLiteral("dot"))->width(), 9);
}

// A name with emoji draws them in colour from the colour emoji font the
// setup installs, not as empty boxes in the text's grey.
TEST(ProjectLabel, EmojiInANameDrawInColour)
{
    LoadedView view(QStringLiteral("qrc:/Quorvel/Catalog/Projects/ProjectLabel.qml"),
                    {{QStringLiteral("projectName"), QStringLiteral("\U0001F680\U0001F34E\U0001F49A")},
                     {QStringLiteral("projectColor"), QStringLiteral("#808080")}});
    ASSERT_TRUE(view.show()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    QQuickItem* name = view.find<QQuickItem>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    const QImage image = view.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    // The name's rectangle is rounded outwards to whole pixels and then cut to the image, so
    // pixelColor is never asked for a point outside it. An empty result leaves the count at 0 and
    // fails the test.
    const QRect box = name->mapRectToScene(name->boundingRect()).toAlignedRect() & image.rect();
    int coloured = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Grey has equal channels and scores 0, so the label's own #808080 never counts. A red
            // pixel of 220, 40, 40 scores 180 + 0 and does.
            if (std::abs(pixel.red() - pixel.green()) + std::abs(pixel.green() - pixel.blue()) > 60) ++coloured;
        }
    EXPECT_GT(coloured, 20);
}
