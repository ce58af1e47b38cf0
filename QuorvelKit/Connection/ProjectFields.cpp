/*
 * Carries a project's fields from the server's record to the editor and back into a request body;
 * trimming the name is the only change on the way.
 */
#include "Connection/ProjectFields.h"

#include "Coding/Codec.h"
#include "Support/Trimming.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(QuorvelKit::ProjectFields)

} // namespace QuorvelAPI

namespace QuorvelKit {

ProjectFields ProjectFields::fromProject(const QuorvelAPI::ProjectResponse& project)
{
    return ProjectFields{.name = project.name,
                         .clientId = project.clientId,
                         .color = project.color,
                         .isPrivate = project.isPrivate,
                         .isBillable = project.isBillable,
                         .estimateSeconds = project.estimateSeconds,
                         .hourlyRate = project.hourlyRate};
}

QuorvelAPI::ProjectRequest ProjectFields::request() const
{
    // Members not assigned below keep their defaults, which is how the billing fields stay out.
    QuorvelAPI::ProjectRequest body;
    // "  Site A\n" is sent as "Site A"; a name of white space alone becomes empty and is not
    // refused here.
    body.name = trimmingWhitespaceAndNewlines(name);
    body.clientId = clientId;
    body.color = color;
    body.isPrivate = isPrivate;
    body.isBillable = isBillable;
    body.estimateSeconds = estimateSeconds;
    body.hourlyRate = hourlyRate;
    return body;
}

} // namespace QuorvelKit
