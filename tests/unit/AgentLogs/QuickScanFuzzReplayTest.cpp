#include "unit/AgentLogs/FuzzSeeds.h"

#include <gtest/gtest.h>

int quorvelFuzzQuickScan(const uint8_t* bytes, size_t size);

// The fuzz entry aborts where the quick scan and full decoding disagree;
// here it runs over the seeds, each cut at every length and with each byte
// replaced in turn by one that breaks the JSON or the UTF-8 around it.
TEST(QuickScanFuzz, ReplaysTheSeeds)
{
    const std::vector<QuorvelTest::FuzzSeed> seeds = QuorvelTest::fuzzSeeds(QStringLiteral("quick_scan"));
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, seed] : seeds) {
        SCOPED_TRACE(name.toStdString());
        for (qsizetype n = 0; n <= seed.size(); ++n) QuorvelTest::replayExact(quorvelFuzzQuickScan, seed.left(n));
        for (qsizetype i = 0; i < seed.size(); ++i) {
            for (const char replacement : {'\xFF', '\x80', ' ', ',', '"', '\\', '}', '1'}) {
                QByteArray changed = seed;
                changed[i] = replacement;
                QuorvelTest::replayExact(quorvelFuzzQuickScan, changed);
            }
        }
    }
}
