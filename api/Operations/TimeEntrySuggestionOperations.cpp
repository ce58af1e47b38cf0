/*
 * Expands the operation-definition macro once for each of the four time-entry operations.
 */
#include "Operations/TimeEntrySuggestionOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(SuggestTimeEntries)
QUORVEL_DEFINE_OPERATION(SuggestDescriptions)
QUORVEL_DEFINE_OPERATION(BulkUpdateTimeEntries)
QUORVEL_DEFINE_OPERATION(BulkDeleteTimeEntries)
