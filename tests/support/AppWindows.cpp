#include "support/AppWindows.h"

#include "support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>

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

bool waitUntilOpaque(QQuickWindow* window, const QString& objectName, int ms)
{
    return QTest::qWaitFor(
        [&] {
            auto* item = qobject_cast<QQuickItem*>(findInWindow(window, objectName));
            if (!item) return false;
            for (; item; item = item->parentItem())
                if (item->opacity() < 1.0) return false;
            return true;
        },
        ms);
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

void releaseItems(QQuickWindow* window)
{
    if (!window) return;
    // An ApplicationWindow's content and header hang below its own content
    // item; they go first, each only while it still exists.
    QList<QPointer<QQuickItem>> doomed;
    if (auto* content = window->property("contentItem").value<QQuickItem*>())
        for (QQuickItem* child : content->childItems()) doomed.append(child);
    // The window lets go of them first: it forgets what it listens to only
    // when a property is set, so an item deleted under it would be left
    // dangling for its destructor.
    for (const char* name : {"header", "footer", "menuBar"})
        if (auto* item = window->property(name).value<QQuickItem*>()) {
            window->setProperty(name, QVariant::fromValue<QQuickItem*>(nullptr));
            doomed.append(item);
        }
    for (QQuickItem* item : window->contentItem()->childItems())
        if (!item->inherits("QQuickOverlay")) doomed.append(item);
    for (const QPointer<QQuickItem>& item : std::as_const(doomed))
        if (item) delete item.data();
    // A Loader's item goes later (deleteLater): before the frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->grabWindow();
}

} // namespace QuorvelTest
