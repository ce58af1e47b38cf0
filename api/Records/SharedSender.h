#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Whom a shared timesheet names as its sender: the workspace, the person who
// shared it, or the report's `senderName`.
enum class SharedSender { workspace, person, custom };

template<>
inline constexpr EnumTable<SharedSender> enumTable<SharedSender>{
    {SharedSender::workspace, u"workspace"},
    {SharedSender::person, u"person"},
    {SharedSender::custom, u"custom"},
};

} // namespace QuorvelAPI
