#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace QuorvelKit::ProjectColors {

// The fifteen project colours, in order; made once.
const std::vector<QString>& all();

// The colour for a count: all()[index % 15].
const QString& color(std::size_t index);

} // namespace QuorvelKit::ProjectColors
