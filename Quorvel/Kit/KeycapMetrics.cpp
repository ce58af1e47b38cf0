#include "Kit/KeycapMetrics.h"

#include "QuickEntry/PaletteMatch.h"

namespace Quorvel {

int KeycapMetrics::sidePadding(const QString& key)
{
    return QuorvelKit::PaletteMatch::characters(key).size() >= 2 ? 3 : 0;
}

} // namespace Quorvel

#include "moc_KeycapMetrics.cpp"
