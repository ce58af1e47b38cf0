/*
 * Applies QUORVEL_DEFINE_OPERATION to the four sign-in and token operations.
 */
#include "Operations/SignInOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(Register)
QUORVEL_DEFINE_OPERATION(Login)
QUORVEL_DEFINE_OPERATION(RefreshTokens)
QUORVEL_DEFINE_OPERATION(Logout)
