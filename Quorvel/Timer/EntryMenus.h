#pragma once

#include "Records/ProjectChoice.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace Quorvel {

// One change of several entries in one request: the notice it announces and
// exactly one changed field.
struct BulkChange {
    QString successText;
    std::optional<QuorvelAPI::ProjectChoice> project;
    std::optional<bool> isBillable;
    std::optional<std::vector<QString>> addTagIds;
    std::optional<std::vector<QString>> removeTagIds;

    friend bool operator==(const BulkChange&, const BulkChange&) = default;
};

// One item of an entry menu. A heading is a disabled item naming the group
// below it (Qt Quick's menus have no section headers).
struct EntryMenuItem {
    enum class Kind { action, separator, submenu, heading };

    Kind kind = Kind::action;
    QString title;
    bool enabled = true;
    bool destructive = false;
    std::vector<EntryMenuItem> items; // a submenu's
    std::function<void()> run;        // an action's
    std::optional<BulkChange> change; // what a bulk action sends

    static EntryMenuItem action(QString title, std::function<void()> run, bool enabled = true,
                                bool destructive = false);
    static EntryMenuItem separator();
    static EntryMenuItem heading(QString title);
    static EntryMenuItem submenu(QString title, std::vector<EntryMenuItem> items, bool enabled = true);
};

// The context menu for the entries it was asked for: none, the one-entry
// items, or the bulk actions.
struct EntryMenu {
    enum class Kind { none, one, bulk };

    Kind kind = Kind::none;
    std::vector<EntryMenuItem> items;

    // The first item with the title, submenus searched depth first; null
    // when none has it.
    const EntryMenuItem* find(const QString& title) const;
    // The menu as QML reads it: each item a map of "title", "enabled",
    // "destructive", "separator", "heading", "items" (a submenu's) and
    // "action" (an action's number in `actions`, in the order met).
    QVariantList variant(std::vector<std::function<void()>>& actions) const;
};

} // namespace Quorvel
