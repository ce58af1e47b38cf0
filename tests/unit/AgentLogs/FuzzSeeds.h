#pragma once

// The seed sets of the fuzz targets (tests/fuzz/seeds/<target>), replayed by
// unit tests through the targets' entry functions.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace QuorvelTest {

struct FuzzSeed {
    QString name;
    QByteArray bytes;
};

// Every seed of `target`, in name order; empty when the folder has none or
// a seed cannot be read.
inline std::vector<FuzzSeed> fuzzSeeds(const QString& target)
{
    const QDir folder(QStringLiteral(QUORVEL_FUZZ_SEEDS_DIR "/") + target);
    std::vector<FuzzSeed> seeds;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        seeds.push_back({name, file.readAll()});
    }
    return seeds;
}

// Runs `entry` over an exact-size copy of `input`, so a read past its end is caught.
inline void replayExact(int (*entry)(const uint8_t*, size_t), const QByteArray& input)
{
    const std::vector<uint8_t> bytes(input.begin(), input.end());
    entry(bytes.data(), bytes.size());
}

} // namespace QuorvelTest
