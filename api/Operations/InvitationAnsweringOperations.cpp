#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(previewInvitation, PreviewInvitation)
QUORVEL_DEFINE_OPERATION(acceptInvitation, AcceptInvitation)
