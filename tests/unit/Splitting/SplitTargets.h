#pragma once

// Projects "A" and "B" as targets: the two places most split cases divide
// their work between.

#include "unit/Splitting/SplitCases.h"

namespace QuorvelTest {

inline const SplitCases::Target A = SplitCases::Target::project("A");
inline const SplitCases::Target B = SplitCases::Target::project("B");

} // namespace QuorvelTest
