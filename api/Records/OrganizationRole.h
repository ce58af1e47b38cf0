#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The signed-in user's role in an organization.
enum class OrganizationRole { owner, admin, member };

template<>
inline constexpr EnumTable<OrganizationRole> enumTable<OrganizationRole>{
    {OrganizationRole::owner, u"owner"},
    {OrganizationRole::admin, u"admin"},
    {OrganizationRole::member, u"member"},
};

} // namespace QuorvelAPI
