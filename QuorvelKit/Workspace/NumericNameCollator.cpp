#include "Workspace/NumericNameCollator.h"

#include "Workspace/Catalog.h"

#include <QLocale>

namespace QuorvelKit {

QCollator numericNameCollator()
{
    QCollator collator = Catalog::nameCollator();
    // The C locale compares code units and has no numeric mode: names are
    // then ordered as in English.
    if (collator.locale().language() == QLocale::C) collator.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setNumericMode(true);
    return collator;
}

} // namespace QuorvelKit
