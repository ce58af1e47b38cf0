#include "Activity/ActivityDay.h"

#include "Support/UnicodeText.h"

#include <charconv>

namespace QuorvelKit {

QString activityNumberText(QuorvelAPI::Instant instant)
{
    // Shortest round-trip form without an exponent. 64-bit microseconds give
    // at most 13 digits before the point and about 17 after it.
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, instant.secondsSince1970(), std::chars_format::fixed);
    if (r.ec != std::errc()) return QString();
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

QString AttentionSegment::id() const { return repository.key + u'|' + activityNumberText(range.start); }

QString AgentRun::id() const { return sessionID + u'|' + activityNumberText(range.start); }

bool operator==(const AgentRun& a, const AgentRun& b)
{
    return a.source == b.source && a.range == b.range && a.repository == b.repository
        && UnicodeText::equal(a.sessionID, b.sessionID);
}

double ActivityDay::attentionTime() const
{
    double total = 0;
    for (const AttentionSegment& s : attention) total += s.range.duration();
    return total;
}

bool ActivityDay::hasActivity() const { return !attention.empty() || !runs.empty(); }

FocusBlock ActivityDay::focusBlock(const DateInterval& interval) const
{
    FocusBlock block{interval, {}, 0};
    const ActivityRepository* previous = nullptr;
    for (const AttentionSegment& segment : attention) {
        if (segment.range.start < interval.start || !(segment.range.start < interval.end)) continue;
        if (previous && !(*previous == segment.repository)) ++block.switches;
        previous = &segment.repository;

        FocusShare* share = nullptr;
        for (FocusShare& s : block.shares) {
            if (s.repository == segment.repository) {
                share = &s;
                break;
            }
        }
        if (share) {
            share->duration += segment.range.duration();
            share->sessionIDs.insert(segment.sessionIDs);
        } else {
            block.shares.push_back(FocusShare{segment.repository, segment.range.duration(), segment.sessionIDs});
        }
    }
    return block;
}

std::vector<FocusBlock> ActivityDay::focusBlocks() const
{
    std::vector<FocusBlock> result;
    result.reserve(blocks.size());
    for (const DateInterval& interval : blocks) result.push_back(focusBlock(interval));
    return result;
}

} // namespace QuorvelKit
