#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

int quorvelFuzzQuickScan(const uint8_t* bytes, size_t size);

namespace {

void replay(const QByteArray& line)
{
    // An exact-size copy, so that a read past the end is caught.
    std::vector<uint8_t> bytes(line.begin(), line.end());
    quorvelFuzzQuickScan(bytes.data(), bytes.size());
}

} // namespace

// The fuzz entry aborts where the quick scan and full decoding disagree;
// here it runs over the seeds, each cut at every length and with each byte
// replaced in turn by one that breaks the JSON or the UTF-8 around it.
TEST(QuickScanFuzz, ReplaysTheSeeds)
{
    const QDir seeds(QStringLiteral(QUORVEL_FUZZ_SEEDS_DIR "/quick_scan"));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(seeds.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray seed = f.readAll();
        for (qsizetype n = 0; n <= seed.size(); ++n) replay(seed.left(n));
        for (qsizetype i = 0; i < seed.size(); ++i) {
            for (const char replacement : {'\xFF', '\x80', ' ', ',', '"', '\\', '}', '1'}) {
                QByteArray changed = seed;
                changed[i] = replacement;
                replay(changed);
            }
        }
    }
}
