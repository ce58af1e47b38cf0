#pragma once

// The applier catalog's three projects as the places a suggestion sends its
// time to.

#include "unit/Services/SplitApplier/ApplierCases.h"

namespace QuorvelTest {

inline const ApplierCases::Target onAlpha = ApplierCases::Target::project("alpha");
inline const ApplierCases::Target onBeta = ApplierCases::Target::project("beta");
inline const ApplierCases::Target onGamma = ApplierCases::Target::project("gamma");

} // namespace QuorvelTest
