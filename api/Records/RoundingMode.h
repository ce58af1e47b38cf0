#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// How a report rounds each entry's duration to a multiple of its rounding minutes.
// The entries themselves are not changed.
enum class RoundingMode { none, nearest, up, down };

template<>
inline constexpr EnumTable<RoundingMode> enumTable<RoundingMode>{
    {RoundingMode::none, u"none"},
    {RoundingMode::nearest, u"nearest"},
    {RoundingMode::up, u"up"},
    {RoundingMode::down, u"down"},
};

} // namespace QuorvelAPI
