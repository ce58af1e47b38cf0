/*
 * Applies the operation macro once to each of the five current-user operations.
 */
#include "Operations/CurrentUserOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(GetCurrentTimeEntry)
QUORVEL_DEFINE_OPERATION(GetMe)
QUORVEL_DEFINE_OPERATION(UpdateProfile)
QUORVEL_DEFINE_OPERATION(UpdatePreferences)
QUORVEL_DEFINE_OPERATION(UpdateFirstSteps)
