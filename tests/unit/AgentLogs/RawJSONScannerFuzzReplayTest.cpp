#include "unit/AgentLogs/FuzzSeeds.h"

#include <gtest/gtest.h>

int quorvelFuzzRawJSONScanner(const uint8_t* bytes, size_t size);

// The fuzz entry aborts on a broken promise; here it runs over the seeds,
// each also cut at every length.
TEST(RawJSONScannerFuzz, ReplaysTheSeeds)
{
    const std::vector<QuorvelTest::FuzzSeed> seeds = QuorvelTest::fuzzSeeds(QStringLiteral("raw_json"));
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, seed] : seeds) {
        SCOPED_TRACE(name.toStdString());
        for (qsizetype n = 0; n <= seed.size(); ++n) QuorvelTest::replayExact(quorvelFuzzRawJSONScanner, seed.left(n));
    }
}
