#pragma once

#include <QQuickItem>
#include <QString>

namespace QuorvelTest {

// The visible item with this object name below `from` (itself included),
// walking the item tree: from a window's content item, anywhere in the
// window, popups included.
inline QQuickItem* findVisibleItem(QQuickItem* from, const QString& name)
{
    if (!from) return nullptr;
    if (from->objectName() == name && from->isVisible()) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findVisibleItem(child, name)) return found;
    return nullptr;
}

// The visible item showing exactly this text below `from` (itself included).
inline QQuickItem* findVisibleText(QQuickItem* from, const QString& text)
{
    if (!from || !from->isVisible()) return nullptr;
    if (from->property("text").toString() == text) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findVisibleText(child, text)) return found;
    return nullptr;
}

// The visible item of the filter option row with this id below `item` (the
// rows live in the item tree, not under the view's objects).
inline QQuickItem* optionRow(QQuickItem* item, const QString& id)
{
    if (item->objectName() == QLatin1String("option") && item->isVisible()
        && item->parentItem()->property("optionId").toString() == id)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = optionRow(child, id)) return found;
    return nullptr;
}

} // namespace QuorvelTest
