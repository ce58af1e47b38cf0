#include "Kit/Brand.h"
#include "Kit/IconTheme.h"
#include "Kit/SymbolTable.h"

#include "support/LoadedView.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Quorvel::SymbolTable;
using QuorvelTest::LoadedView;

namespace {

// The symbol names the views name literally: the string literals of the
// `name:` lines inside a SymbolIcon block, and of every `systemImage:` line.
QSet<QString> symbolNamesUsedByViews()
{
    QSet<QString> names;
    static const QRegularExpression literal(QStringLiteral("\"([^\"]*)\""));
    QDirIterator files(QStringLiteral(":/Quorvel"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        int depth = 0;
        int symbolDepth = -1; // the depth inside a SymbolIcon block
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString code = line.trimmed();
            if (code.startsWith(QLatin1String("SymbolIcon {")) || code.contains(QLatin1String(": SymbolIcon {")))
                symbolDepth = depth + 1;
            const bool namesSymbols = (symbolDepth == depth && code.startsWith(QLatin1String("name:")))
                || code.startsWith(QLatin1String("systemImage:"));
            if (namesSymbols)
                for (const QRegularExpressionMatch& m : literal.globalMatch(code)) names.insert(m.captured(1));
            depth += int(code.count(QLatin1Char('{'))) - int(code.count(QLatin1Char('}')));
            if (symbolDepth > depth) symbolDepth = -1;
        }
    }
    return names;
}

} // namespace

// Every row names an icon of the theme or a drawing of ours, so a missing
// icon fails here instead of showing blank.
TEST(Symbols, EveryRowResolves)
{
    ASSERT_FALSE(QIcon::themeName().isEmpty());
    for (const Quorvel::SymbolRow& row : SymbolTable::rows()) {
        SCOPED_TRACE(row.symbol);
        const QString icon = QString::fromLatin1(row.iconName);
        const QString drawing = QString::fromLatin1(row.drawing);
        EXPECT_NE(icon.isEmpty(), drawing.isEmpty()); // one or the other
        if (!icon.isEmpty()) {
            EXPECT_TRUE(icon.endsWith(QLatin1String("-symbolic")));
            EXPECT_TRUE(QIcon::hasThemeIcon(icon)) << icon.toStdString();
        } else {
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/Quorvel/Kit/Symbols/") + drawing + QStringLiteral(".qml")));
        }
    }
    EXPECT_TRUE(QFile::exists(SymbolTable::placeholderDrawing().toString().mid(3)));
}

// A bare X session's generic platform theme is "hicolor", which has none of
// the symbolic icons: the symbols (the pickers' check marks among them) are
// then looked up in Adwaita, not left blank, and the platform's theme stays.
TEST(Symbols, AThemeWithoutSymbolicIconsLooksThemUpInAdwaita)
{
    const QString before = QIcon::themeName();
    for (const char* platform : {"hicolor", "Adwaita", ""}) {
        SCOPED_TRACE(platform);
        QIcon::setThemeName(QString::fromLatin1(platform));
        Quorvel::useIconTheme();
        EXPECT_EQ(QIcon::themeName(), *platform ? QString::fromLatin1(platform) : QStringLiteral("Adwaita"));
        const QString checkmark = SymbolTable().iconName(QStringLiteral("checkmark"));
        EXPECT_FALSE(checkmark.isEmpty());
        EXPECT_TRUE(QIcon::hasThemeIcon(checkmark));
    }
    QIcon::setThemeName(before);
}

// Where no theme is found the symbol falls back to its drawing, and it is
// the theme's icon again once the themes are back: the answers follow where
// the themes are looked for.
TEST(Symbols, TheIconFollowsWhereThemesAreLookedFor)
{
    const QStringList paths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    SymbolTable table;
    ASSERT_FALSE(table.iconName(QStringLiteral("checkmark")).isEmpty());

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setFallbackSearchPaths({});
    EXPECT_TRUE(table.iconName(QStringLiteral("checkmark")).isEmpty());
    EXPECT_TRUE(table.drawing(QStringLiteral("checkmark")).isValid());

    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
    EXPECT_EQ(table.iconName(QStringLiteral("checkmark")), QStringLiteral("object-select-symbolic"));
}

// Every symbol name the views use has a row.
TEST(Symbols, EveryNameTheViewsUseHasARow)
{
    const QSet<QString> used = symbolNamesUsedByViews();
    // The scan sees the kit's own symbols (else it reads nothing).
    for (const char* known : {"magnifyingglass", "chevron.down", "checkmark.square.fill", "square",
                              "exclamationmark.triangle.fill", "info.circle.fill"})
        EXPECT_TRUE(used.contains(QLatin1String(known))) << known;
    for (const QString& name : used) EXPECT_NE(SymbolTable::row(name), nullptr) << name.toStdString();
}

// A theme icon takes the colour in every opaque pixel; an unknown name shows
// the placeholder drawing.
TEST(Symbols, DrawsTintedThemeIconsAndAPlaceholderForUnknownNames)
{
    LoadedView icon(QStringLiteral("qrc:/Quorvel/Kit/SymbolIcon.qml"),
                    {{QStringLiteral("name"), QStringLiteral("magnifyingglass")},
                     {QStringLiteral("color"), QColor(255, 0, 0)},
                     {QStringLiteral("size"), 32}});
    ASSERT_TRUE(icon.show()) << icon.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(icon.find<QQuickItem>(QStringLiteral("themeIcon"))->isVisible());
    const QImage image = icon.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            EXPECT_EQ(pixel.green(), pixel.blue()) << x << "," << y; // red over white, nothing else
            if (pixel.red() > 200 && pixel.green() < 60) ++red;
        }
    EXPECT_GT(red, 20);

    LoadedView unknown(QStringLiteral("qrc:/Quorvel/Kit/SymbolIcon.qml"), {{QStringLiteral("name"), QStringLiteral("no.such.symbol")}});
    ASSERT_TRUE(unknown.show());
    EXPECT_FALSE(unknown.find<QQuickItem>(QStringLiteral("themeIcon"))->isVisible());
    auto* drawing = unknown.find<QQuickItem>(QStringLiteral("drawing"));
    ASSERT_NE(drawing, nullptr);
    EXPECT_NE(drawing->property("item").value<QQuickItem*>(), nullptr);
    EXPECT_TRUE(icon.warnings().isEmpty() && unknown.warnings().isEmpty())
        << (icon.warnings() + unknown.warnings()).join(QLatin1Char('\n')).toStdString();
}

// Light or dark follows the application palette, read again when it changes.
TEST(Brand, FollowsTheApplicationPalette)
{
    const QPalette original = QGuiApplication::palette();
    Quorvel::Brand brand;
    EXPECT_FALSE(brand.dark());
    const QColor lightText = brand.brandText();
    QSignalSpy changed(&brand, &Quorvel::Brand::appearanceChanged);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x22, 0x22, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(brand.dark());
    EXPECT_NE(brand.brandText(), lightText);
    EXPECT_EQ(brand.selectionFill(), QColor::fromRgbF(0xF0 / 255.0f, 0xF0 / 255.0f, 0xF0 / 255.0f, 0.08f));
    EXPECT_EQ(brand.brandInk(), QColor(20, 21, 24));

    QGuiApplication::setPalette(original);
    EXPECT_FALSE(brand.dark());
    EXPECT_EQ(changed.count(), 2);
}
