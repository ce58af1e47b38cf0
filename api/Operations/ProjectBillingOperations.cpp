/*
 * Applies QUORVEL_DEFINE_OPERATION to the billing read and the four writes on single days.
 */
#include "Operations/ProjectBillingOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(GetProjectBilling)
QUORVEL_DEFINE_OPERATION(SetBilledTime)
QUORVEL_DEFINE_OPERATION(ClearBilledTime)
QUORVEL_DEFINE_OPERATION(DescribeBilledDay)
QUORVEL_DEFINE_OPERATION(ClearBilledDayDescription)
