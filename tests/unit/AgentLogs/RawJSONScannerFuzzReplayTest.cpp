#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

int quorvelFuzzRawJSONScanner(const uint8_t* bytes, size_t size);

// The fuzz entry aborts on a broken promise; here it runs over the seeds,
// each also cut at every length.
TEST(RawJSONScannerFuzz, ReplaysTheSeeds)
{
    const QDir seeds(QStringLiteral(QUORVEL_FUZZ_SEEDS_DIR "/raw_json"));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(seeds.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray seed = f.readAll();
        for (qsizetype n = 0; n <= seed.size(); ++n) {
            // An exact-size copy, so that a read past the end is caught.
            const QByteArray cut = seed.left(n);
            std::vector<uint8_t> bytes(cut.begin(), cut.end());
            quorvelFuzzRawJSONScanner(bytes.data(), bytes.size());
        }
    }
}
