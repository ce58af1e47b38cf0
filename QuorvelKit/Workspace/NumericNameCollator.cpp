#include "Workspace/NumericNameCollator.h"

#include "Workspace/Catalog.h"

namespace QuorvelKit {

QCollator numericNameCollator()
{
    QCollator collator = Catalog::nameCollator();
    collator.setNumericMode(true);
    return collator;
}

} // namespace QuorvelKit
