// Codec, equality and hashing of the project, task, client and tag records.
#include "Coding/Codec.h"

#include "Records/ClientRequest.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectChoice.h"
#include "Records/ProjectMemberRequest.h"
#include "Records/ProjectMemberResponse.h"
#include "Records/ProjectRequest.h"
#include "Records/ProjectResponse.h"
#include "Records/TagRequest.h"
#include "Records/TagResponse.h"
#include "Records/TaskRequest.h"
#include "Records/TaskResponse.h"

namespace QuorvelAPI {

// Applies the record macro once to each project, task, client and tag record included above.
// ProjectChoice is listed here although BulkUpdateTimeEntriesRequest, which embeds it, is not. The
// activeProjectsText helper needs no line, being an inline function in the ClientResponse header.
QUORVEL_INSTANTIATE_RECORD(ProjectResponse)
QUORVEL_INSTANTIATE_RECORD(ProjectRequest)
QUORVEL_INSTANTIATE_RECORD(ProjectChoice)
QUORVEL_INSTANTIATE_RECORD(ProjectMemberRequest)
QUORVEL_INSTANTIATE_RECORD(ProjectMemberResponse)
QUORVEL_INSTANTIATE_RECORD(TaskResponse)
QUORVEL_INSTANTIATE_RECORD(TaskRequest)
QUORVEL_INSTANTIATE_RECORD(ClientResponse)
QUORVEL_INSTANTIATE_RECORD(ClientRequest)
QUORVEL_INSTANTIATE_RECORD(TagResponse)
QUORVEL_INSTANTIATE_RECORD(TagRequest)

} // namespace QuorvelAPI
