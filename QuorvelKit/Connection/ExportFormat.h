#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace QuorvelKit {

// The file formats of a report export. The raw value is the query value and
// the file extension.
enum class ExportFormat { csv, xlsx, pdf };

namespace ExportFormats {

inline constexpr std::array<ExportFormat, 3> allCases{ExportFormat::csv, ExportFormat::xlsx, ExportFormat::pdf};

inline QString rawValue(ExportFormat format)
{
    switch (format) {
    case ExportFormat::csv: return QStringLiteral("csv");
    case ExportFormat::xlsx: return QStringLiteral("xlsx");
    case ExportFormat::pdf: return QStringLiteral("pdf");
    }
    return {};
}

inline QString title(ExportFormat format)
{
    switch (format) {
    case ExportFormat::csv: return QStringLiteral("CSV");
    case ExportFormat::xlsx: return QStringLiteral("Excel");
    case ExportFormat::pdf: return QStringLiteral("PDF");
    }
    return {};
}

// Exact raw value only.
inline std::optional<ExportFormat> fromRawValue(QStringView text)
{
    for (ExportFormat f : allCases)
        if (text == rawValue(f)) return f;
    return std::nullopt;
}

} // namespace ExportFormats

inline size_t qHash(ExportFormat format, size_t seed = 0) { return ::qHash(ExportFormats::rawValue(format), seed); }

} // namespace QuorvelKit
