#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(webRegister, WebRegister)
QUORVEL_DEFINE_OPERATION(webLogin, WebLogin)
QUORVEL_DEFINE_OPERATION(webRefresh, WebRefresh)
QUORVEL_DEFINE_OPERATION(webLogout, WebLogout)
QUORVEL_DEFINE_OPERATION(webPasskeyOptions, WebPasskeyOptions)
QUORVEL_DEFINE_OPERATION(webPasskeyLogin, WebPasskeyLogin)
QUORVEL_DEFINE_OPERATION(webExchangeExternalSignIn, WebExchangeExternalSignIn)
