#include "SplitAdvisor/SplitAdvisor.h"

namespace Quorvel {

std::optional<EarlierStart> SplitAdvisor::earlierStart(const QuorvelAPI::TimeEntryResponse&, const Entries&,
                                                       const QuorvelKit::UserTime&, const Projects&,
                                                       const std::function<bool(Instant)>&, Instant)
{
    // The agents' untracked work before a start is not looked for yet.
    return std::nullopt;
}

} // namespace Quorvel
