#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(getCurrentTimeEntry, GetCurrentTimeEntry)
QUORVEL_DEFINE_OPERATION(getMe, GetMe)
QUORVEL_DEFINE_OPERATION(updateProfile, UpdateProfile)
QUORVEL_DEFINE_OPERATION(updatePreferences, UpdatePreferences)
QUORVEL_DEFINE_OPERATION(updateFirstSteps, UpdateFirstSteps)
