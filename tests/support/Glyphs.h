#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace QuorvelTest {

// The pixels of an item's middle (a square of 60% of its smaller side) that
// stand apart from the commonest colour there, its background: a button
// whose symbol is blank has none.
inline int glyphPixels(const QImage& screen, QQuickItem* item)
{
    const QRectF box = item->mapRectToScene(item->boundingRect());
    const qreal side = std::min(box.width(), box.height()) * 0.6;
    const QPoint middle = (box.center() * screen.devicePixelRatio()).toPoint();
    const int half = int(side * screen.devicePixelRatio() / 2);
    QHash<QRgb, int> counts;
    QList<QColor> pixels;
    for (int y = middle.y() - half; y <= middle.y() + half; ++y)
        for (int x = middle.x() - half; x <= middle.x() + half; ++x) {
            if (!screen.rect().contains(x, y)) continue;
            const QRgb rgb = screen.pixel(x, y);
            ++counts[rgb];
            pixels << QColor(rgb);
        }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) std::tie(background, most) = std::tuple(it.key(), it.value());
    const QColor ground(background);
    int apart = 0;
    for (const QColor& pixel : pixels)
        if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
                + std::abs(pixel.blue() - ground.blue()) > 90)
            ++apart;
    return apart;
}

// The icon theme a session's platform theme chose ("hicolor" under a bare
// window manager, "" offscreen), set while it lives, with no fallback; the
// app's own start (Quorvel::useIconTheme) then runs over it. The process's
// theme, fallback and search paths come back after.
class SessionIconTheme {
public:
    explicit SessionIconTheme(const QString& name)
    {
        QIcon::setFallbackThemeName(QString());
        QIcon::setThemeName(name);
    }
    ~SessionIconTheme()
    {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(fallback);
        QIcon::setThemeName(theme);
    }
    SessionIconTheme(const SessionIconTheme&) = delete;
    SessionIconTheme& operator=(const SessionIconTheme&) = delete;

private:
    QString theme = QIcon::themeName();
    QString fallback = QIcon::fallbackThemeName();
    QStringList paths = QIcon::themeSearchPaths();
};

} // namespace QuorvelTest
