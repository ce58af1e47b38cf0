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

// The item with this object name below `item` (itself included), walking the
// item tree (list delegates and popups have no QObject parent there).
QObject* findInItems(QQuickItem* item, const QString& objectName);

// The window's descendant with this object name: its QObject children
// first, then its items (popups' items included); null when none.
QObject* findInWindow(QQuickWindow* window, const QString& objectName);

template <typename T>
T* findIn(QQuickWindow* window, const QString& objectName)
{
    return qobject_cast<T*>(findInWindow(window, objectName));
}

} // namespace QuorvelTest
