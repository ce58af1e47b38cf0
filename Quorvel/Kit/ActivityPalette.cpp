/*
 * Maps a repository key to a colour by hashing its UTF-8 bytes and taking the remainder by the
 * palette size as the index. Nothing but the key and the palette enters the result, so reordering,
 * adding or removing colours would recolour existing repositories.
 */
#include "Kit/ActivityPalette.h"

#include "Activity/ActivityRepository.h"
#include "Kit/Brand.h"
#include "Support/Fnv1a.h"

namespace Quorvel {

quint64 stableHash(quint64 seed, const QString& text)
{
    QuorvelKit::Fnv1a hash(seed);
    hash.add(text.toUtf8());
    return hash.value();
}

const std::vector<QColor>& activityPalette()
{
    static const std::vector<QColor> palette = [] {
        std::vector<QColor> colors;
        for (const char* text : {"#497CC4", "#9470C1", "#BE698B", "#C48245", "#799643", "#3B9A83", "#399CB2", "#BA6858"})
            colors.push_back(colorFromHex(QString::fromLatin1(text)));
        return colors;
    }();
    return palette;
}

int activityPaletteIndex(const QString& key)
{
    // The remainder is taken unsigned, before narrowing to int, so the index cannot be negative: a
    // hash of 21 gives 21 % 8 = 5.
    return int(stableHash(QuorvelKit::Fnv1a::offsetBasis, key) % quint64(activityPalette().size()));
}

QColor repositoryColor(const QString& key) { return activityPalette()[std::size_t(activityPaletteIndex(key))]; }

QColor repositoryColor(const QuorvelKit::ActivityRepository& repository) { return repositoryColor(repository.key); }

} // namespace Quorvel
