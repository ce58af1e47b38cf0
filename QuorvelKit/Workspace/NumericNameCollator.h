#pragma once

#include <QCollator>

namespace QuorvelKit {

// The catalog's comparison of names (Catalog::nameCollator: the current
// locale, case-insensitive; English in the C locale) with runs of digits
// compared by their value, as
// file names are sorted: "repo2" before "repo10".
QCollator numericNameCollator();

} // namespace QuorvelKit
