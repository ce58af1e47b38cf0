/*
 * Defines the states of an invitation and the table that ties each one to its text.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Where an invitation stands.
enum class InvitationStatus { pending, accepted, revoked, expired };

// A new enumerator needs its own row here.
template<>
inline constexpr EnumTable<InvitationStatus> enumTable<InvitationStatus>{
    {InvitationStatus::pending, u"pending"},
    {InvitationStatus::accepted, u"accepted"},
    {InvitationStatus::revoked, u"revoked"},
    {InvitationStatus::expired, u"expired"},
};

} // namespace QuorvelAPI
