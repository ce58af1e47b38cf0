#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The texts and values the report views show: hours, shares in percent,
// money, the marks of a chart's value axis and the colours of report groups.
// Pure functions; any thread.
namespace QuorvelKit::ReportFormat {

// "0" for exactly 0 (and for a non-finite value); else the whole hours and
// the rounded remaining minutes: "15m", "1h", "1h 30m". Minutes that round
// to 60 carry into the hours (1.9999 is "2h").
QString hours(double hours);

// "0%" when `total` is not above 0; else the share, whole ("25%") from 10 %
// up and for exactly 0, otherwise with one decimal ("4.5%").
QString percent(double part, double total);

// "—" without an amount; else the amount in the currency of the ISO 4217
// code, in the locale "en_GB" with the narrow symbol ("€1,234.50"),
// whatever the process locale. A code the currency formatter refuses gives
// the grouped amount with two decimals, a space and the code.
QString money(std::optional<double> amount, const QString& currency);

// The values the chart's value axis is marked at for a maximum (in hours):
// 0, then multiples of a round step up to the first at or above the maximum;
// at least two values.
std::vector<double> chartTicks(double maximum);

// A group's own colour, else none for the key "none", else the project
// palette's colour at `index` (modulo 15).
std::optional<QString> groupColor(const QString& key, const std::optional<QString>& color, std::size_t index);

} // namespace QuorvelKit::ReportFormat
