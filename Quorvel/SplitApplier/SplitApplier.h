#pragma once

#include <QtGlobal>

#include <vector>

namespace QuorvelKit {
struct SplitSuggestion;
}

namespace Quorvel {

// Turns a split suggestion into saved entries.
namespace SplitApplier {

// One duration per part of the suggestion, in whole minutes as seconds: the
// entry's minutes (its seconds / 60 rounded half away from zero; 0 when
// negative) shared by the parts' percents with SplitMath::rescale (minimum
// 0), each times 60.
std::vector<qint64> roundedSeconds(const QuorvelKit::SplitSuggestion& suggestion, double seconds);

} // namespace SplitApplier

} // namespace Quorvel
