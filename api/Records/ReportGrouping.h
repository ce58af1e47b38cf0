#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// What the rows of a summary or weekly report stand for; "user" is the member
// who tracked the time. Listed in the order the reports screen offers them.
enum class ReportGrouping { project, client, user, tag, task, description };

template<>
inline constexpr EnumTable<ReportGrouping> enumTable<ReportGrouping>{
    {ReportGrouping::project, u"project"},
    {ReportGrouping::client, u"client"},
    {ReportGrouping::user, u"user"},
    {ReportGrouping::tag, u"tag"},
    {ReportGrouping::task, u"task"},
    {ReportGrouping::description, u"description"},
};

} // namespace QuorvelAPI
