#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The size of a summary report's time buckets, chosen by the server.
enum class ReportResolution { day, week, month };

template<>
inline constexpr EnumTable<ReportResolution> enumTable<ReportResolution>{
    {ReportResolution::day, u"day"},
    {ReportResolution::week, u"week"},
    {ReportResolution::month, u"month"},
};

} // namespace QuorvelAPI
