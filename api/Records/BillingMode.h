#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// How a project's time is billed.
enum class BillingMode { asTracked, perDay, fullDay };

template<>
inline constexpr EnumTable<BillingMode> enumTable<BillingMode>{
    {BillingMode::asTracked, u"asTracked"},
    {BillingMode::perDay, u"perDay"},
    {BillingMode::fullDay, u"fullDay"},
};

} // namespace QuorvelAPI
