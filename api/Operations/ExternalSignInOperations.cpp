/*
 * Applies the operation macro to the four external sign-in and login operations.
 */
#include "Operations/ExternalSignInOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ExchangeExternalSignIn)
QUORVEL_DEFINE_OPERATION(StartExternalSignIn)
QUORVEL_DEFINE_OPERATION(ListExternalLogins)
QUORVEL_DEFINE_OPERATION(RemoveExternalLogin)
