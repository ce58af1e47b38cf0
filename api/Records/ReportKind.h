#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The three reports, and the tabs of the reports screen.
enum class ReportKind { summary, detailed, weekly };

template<>
inline constexpr EnumTable<ReportKind> enumTable<ReportKind>{
    {ReportKind::summary, u"summary"},
    {ReportKind::detailed, u"detailed"},
    {ReportKind::weekly, u"weekly"},
};

} // namespace QuorvelAPI
