/*
 * Links a repository to the chosen project, or unlinks it when none is chosen; if the advisor or
 * desktop needed for that is null, nothing happens.
 */
#include "Services/Desktop/RepositoryChoice.h"

#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"

namespace Quorvel {

void chooseProjectFor(const QuorvelKit::ActivityRepository& repository, const std::optional<QString>& projectId,
                      SplitAdvisor* splits, Desktop* desktop)
{
    if (projectId) {
        if (splits) splits->linkRepository(repository, *projectId);
    } else if (desktop) {
        desktop->unlinkRepository(repository);
    }
}

} // namespace Quorvel
