#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A person's role in a workspace.
enum class WorkspaceRole { admin, member };

template<>
inline constexpr EnumTable<WorkspaceRole> enumTable<WorkspaceRole>{
    {WorkspaceRole::admin, u"admin"},
    {WorkspaceRole::member, u"member"},
};

} // namespace QuorvelAPI
