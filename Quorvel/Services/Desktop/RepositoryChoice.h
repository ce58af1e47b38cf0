#pragma once

#include <QString>

#include <optional>

namespace QuorvelKit {
struct ActivityRepository;
}

namespace Quorvel {

class Desktop;
class SplitAdvisor;

// What a project chosen for a repository does, in the day review's rows and
// in the entry editor's suggestion banner: a project links the repository
// through the advisor, none unlinks it through the desktop.
void chooseProjectFor(const QuorvelKit::ActivityRepository& repository, const std::optional<QString>& projectId,
                      SplitAdvisor* splits, Desktop* desktop);

} // namespace Quorvel
