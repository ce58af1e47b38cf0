/*
 * Expands the operation-definition macro once for each of the seven web session operations.
 */
#include "Operations/WebSessionOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(WebRegister)
QUORVEL_DEFINE_OPERATION(WebLogin)
QUORVEL_DEFINE_OPERATION(WebRefresh)
QUORVEL_DEFINE_OPERATION(WebLogout)
QUORVEL_DEFINE_OPERATION(WebPasskeyOptions)
QUORVEL_DEFINE_OPERATION(WebPasskeyLogin)
QUORVEL_DEFINE_OPERATION(WebExchangeExternalSignIn)
