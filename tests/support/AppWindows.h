#pragma once

#include <QString>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace QuorvelTest {

// Helpers for tests that hold a window of their own (the whole app's, say)
// rather than a LoadedView.

// Grabs the window and saves it as screens/<name>.png under the build
// folder; returns the file's path, empty when the grab or save failed.
QString saveWindow(QQuickWindow* window, const QString& name);

// Waits until the window's item with this object name shows at full
// opacity, its parents' included (a view that fades its content in after a
// change); whether it did within the time.
bool waitUntilOpaque(QQuickWindow* window, const QString& objectName, int ms = 5000);

// The item with this object name below `item` (itself included), walking the
// item tree (list delegates and popups have no QObject parent there).
QObject* findInItems(QQuickItem* item, const QString& objectName);

// The window's descendant with this object name: its QObject children
// first, then its items (popups' items included); null when none.
QObject* findInWindow(QQuickWindow* window, const QString& objectName);

// Deletes the items of a window that is its QML root (its content, header
// and footer; the overlay stays, the window owns it) and draws one more
// frame: the software scene graph (offscreen) frees the texture of a
// destroyed image only when it synchronizes the next frame, so with the
// window gone first every image's texture would stay. Call before the
// window's engine goes.
void releaseItems(QQuickWindow* window);

template <typename T>
T* findIn(QQuickWindow* window, const QString& objectName)
{
    return qobject_cast<T*>(findInWindow(window, objectName));
}

} // namespace QuorvelTest
