#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Records/TimeEntryResponse.h"
#include "Splitting/SplitSuggestion.h"

#include <vector>

namespace QuorvelKit {

// What the agent logs show over a few days: where the agents worked, and
// how much of the time tracked to a project they spent elsewhere.
namespace ActivityFindings {

struct Repository {
    ActivityRepository repository; // as in the first segment counted
    double attention = 0;           // seconds

    friend bool operator==(const Repository&, const Repository&) = default;
};

struct Elsewhere {
    double otherProjects = 0; // seconds given to projects other than the entry's
    double unlinked = 0;      // seconds given to repositories on no project
    qint64 entries = 0;       // entries a suggestion was built for

    friend bool operator==(const Elsewhere&, const Elsewhere&) = default;
};

// Real repositories by identity (else key), with their attention, most
// attention first, then by name.
std::vector<Repository> repositories(const std::vector<ActivityDay>& days);

// Over the stopped, unsplit entries with a project: the agent time their
// split suggestions give elsewhere. `build` is the split suggestion engine.
Elsewhere elsewhere(const std::vector<QuorvelAPI::TimeEntryResponse>& entries, const std::vector<ActivityDay>& days,
                    const SplitSuggestion::Placement& placement, const SplitSuggestion::Build& build);

} // namespace ActivityFindings

} // namespace QuorvelKit
