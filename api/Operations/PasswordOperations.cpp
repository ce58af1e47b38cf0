#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(forgotPassword, ForgotPassword)
QUORVEL_DEFINE_OPERATION(resetPassword, ResetPassword)
QUORVEL_DEFINE_OPERATION(confirmEmail, ConfirmEmail)
