#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(exchangeExternalSignIn, ExchangeExternalSignIn)
