/*
 * Gathers the usable descriptions of split parts in a list, then joins them into one text.
 */
#include "Workspace/SplitMath.h"

#include "Support/Trimming.h"

#include <QStringList>

namespace QuorvelKit::SplitMath {

QString joinDescriptions(const std::vector<SplitPart>& parts)
{
    QStringList described;
    for (const SplitPart& part : parts) {
        if (!part.description) continue;
        const QString text = trimmingWhitespaceAndNewlines(*part.description);
        // Tested after trimming, so " a", "  " and "b" give "a; b" with no doubled separator.
        if (!text.isEmpty()) described.push_back(text);
    }
    // An empty string when no part kept any text.
    return described.join(QStringLiteral("; "));
}

} // namespace QuorvelKit::SplitMath
