/*
 * Applies the operation macro once to each operation struct that the matching header declares.
 */
#include "Operations/AgreementOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(CreateAgreement)
QUORVEL_DEFINE_OPERATION(UpdateAgreement)
QUORVEL_DEFINE_OPERATION(DeleteAgreement)
QUORVEL_DEFINE_OPERATION(MoveTimeToAgreement)
QUORVEL_DEFINE_OPERATION(GetProfitability)
