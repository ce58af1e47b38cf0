/*
 * Applies QUORVEL_DEFINE_OPERATION to the two sign-in operations and the four on the user's own
 * passkeys.
 */
#include "Operations/PasskeyOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(NativePasskeyOptions)
QUORVEL_DEFINE_OPERATION(NativePasskeyLogin)
QUORVEL_DEFINE_OPERATION(ListPasskeys)
QUORVEL_DEFINE_OPERATION(SavePasskey)
QUORVEL_DEFINE_OPERATION(PasskeyCreationOptions)
QUORVEL_DEFINE_OPERATION(RemovePasskey)
