#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// How firmly the agent logs back a split suggestion.
enum class SplitStrength { strong, weak };

template<>
inline constexpr EnumTable<SplitStrength> enumTable<SplitStrength>{
    {SplitStrength::strong, u"strong"},
    {SplitStrength::weak, u"weak"},
};

} // namespace QuorvelAPI
