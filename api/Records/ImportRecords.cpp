// Codec, equality and hashing of the time-import records.
#include "Coding/Codec.h"

#include "Records/ImportAssignment.h"
#include "Records/ImportNewProject.h"
#include "Records/ImportPerson.h"
#include "Records/ImportPreview.h"
#include "Records/ImportProblem.h"
#include "Records/ImportRequest.h"
#include "Records/ImportResult.h"

namespace QuorvelAPI {

// Nested records are listed along with the ones that hold them: ImportPreview holds vectors of
// ImportPerson, ImportNewProject and ImportProblem, and ImportRequest holds a vector of
// ImportAssignment.
QUORVEL_INSTANTIATE_RECORD(ImportRequest)
QUORVEL_INSTANTIATE_RECORD(ImportAssignment)
QUORVEL_INSTANTIATE_RECORD(ImportPreview)
QUORVEL_INSTANTIATE_RECORD(ImportPerson)
QUORVEL_INSTANTIATE_RECORD(ImportNewProject)
QUORVEL_INSTANTIATE_RECORD(ImportProblem)
QUORVEL_INSTANTIATE_RECORD(ImportResult)

} // namespace QuorvelAPI
