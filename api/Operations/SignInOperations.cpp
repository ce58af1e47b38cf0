#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(register_, Register)
QUORVEL_DEFINE_OPERATION(login, Login)
QUORVEL_DEFINE_OPERATION(refreshTokens, RefreshTokens)
QUORVEL_DEFINE_OPERATION(logout, Logout)
