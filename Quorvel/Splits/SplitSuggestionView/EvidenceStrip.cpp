/*
 * Computes what the strip of agent activity draws and what its popover and spoken summary say,
 * from a suggestion and the catalog. layout maps times linearly onto the width and returns plain
 * shapes, leaving the painting to the caller. The texts and the shapes share targetColor and
 * targetName, so a target looks and reads the same in the strip and the popover. Wherever a part's
 * time is given, it is attention plus unattributed time.
 */
#include "Splits/SplitSuggestionView/EvidenceStrip.h"

#include "Kit/ActivityPalette.h"
#include "Kit/Brand.h"
#include "Kit/ClockText.h"
#include "Records/ProjectResponse.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"

#include <QStringList>

#include <algorithm>

namespace Quorvel::EvidenceStrip {

using QuorvelKit::SplitSuggestion;

QColor targetColor(const SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog, const QColor& secondary)
{
    if (const QuorvelKit::ActivityRepository* repository = target.repositoryValue()) return repositoryColor(*repository);
    // A target without a repository is taken to be a project, so its id is dereferenced unchecked.
    // The repository test above must stay first.
    const QuorvelAPI::ProjectResponse* project = catalog.project(*target.projectID());
    return project ? colorFromHex(project->color) : secondary;
}

QString targetName(const SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog)
{
    if (const QuorvelKit::ActivityRepository* repository = target.repositoryValue()) return repository->name;
    const QuorvelAPI::ProjectResponse* project = catalog.project(*target.projectID());
    return project ? project->name : QStringLiteral("a project");
}

Geometry layout(const SplitSuggestion& suggestion, double width, const QuorvelKit::Catalog& catalog,
                const QColor& secondary)
{
    Geometry g;
    const double span = suggestion.range.duration();
    // Written as negated comparisons so that a NaN is turned away along with zero and negative
    // values. Past this point the division by `span` is sound.
    if (!(span > 0) || !(width > 0)) return g;
    g.drawn = true;
    // Seconds since the start as a share of the span: in a one-hour range 200 wide, a moment 15
    // minutes in lands at 900 / 3600 × 200 = 50.
    auto x = [&](QuorvelAPI::Instant t) { return t.secondsSince(suggestion.range.start) / span * width; };
    // The line, the hatched boxes and the pieces are all centred on y = 13: 12.5 + 0.5, 9.5 + 3.5
    // and 11 + 2. A change to one height needs a matching change to its top.
    g.baseLine = QRectF(0, 12.5, width, 1);
    g.openColor = suggestion.fallback ? targetColor(*suggestion.fallback, catalog, secondary) : secondary;
    for (const QuorvelKit::DateInterval& open : suggestion.open) {
        const double left = x(open.start);
        // A stretch too short to fill one unit is still drawn 1 wide, so that it can be seen.
        const QRectF rect(left, 9.5, std::max(1.0, x(open.end) - left), 7);
        Hatched hatched{rect, {}};
        // Each line rises 7 over a run of 7, the box's height, hence 45 degrees. Starting 7 to the
        // left covers the top left corner; a box from 10 to 17 gets lines from 3, 6.5, 10 and
        // 13.5. Lines overrun both sides, so the drawer has to clip them to the box.
        for (double start = rect.left() - 7; start < rect.right(); start += 3.5)
            hatched.lines.emplace_back(QPointF(start, rect.bottom()), QPointF(start + 7, rect.top()));
        g.open.push_back(std::move(hatched));
    }
    for (const SplitSuggestion::Piece& piece : suggestion.pieces) {
        const double left = x(piece.range.start);
        g.pieces.push_back({QRectF(left, 11, std::max(1.0, x(piece.range.end) - left), 4),
                            targetColor(piece.target, catalog, secondary)});
    }
    for (const SplitSuggestion::Prompt& prompt : suggestion.prompts) {
        // Centres the 1.5 wide tick on its moment, then keeps it inside the strip: at width 200, a
        // prompt at the very end moves from 199.25 to 198.5. Nested min and max stay defined when
        // the width is under 1.5, where std::clamp's bounds would cross.
        const double left = std::min(std::max(x(prompt.date) - 0.75, 0.0), width - 1.5);
        g.prompts.push_back({QRectF(left, 0, 1.5, 9), targetColor(prompt.target, catalog, secondary)});
    }
    return g;
}

QString promptWords(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" prompt") : QStringLiteral(" prompts"));
}

qint64 promptCount(const SplitSuggestion& suggestion, const SplitSuggestion::Target& target)
{
    return suggestion.promptCounts().value(target, 0);
}

QString summary(const SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time)
{
    const QHash<SplitSuggestion::Target, qint64> counts = suggestion.promptCounts();
    QStringList parts;
    for (const SplitSuggestion::Part& part : suggestion.parts) {
        QString text = targetName(part.target, catalog) + u' '
                       + QuorvelKit::Durations::short_(part.attention + part.unattributed) + QStringLiteral(", ")
                       + promptWords(counts.value(part.target, 0));
        // The unattributed time is already in the total above; this clause tells how much of it
        // that is and adds nothing to it.
        if (part.unattributed > 0)
            text += QStringLiteral(", with ") + QuorvelKit::Durations::short_(part.unattributed)
                    + QStringLiteral(" the agent logs don't account for");
        parts.append(text);
    }
    QStringList sentences{QStringLiteral("Agent activity from ") + clockText(suggestion.range.start, time)
                          + QStringLiteral(" to ") + clockText(suggestion.range.end, time) + QStringLiteral(": ")
                          + parts.join(QStringLiteral("; ")) + u'.'};
    if (suggestion.stretches && suggestion.stretches->size() >= 2)
        for (std::size_t i = 1; i < suggestion.stretches->size(); ++i) {
            const SplitSuggestion::Stretch& stretch = (*suggestion.stretches)[i];
            sentences.append(QStringLiteral("The work moved to ") + targetName(stretch.target, catalog)
                             + QStringLiteral(" at ") + clockText(stretch.range.start, time) + u'.');
        }
    return sentences.join(u' ');
}

std::vector<PopoverRow> popoverRows(const SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog,
                                    const QColor& secondary)
{
    const QHash<SplitSuggestion::Target, qint64> counts = suggestion.promptCounts();
    std::vector<PopoverRow> rows;
    for (const SplitSuggestion::Part& part : suggestion.parts)
        rows.push_back({targetColor(part.target, catalog, secondary), targetName(part.target, catalog),
                        promptWords(counts.value(part.target, 0)) + QStringLiteral(" · ")
                            + QuorvelKit::Durations::short_(part.attention + part.unattributed)});
    return rows;
}

QString popoverNote(const SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog)
{
    // Stops at the first part with unattributed time, so the popover has one note at most, and
    // later parts go unmentioned.
    for (const SplitSuggestion::Part& part : suggestion.parts)
        if (part.unattributed > 0)
            return QStringLiteral("Hatched: ") + QuorvelKit::Durations::short_(part.unattributed)
                   + QStringLiteral(" the logs don't account for, which stays on ") + targetName(part.target, catalog)
                   + u'.';
    return {};
}

} // namespace Quorvel::EvidenceStrip
