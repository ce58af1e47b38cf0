// Codec, equality and hashing of the agreement, profitability and billing records.
#include "Coding/Codec.h"

#include "Records/AgreementProfitability.h"
#include "Records/AgreementRequest.h"
#include "Records/AgreementResponse.h"
#include "Records/AgreementTimeRequest.h"
#include "Records/AgreementTimeResponse.h"
#include "Records/BilledDayDescriptionRequest.h"
#include "Records/BilledTimeRequest.h"
#include "Records/BillingRow.h"
#include "Records/OutsideAgreements.h"
#include "Records/ProfitabilityResponse.h"
#include "Records/ProjectBillingResponse.h"
#include "Records/ProjectProfitability.h"

namespace QuorvelAPI {

// Applies the record macro once to each agreement, profitability and billing record included
// above. AgreementProfitability embeds AgreementResponse, which is listed here, and
// RetainerPeriodResponse, which is not. The enums AgreementKind and AgreementPeriod need no line,
// because their headers define their text tables inline. A record added to this group needs its
// include and a line here.
QUORVEL_INSTANTIATE_RECORD(AgreementRequest)
QUORVEL_INSTANTIATE_RECORD(AgreementResponse)
QUORVEL_INSTANTIATE_RECORD(AgreementProfitability)
QUORVEL_INSTANTIATE_RECORD(AgreementTimeRequest)
QUORVEL_INSTANTIATE_RECORD(AgreementTimeResponse)
QUORVEL_INSTANTIATE_RECORD(BillingRow)
QUORVEL_INSTANTIATE_RECORD(BilledTimeRequest)
QUORVEL_INSTANTIATE_RECORD(BilledDayDescriptionRequest)
QUORVEL_INSTANTIATE_RECORD(OutsideAgreements)
QUORVEL_INSTANTIATE_RECORD(ProjectProfitability)
QUORVEL_INSTANTIATE_RECORD(ProfitabilityResponse)
QUORVEL_INSTANTIATE_RECORD(ProjectBillingResponse)

} // namespace QuorvelAPI
