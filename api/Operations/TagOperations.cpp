/*
 * Applies QUORVEL_DEFINE_OPERATION to the four tag operations.
 */
#include "Operations/TagOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListTags)
QUORVEL_DEFINE_OPERATION(CreateTag)
QUORVEL_DEFINE_OPERATION(UpdateTag)
QUORVEL_DEFINE_OPERATION(DeleteTag)
