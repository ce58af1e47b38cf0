/*
 * Applies QUORVEL_DEFINE_OPERATION once to each of the six time-entry operations declared in the
 * header.
 */
#include "Operations/TimeEntryOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListTimeEntries)
QUORVEL_DEFINE_OPERATION(CreateTimeEntry)
QUORVEL_DEFINE_OPERATION(GetTimeEntry)
QUORVEL_DEFINE_OPERATION(UpdateTimeEntry)
QUORVEL_DEFINE_OPERATION(DeleteTimeEntry)
QUORVEL_DEFINE_OPERATION(StopTimeEntry)
