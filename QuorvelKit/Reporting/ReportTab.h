#pragma once

#include "Coding/Record.h"

#include <QString>

#include <array>

namespace QuorvelKit {

// The tabs of the reports screen, in picker order; the text form is the name.
enum class ReportTab { summary, detailed, weekly };

} // namespace QuorvelKit

namespace QuorvelAPI {

template<>
inline constexpr EnumTable<QuorvelKit::ReportTab> enumTable<QuorvelKit::ReportTab>{
    {QuorvelKit::ReportTab::summary, u"summary"},
    {QuorvelKit::ReportTab::detailed, u"detailed"},
    {QuorvelKit::ReportTab::weekly, u"weekly"},
};

} // namespace QuorvelAPI

namespace QuorvelKit::ReportTabs {

inline constexpr std::array<ReportTab, 3> allCases{ReportTab::summary, ReportTab::detailed, ReportTab::weekly};

inline QString name(ReportTab tab) { return QuorvelAPI::enumText(tab); }

inline QString title(ReportTab tab)
{
    switch (tab) {
    case ReportTab::summary: return QStringLiteral("Summary");
    case ReportTab::detailed: return QStringLiteral("Detailed");
    case ReportTab::weekly: return QStringLiteral("Weekly");
    }
    return {};
}

} // namespace QuorvelKit::ReportTabs
