// Checks over real agent logs, when a folder of them is named by
// QUORVEL_AGENT_LOG_SAMPLES (laid out as a fixture root: claude/projects/…,
// codex/sessions/…, codex/session_index.jsonl,
// copilot/session-state/<id>/events.jsonl). An optional expect.json maps a
// log's path relative to that folder to {"sessions", "touches", "titled"}.
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/AgentLogParser.h"
#include "Support/BinaryPlist.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <random>

using QuorvelAPI::Instant;
using namespace QuorvelKit;

namespace {

// Goes to both plan() and sessionsForUpload(), so the per-line tests and the growing copy cover
// the same agents.
const QSet<AgentSource> everySource{AgentSource::claude, AgentSource::codex, AgentSource::copilot};

struct Sample {
    QString path;
    QString relative;
    AgentSource source;
};

// Unset and empty both give nullopt. samples() cuts root.size() + 1 characters off each path,
// which fits only a root without a trailing slash.
std::optional<QString> samplesFolder()
{
    const QByteArray folder = qgetenv("QUORVEL_AGENT_LOG_SAMPLES");
    if (folder.isEmpty()) return std::nullopt;
    return QDir(QString::fromLocal8Bit(folder)).absolutePath();
}

// Lists the logs through the loader's own plan, so the tests check the files it would choose to
// read and not those of a separate folder walk.
std::vector<Sample> samples(const QString& root)
{
    AgentActivityLoader loader(std::nullopt);
    const auto plan = loader.run([&](AgentActivityLoader::State& l) {
        return l.plan(Instant{}, everySource, QDir::homePath(), root);
    }).result();
    std::vector<Sample> all;
    for (const auto& [source, files] : plan.files) {
        // With the root "/logs" (5 characters), "/logs/codex/sessions/a.jsonl" is cut at 6 and
        // becomes "codex/sessions/a.jsonl".
        for (const auto& file : files) all.push_back({file.path, file.path.mid(root.size() + 1), source});
    }
    return all;
}

// A file that can't be opened reads as an empty one. CountsMatchTheExpectations relies on this to
// skip when expect.json is absent.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Complete lines only, as the loader reads them.
std::vector<QByteArray> completeLines(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    // For "ab\n\ncd" `end` is 2, then 3, then -1: the lines are "ab" and an empty one, and "cd" is
    // dropped for want of a newline.
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        lines.push_back(bytes.mid(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would go on without a root. It also declares `root` in the
// test's scope.
#define SKIP_WITHOUT_SAMPLES(root)                                                                                    \
    const std::optional<QString> root = samplesFolder();                                                             \
    if (!root) GTEST_SKIP() << "QUORVEL_AGENT_LOG_SAMPLES is not set: no real agent logs to check";

} // namespace

TEST(AgentLogSamples, QuickScanAndFullDecodingAgreeAfterEveryLine)
{
    SKIP_WITHOUT_SAMPLES(root);
    for (const Sample& sample : samples(*root)) {
        SCOPED_TRACE(sample.relative.toStdString());
        AgentLogParser quick(sample.source);
        AgentLogParser full(sample.source);
        // Set before the first line, so the two parsers take different paths through the whole
        // log.
        full.readsQuickly = false;
        size_t number = 0;
        for (const QByteArray& line : completeLines(readAll(sample.path))) {
            ++number;
            quick.consume(line);
            full.consume(line);
            // Comparing after each line names the first one where the states part. The assertion
            // ends the test, so later samples are not tried after a failure.
            ASSERT_TRUE(quick == full) << "after line " << number;
        }
    }
}

TEST(AgentLogSamples, StoredAndRestoredStateReadsOnAsIfUninterrupted)
{
    SKIP_WITHOUT_SAMPLES(root);
    for (const size_t k : {1, 7, 100}) {
        for (const Sample& sample : samples(*root)) {
            SCOPED_TRACE(sample.relative.toStdString() + " every " + std::to_string(k));
            AgentLogParser straight(sample.source);
            AgentLogParser restored(sample.source);
            size_t number = 0;
            for (const QByteArray& line : completeLines(readAll(sample.path))) {
                straight.consume(line);
                restored.consume(line);
                if (++number % k != 0) continue;
                // The state goes through the encoded bytes and not just toStored(), so anything
                // the plist format can't carry shows up as a difference too.
                const auto decoded = BinaryPlist::decode(BinaryPlist::encode(restored.toStored()));
                ASSERT_TRUE(decoded.has_value());
                const auto parser = AgentLogParser::fromStored(*decoded);
                ASSERT_TRUE(parser.has_value()) << "after line " << number;
                restored = *parser;
            }
            EXPECT_TRUE(straight == restored);
        }
    }
}

TEST(AgentLogSamples, AGrowingCopyEndsAsOnePassAndARepeatReadsNothing)
{
    SKIP_WITHOUT_SAMPLES(root);
    QTemporaryDir copy;
    QTemporaryDir ledger;
    // `written` is how many of `bytes` are already in the target file; it grows from 0 to
    // bytes.size().
    struct Growing {
        QString target;
        QByteArray bytes;
        qsizetype written = 0;
    };
    std::vector<Growing> logs;
    for (const Sample& sample : samples(*root)) {
        const QString target = copy.path() + "/" + sample.relative;
        QDir().mkpath(QFileInfo(target).path());
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        logs.push_back({target, readAll(sample.path), 0});
    }
    const QString index = "/codex/session_index.jsonl";
    // The index is copied whole before the first upload; only the session logs grow.
    if (QFile::exists(*root + index)) {
        QDir().mkpath(copy.path() + "/codex");
        QFile::copy(*root + index, copy.path() + index);
    }

    const QString home = QDir::homePath();
    const auto upload = [&](AgentActivityLoader& loader) {
        return QuorvelTest::waitFor(loader.sessionsForUpload(Instant{}, everySource, home, copy.path()));
    };
    AgentActivityLoader growing(ledger.path() + "/ledger");
    // The fixed seed gives the same chunk sizes on each run over the same samples, so a failure
    // can be repeated.
    std::mt19937_64 random(20250301);
    for (bool more = true; more;) {
        more = false;
        for (Growing& log : logs) {
            const qsizetype left = log.bytes.size() - log.written;
            if (left == 0) continue;
            // A chunk has 1 to 65536 bytes, so each round moves on and may stop in the middle of a
            // line. With 100000 bytes left, a draw of 59999 writes 60000; a next draw of 65535 is
            // cut to the remaining 40000.
            const qsizetype n = std::min<qsizetype>(left, 1 + static_cast<qsizetype>(random() % 65536));
            // Closed at the end of each pass through this loop, which flushes the chunk to disk
            // before upload(growing) reads the file.
            QFile f(log.target);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(log.bytes.mid(log.written, n));
            log.written += n;
            more = more || log.written < log.bytes.size();
        }
        upload(growing);
    }
    // Nothing was written since the loop's last upload, so this result must be complete without
    // new bytes to read.
    const auto grown = upload(growing);

    // Has no ledger, so it starts from nothing and reads the finished copy in one go.
    AgentActivityLoader once(std::nullopt);
    EXPECT_EQ(grown, upload(once));

    const auto counters = [&] {
        return growing.run([](AgentActivityLoader::State& l) { return std::pair(l.parsedBytes, l.openedFiles); }).result();
    };
    const auto before = counters();
    upload(growing);
    // Equal counters mean that the repeated upload parsed no byte and opened no file.
    EXPECT_EQ(counters(), before);
}

TEST(AgentLogSamples, CountsMatchTheExpectations)
{
    SKIP_WITHOUT_SAMPLES(root);
    const QByteArray text = readAll(*root + "/expect.json");
    if (text.isEmpty()) GTEST_SKIP() << "no expect.json in " << root->toStdString();
    const QJsonObject expect = QJsonDocument::fromJson(text).object();
    for (const Sample& sample : samples(*root)) {
        // Samples without an entry pass unchecked, so expect.json may cover just some of the logs.
        if (!expect.contains(sample.relative)) continue;
        SCOPED_TRACE(sample.relative.toStdString());
        AgentLogParser parser(sample.source);
        for (const QByteArray& line : completeLines(readAll(sample.path))) parser.consume(line);
        qint64 touches = 0;
        qint64 titled = 0;
        const std::vector<AgentSession> sessions = parser.collectSessions();
        for (const AgentSession& s : sessions) {
            touches += std::count_if(s.events.begin(), s.events.end(), [](const AgentEvent& e) { return e.isTouch; });
            titled += s.title.isEmpty() ? 0 : 1;
        }
        const QJsonObject counts = expect.value(sample.relative).toObject();
        // toInteger() gives 0 for a missing key, so a count left out of expect.json is expected to
        // be 0.
        EXPECT_EQ(static_cast<qint64>(sessions.size()), counts.value("sessions").toInteger());
        EXPECT_EQ(touches, counts.value("touches").toInteger());
        EXPECT_EQ(titled, counts.value("titled").toInteger());
    }
}

#undef SKIP_WITHOUT_SAMPLES
