#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listTimeEntries, ListTimeEntries)
QUORVEL_DEFINE_OPERATION(createTimeEntry, CreateTimeEntry)
QUORVEL_DEFINE_OPERATION(getTimeEntry, GetTimeEntry)
QUORVEL_DEFINE_OPERATION(updateTimeEntry, UpdateTimeEntry)
QUORVEL_DEFINE_OPERATION(deleteTimeEntry, DeleteTimeEntry)
QUORVEL_DEFINE_OPERATION(stopTimeEntry, StopTimeEntry)
