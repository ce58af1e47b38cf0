#pragma once

// The titles of a catalog screen's context menu, as the tests compare them.

#include "Catalog/Projects/CatalogScreenModel.h"

#include <QStringList>

#include <vector>

namespace QuorvelTest {

// Each item's title, "—" for a separator.
inline QStringList menuTitles(const std::vector<Quorvel::MenuItem>& items)
{
    QStringList titles;
    for (const Quorvel::MenuItem& item : items) titles.append(item.separator ? QStringLiteral("—") : item.title);
    return titles;
}

} // namespace QuorvelTest
