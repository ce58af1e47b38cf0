#pragma once

#include "Coding/Instant.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

// The time line of one day of the proposals review: the day's tracked
// entries and, over them, the spans the day's proposals would save, on a
// strip from the earliest span's hour to the latest's (at least 4 hours;
// 09:00–17:00 without spans), with hour marks every 1, 2 or 3 hours.
//
// `layout` is pure and works in fractions of the strip's width; the QML
// object turns a layout into frames for the width it is given. Whole hours
// count in absolute time, so in a zone with a half-hour offset the marks fall
// on local half hours. The strip never starts before 00:00 of the day, and
// never ends later than 48 hours after it: proposal times are outside input,
// and a span of years would otherwise ask for thousands of marks.
class DayStripLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A `Layout` (from the review's model).
    Q_PROPERTY(QVariant layout READ layoutValue WRITE setLayoutValue NOTIFY framesChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY framesChanged)
    // Each {"x", "labelX", "label"}.
    Q_PROPERTY(QVariantList marks READ marks NOTIFY framesChanged)
    // Each {"x", "width", "color" ("" for the secondary colour), "help"}.
    Q_PROPERTY(QVariantList entryBlocks READ entryBlocks NOTIFY framesChanged)
    // Each {"x", "width", "color" ("" for the accent colour)}.
    Q_PROPERTY(QVariantList proposalBlocks READ proposalBlocks NOTIFY framesChanged)

public:
    struct EntrySpan {
        QuorvelAPI::Instant start;
        QuorvelAPI::Instant end; // the stop, or now while running; never before the start
        QString color;           // the project's colour text; "" without one
        QString help;            // the description, or "No description"
        friend bool operator==(const EntrySpan&, const EntrySpan&) = default;
    };
    struct ProposalSpan {
        QuorvelAPI::Instant start;
        QuorvelAPI::Instant end; // never before the start
        QString color;           // the project's colour text; "" for the accent colour
        friend bool operator==(const ProposalSpan&, const ProposalSpan&) = default;
    };
    struct Mark {
        double position = 0; // fraction of the width
        QString label;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    struct Block {
        double start = 0; // fractions of the width
        double end = 0;
        QString color;
        QString help;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct Layout {
        QuorvelAPI::Instant start;
        QuorvelAPI::Instant end;
        qint64 hours = 0;
        qint64 step = 1;
        std::vector<Mark> marks;
        std::vector<Block> entries;
        std::vector<Block> proposals;
        friend bool operator==(const Layout&, const Layout&) = default;
    };

    static constexpr qint64 hour = 3600;
    // How far after the day's start the strip may reach.
    static constexpr qint64 maxReach = 48 * hour;
    static constexpr double entryMinWidth = 2;
    static constexpr double proposalMinWidth = 4;

    // The strip of the day that starts at `dayStart`, with the entries and
    // proposal spans in drawing order; labels in the user's clock.
    static Layout layout(QuorvelAPI::Instant dayStart, const std::vector<EntrySpan>& entries,
                         const std::vector<ProposalSpan>& proposals, const QuorvelKit::UserTime& time);

    explicit DayStripLayout(QObject* parent = nullptr);

    QVariant layoutValue() const;
    void setLayoutValue(const QVariant& layout);
    double width() const { return m_width; }
    void setWidth(double width);
    QVariantList marks() const;
    QVariantList entryBlocks() const;
    QVariantList proposalBlocks() const;

signals:
    void framesChanged();

private:
    Layout m_layout;
    double m_width = 0;
};

} // namespace Quorvel

Q_DECLARE_METATYPE(Quorvel::DayStripLayout::Layout)
