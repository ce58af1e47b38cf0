#pragma once

#include <QString>

#include <vector>

namespace QuorvelKit {
struct ActivityRepository;
}

namespace Quorvel {

class SplitAdvisor;

// The branches on the repository's attention segments in the advisor's
// kept days, by the segments' total length, longest first, then by name;
// none without an identity.
std::vector<QString> recentBranches(const SplitAdvisor& advisor, const QuorvelKit::ActivityRepository& repository);

} // namespace Quorvel
