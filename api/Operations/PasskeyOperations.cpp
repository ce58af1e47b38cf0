#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(nativePasskeyOptions, NativePasskeyOptions)
QUORVEL_DEFINE_OPERATION(nativePasskeyLogin, NativePasskeyLogin)
