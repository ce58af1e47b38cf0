#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace QuorvelKit {
struct ActivityRepository;
}

namespace Quorvel {

// FNV-1a over the UTF-8 bytes of `text`, starting from `seed` (callers pass
// the offset basis, Fnv1a::offsetBasis). Pure.
quint64 stableHash(quint64 seed, const QString& text);

// The eight colours of agent activity, in order; made once, on first use.
const std::vector<QColor>& activityPalette();

// The palette's index for a repository key: stableHash(offset basis, key) mod 8.
int activityPaletteIndex(const QString& key);

// A repository's colour, the same on every screen and every launch: the
// palette entry at activityPaletteIndex of its key.
QColor repositoryColor(const QuorvelKit::ActivityRepository& repository);
QColor repositoryColor(const QString& key);

} // namespace Quorvel
