/*
 * Builds the items of entry menus and turns a finished menu into nested maps for QML. Each factory
 * sets just the fields its kind needs and leaves the rest at their defaults. In the maps a number
 * stands for each action's callback, while the callback itself goes into the caller's list, so a
 * number is valid only with the list filled in the same pass.
 */
#include "Timer/EntryMenus.h"

#include <QVariantMap>

namespace Quorvel {

EntryMenuItem EntryMenuItem::action(QString title, std::function<void()> run, bool enabled, bool destructive)
{
    EntryMenuItem item;
    item.title = std::move(title);
    item.run = std::move(run);
    item.enabled = enabled;
    item.destructive = destructive;
    return item;
}

EntryMenuItem EntryMenuItem::separator()
{
    EntryMenuItem item;
    item.kind = Kind::separator;
    return item;
}

EntryMenuItem EntryMenuItem::heading(QString title)
{
    EntryMenuItem item;
    item.kind = Kind::heading;
    item.title = std::move(title);
    item.enabled = false;
    return item;
}

EntryMenuItem EntryMenuItem::submenu(QString title, std::vector<EntryMenuItem> items, bool enabled)
{
    EntryMenuItem item;
    item.kind = Kind::submenu;
    item.title = std::move(title);
    item.items = std::move(items);
    item.enabled = enabled;
    return item;
}

namespace {

// A submenu's own title is compared before its items, so it wins over an equal title inside it.
// The result points into `items` and dangles once that vector is changed or destroyed.
const EntryMenuItem* findIn(const std::vector<EntryMenuItem>& items, const QString& title)
{
    for (const auto& item : items) {
        if (item.kind != EntryMenuItem::Kind::separator && item.title == title) return &item;
        if (const auto* found = findIn(item.items, title)) return found;
    }
    return nullptr;
}

QVariantList variantOf(const std::vector<EntryMenuItem>& items, std::vector<std::function<void()>>& actions)
{
    QVariantList list;
    for (const auto& item : items) {
        QVariantMap map{{QStringLiteral("title"), item.title},
                        {QStringLiteral("enabled"), item.enabled},
                        {QStringLiteral("destructive"), item.destructive},
                        {QStringLiteral("separator"), item.kind == EntryMenuItem::Kind::separator},
                        {QStringLiteral("heading"), item.kind == EntryMenuItem::Kind::heading}};
        // The nested call appends to the same list, which keeps numbers unique across levels:
        // starting empty, an action, a submenu holding one action and a further action get 0, 1
        // and 2.
        if (item.kind == EntryMenuItem::Kind::submenu) map.insert(QStringLiteral("items"), variantOf(item.items, actions));
        if (item.kind == EntryMenuItem::Kind::action) {
            // Must come before the push: the size now is the index the callback is about to take.
            map.insert(QStringLiteral("action"), QString::number(actions.size()));
            actions.push_back(item.run);
        }
        list.push_back(map);
    }
    return list;
}

} // namespace

const EntryMenuItem* EntryMenu::find(const QString& title) const { return findIn(items, title); }

QVariantList EntryMenu::variant(std::vector<std::function<void()>>& actions) const
{
    return variantOf(items, actions);
}

} // namespace Quorvel
