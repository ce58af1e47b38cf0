/*
 * Lets GoogleTest failure messages show report values as text; the functions stand in the values'
 * own namespace because GoogleTest finds PrintTo through argument-dependent lookup.
 */
#pragma once

// Readable GoogleTest output for the report values.

#include "Reporting/DayRange.h"
#include "Reporting/ReportSettings.h"
#include "support/QtPrinters.h"

#include <ostream>

namespace QuorvelKit {

inline void PrintTo(const DayRange& range, std::ostream* os)
{
    *os << range.from.description().toStdString() << " … " << range.to.description().toStdString();
}

inline void PrintTo(const ReportSettings& settings, std::ostream* os)
{
    *os << settings.jsonText().toStdString();
}

} // namespace QuorvelKit
