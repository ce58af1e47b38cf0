#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The order of a detailed report's entries.
enum class ReportSort { date, duration, description, user, project };

template<>
inline constexpr EnumTable<ReportSort> enumTable<ReportSort>{
    {ReportSort::date, u"date"},
    {ReportSort::duration, u"duration"},
    {ReportSort::description, u"description"},
    {ReportSort::user, u"user"},
    {ReportSort::project, u"project"},
};

} // namespace QuorvelAPI
