#pragma once

#include "Services/AppModel/AppModel.h"

#include <memory>

namespace Quorvel {

// The key a screen's kept state has in AppModel::keptStates: the screen's
// name ("CalendarState"), "|", the signed-in user's id ("" without a user),
// "|" and the workspace's id.
inline QString keptStateKey(const QString& screen, const AppModel& app, const QString& workspaceId)
{
    return screen + u'|' + (app.me() ? app.me()->id : QString()) + u'|' + workspaceId;
}

// The state kept under the key when it is a T; otherwise a new one from
// `make()`, stored under the key in place of whatever was there.
template <typename T, typename Make>
std::shared_ptr<T> keptState(AppModel& app, const QString& key, Make make)
{
    auto& kept = app.keptStates();
    if (const auto found = kept.constFind(key); found != kept.cend())
        if (auto state = std::dynamic_pointer_cast<T>(*found)) return state;
    std::shared_ptr<T> state = make();
    kept.insert(key, state);
    return state;
}

} // namespace Quorvel
