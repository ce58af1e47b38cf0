#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The period of an agreement.
enum class AgreementPeriod { month, year };

template<>
inline constexpr EnumTable<AgreementPeriod> enumTable<AgreementPeriod>{
    {AgreementPeriod::month, u"month"},
    {AgreementPeriod::year, u"year"},
};

} // namespace QuorvelAPI
