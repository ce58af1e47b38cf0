/*
 * Applies QUORVEL_DEFINE_OPERATION to the two password operations and the e-mail confirmation.
 */
#include "Operations/PasswordOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ForgotPassword)
QUORVEL_DEFINE_OPERATION(ResetPassword)
QUORVEL_DEFINE_OPERATION(ConfirmEmail)
