#include "support/AppWindows.h"

#include "support/Paths.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

namespace QuorvelTest {

QString saveWindow(QQuickWindow* window, const QString& name)
{
    if (!window) return QString();
    const QImage image = window->grabWindow();
    if (image.isNull()) return QString();
    const QString dir = buildDir() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}

QObject* findInItems(QQuickItem* item, const QString& objectName)
{
    if (!item) return nullptr;
    if (item->objectName() == objectName) return item;
    for (QQuickItem* child : item->childItems())
        if (QObject* found = findInItems(child, objectName)) return found;
    return nullptr;
}

QObject* findInWindow(QQuickWindow* window, const QString& objectName)
{
    if (!window) return nullptr;
    if (QObject* found = window->findChild<QObject*>(objectName)) return found;
    return findInItems(window->contentItem(), objectName);
}

} // namespace QuorvelTest
