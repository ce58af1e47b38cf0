#pragma once
// What the entry list's own menu offers for an entry, as the timer screen
// shows it on a right click.
#include "Timer/EntryListModel.h"

#include <QString>

namespace DesktopTesting {

// The list's menu for the entry `id` offers to split it as its agents worked.
inline bool offersSplitAsAgentsWorked(Quorvel::EntryListModel& list, const char* id)
{
    for (const auto& item : list.menu({QString::fromLatin1(id)}).items)
        if (item.title == QStringLiteral("Split as Agents Worked…")) return true;
    return false;
}

} // namespace DesktopTesting
