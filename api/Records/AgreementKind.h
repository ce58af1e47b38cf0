#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// What an agreement sells: a fixed price or a retainer.
enum class AgreementKind { fixedPrice, retainer };

template<>
inline constexpr EnumTable<AgreementKind> enumTable<AgreementKind>{
    {AgreementKind::fixedPrice, u"fixedPrice"},
    {AgreementKind::retainer, u"retainer"},
};

} // namespace QuorvelAPI
