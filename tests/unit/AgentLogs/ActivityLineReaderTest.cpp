/*
 * Checks a reader that cuts a growing log into lines and reports where the next pass has to begin.
 * LogFile puts bytes into a temporary file and runs one pass over it; the state from that pass, an
 * offset with a discarding flag, goes into the next pass, so a test can append between passes as a
 * live log would grow. The later tests cover what is built on the same reading: feeding a parser,
 * fetching just the first line, collecting titles, and storing the state.
 */
#include "AgentLogs/ActivityLineReader.h"

#include "ParserCases.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using QuorvelKit::ActivityLineReader;
using QuorvelKit::AgentSource;
using QuorvelKit::CancelToken;
using QuorvelKit::CancellationError;
using ReaderState = ActivityLineReader::State;

namespace QuorvelKit {
// GoogleTest finds this overload by argument-dependent lookup, so it must stand in the namespace
// that encloses State. The state {13, true} then prints as "{offset 13, discarding}" in a failure
// message.
inline void PrintTo(const ActivityLineReader::State& s, std::ostream* os)
{
    *os << "{offset " << s.offset << (s.discarding ? ", discarding}" : "}");
}
} // namespace QuorvelKit

namespace {

// Owns the temporary folder and the log in it. Both vanish with the object, so a path taken from
// it must not be used afterwards.
class LogFile {
public:
    // Appending nothing still creates the file, which lets the empty-file cases open it.
    LogFile() : m_path(m_temp.path() + "/log.jsonl") { append(""); }

    const QString& path() const { return m_path; }
    // The return type has to be void because ASSERT_TRUE leaves with a bare return. The bytes are
    // flushed when the QFile goes out of scope, so a following read sees them.
    void append(const QByteArray& bytes)
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }

    // Lines reach the test through the callback, while the result is what the reader returns at
    // the end.
    struct Pass {
        QList<QByteArray> lines;
        ActivityLineReader::Result result;
    };

    // One pass from `state`, as the loader makes it: open, seek, read.
    Pass read(ReaderState state, std::optional<quint64> end = std::nullopt, qint64 limit = 1 << 20,
              const CancelToken& cancel = {}) const
    {
        // The descriptor has to stand at state.offset before the pass begins; read gets the state
        // as well, but the seek happens here.
        const int fd = open(state.offset);
        Pass pass;
        // The callback copies each view into its own array, so the collected lines do not depend
        // on the reader's buffer.
        pass.result = ActivityLineReader::read(
            fd, state, end, limit, [&](QByteArrayView line) { pass.lines.append(line.toByteArray()); }, cancel);
        ::close(fd);
        return pass;
    }

    // The caller owns the returned descriptor and must close it.
    int open(quint64 offset = 0) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        // An ASSERT macro cannot be used here, since the function returns a value.
        EXPECT_GE(fd, 0);
        ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
        return fd;
    }

private:
    // Must stay declared before m_path: members are constructed in this order, and m_path is built
    // from the folder's path.
    QTemporaryDir m_temp;
    QString m_path;
};

} // namespace

TEST(ActivityLineReader, ReadsCompleteLines)
{
    // The limit counts a line's bytes without the newline, and end is an exclusive file offset:
    // with end 4, "a\nbcd\n" is read as "a\nbc".
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 limit;
        std::optional<quint64> end;
        QList<QByteArray> lines;
        // Bytes after the last newline. It stays empty when the unfinished line is already over
        // the limit.
        QByteArray tail;
        ReaderState state;
        quint64 bytesRead;
        // The longest line content held, without newlines. An over-long line that is skipped at
        // once does not count: "abcde\nxy\n" with limit 4 gives 2.
        qint64 peak;
    };
    // For "a\nbc" the offset stays at 2 though 4 bytes were read, so the next pass gets "bc" again
    // together with its ending. For "a\nabcdef" with limit 4 it moves to 8 and discarding is set,
    // because the bytes of a line that will be dropped need no second reading.
    const Case cases[] = {
        {"ends with a newline", "a\nbb\n", 100, {}, {"a", "bb"}, "", {5, false}, 5, 2},
        {"unfinished last line", "a\nbc", 100, {}, {"a"}, "bc", {2, false}, 4, 2},
        {"empty line", "\n\n", 100, {}, {"", ""}, "", {2, false}, 2, 0},
        {"carriage return stays", "a\r\n", 100, {}, {"a\r"}, "", {3, false}, 3, 2},
        {"exactly the limit", "abcd\n", 4, {}, {"abcd"}, "", {5, false}, 5, 4},
        {"over the limit is skipped", "abcde\nxy\n", 4, {}, {"xy"}, "", {9, false}, 9, 2},
        {"over-long unfinished line", "a\nabcdef", 4, {}, {"a"}, "", {8, true}, 8, 1},
        {"end inside a line", "a\nbcd\n", 100, 4, {"a"}, "bc", {2, false}, 4, 2},
        {"empty file", "", 100, {}, {}, "", {0, false}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFile log;
        log.append(c.bytes);
        const LogFile::Pass pass = log.read({}, c.end, c.limit);
        EXPECT_EQ(pass.lines, c.lines);
        EXPECT_EQ(pass.result.tail, c.tail);
        EXPECT_EQ(pass.result.state, c.state);
        EXPECT_EQ(pass.result.bytes, c.bytesRead);
        EXPECT_EQ(pass.result.peakBufferedBytes, c.peak);
    }
}

// The first pass stops at offset 2, since "bc" has no newline yet. The second starts there and
// delivers the whole line once.
TEST(ActivityLineReader, ContinuesAcrossPasses)
{
    LogFile log;
    log.append("a\nbc");
    LogFile::Pass first = log.read({});
    EXPECT_EQ(first.lines, (QList<QByteArray>{"a"}));
    EXPECT_EQ(first.result.state, (ReaderState{2, false}));

    log.append("d\n");
    const LogFile::Pass second = log.read(first.result.state);
    EXPECT_EQ(second.lines, (QList<QByteArray>{"bcd"}));
    EXPECT_EQ(second.result.state, (ReaderState{6, false}));
    // The bytes "bcd\n": the two of the old tail are read and counted again.
    EXPECT_EQ(second.result.bytes, 4u);

    // Offset equal to the end reads nothing.
    const LogFile::Pass none = log.read(second.result.state, 6);
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_EQ(none.result.bytes, 0u);
    EXPECT_EQ(none.result.state, second.result.state);
}

// The discarding flag must travel with the offset. Without it the third pass would take "morex",
// five bytes and so within the limit, for a line of its own.
TEST(ActivityLineReader, SkipsAnOverLongLineOverSeveralPasses)
{
    LogFile log;
    log.append("ok\n0123456789");
    const LogFile::Pass first = log.read({}, std::nullopt, 5);
    EXPECT_EQ(first.lines, (QList<QByteArray>{"ok"}));
    // Three bytes of "ok\n" and ten digits make 13; the digits exceed the limit of 5, so the
    // offset passes over them.
    EXPECT_EQ(first.result.state, (ReaderState{13, true}));
    EXPECT_TRUE(first.result.tail.isEmpty());

    log.append("more");
    const LogFile::Pass second = log.read(first.result.state, std::nullopt, 5);
    EXPECT_TRUE(second.lines.isEmpty());
    EXPECT_EQ(second.result.state, (ReaderState{17, true}));

    log.append("x\nnext\nab");
    const LogFile::Pass third = log.read(second.result.state, std::nullopt, 5);
    EXPECT_EQ(third.lines, (QList<QByteArray>{"next"}));
    // From 17, "x\n" ends the dropped line at 19 and "next\n" ends at 24. The flag is cleared, and
    // "ab" is an ordinary tail.
    EXPECT_EQ(third.result.state, (ReaderState{24, false}));
    EXPECT_EQ(third.result.tail, "ab");
}

TEST(ActivityLineReader, LinesAcrossChunkBoundaries)
{
    constexpr qint64 chunk = ActivityLineReader::chunkSize;
    LogFile log;
    // With its newline this line takes chunk - 9 bytes, so nine bytes of the next line lie before
    // the chunk boundary and 21 after it.
    const QByteArray first(chunk - 10, 'a');
    const QByteArray spanning(30, 'b');
    const QByteArray longLine(chunk + 100, 'c');
    log.append(first + "\n" + spanning + "\n" + longLine + "\nz\n");
    const LogFile::Pass pass = log.read({}, std::nullopt, chunk + 100);
    // Stops the test here if the count is wrong, since the lines are indexed below.
    ASSERT_EQ(pass.lines.size(), 4);
    EXPECT_EQ(pass.lines[1], spanning);
    EXPECT_EQ(pass.lines[2], longLine);
    EXPECT_EQ(pass.lines[3], "z");
    EXPECT_EQ(pass.result.peakBufferedBytes, chunk + 100);
    // The 5 stands for four newlines and the single "z".
    EXPECT_EQ(pass.result.state.offset, static_cast<quint64>(first.size() + spanning.size() + longLine.size() + 5));

    // One byte less of limit: the long line is skipped across the chunks.
    const LogFile::Pass skipped = log.read({}, std::nullopt, chunk + 99);
    EXPECT_EQ(skipped.lines, (QList<QByteArray>{first, spanning, "z"}));
    // At most chunk - 22 bytes of the long line lie before the second boundary, fewer than the
    // first line holds, so that line sets the peak.
    EXPECT_EQ(skipped.result.peakBufferedBytes, chunk - 10);
}

TEST(ActivityLineReader, CancelledBetweenChunks)
{
    constexpr qint64 chunk = ActivityLineReader::chunkSize;
    LogFile log;
    // The first line fills exactly one chunk with its newline, which leaves "b" to the chunk that
    // must not be delivered after the cancel.
    log.append(QByteArray(chunk - 1, 'a') + "\n" + "b\n");
    CancelToken cancel;
    QList<QByteArray> lines;
    // Reads directly instead of through LogFile::read, whose Pass would be lost with the
    // exception. Here the lines seen so far survive it.
    const int fd = log.open();
    EXPECT_THROW(ActivityLineReader::read(
                     fd, {}, std::nullopt, chunk,
                     [&](QByteArrayView line) {
                         lines.append(line.toByteArray());
                         cancel.cancel();
                     },
                     cancel),
                 CancellationError);
    ::close(fd);
    EXPECT_EQ(lines.size(), 1);

    CancelToken early;
    early.cancel();
    EXPECT_THROW(log.read({}, std::nullopt, 10, early), CancellationError);
}

TEST(ActivityLineReader, FeedsAParser)
{
    const QByteArray bytes = QuorvelTest::readFixture(ParserCases::claudeLog);
    // Two parsers that were fed nothing could compare equal and prove nothing.
    ASSERT_FALSE(bytes.isEmpty());
    QuorvelKit::AgentLogParser expected(AgentSource::claude);
    // If the text ends in a newline, split also yields a last empty piece, which the parser
    // receives here too.
    for (const QByteArray& line : bytes.split('\n')) expected.consume(line);

    LogFile log;
    log.append(bytes);
    QuorvelKit::AgentLogParser parser(AgentSource::claude);
    const int fd = log.open();
    // With the flag true the end of 0 does not stop the pass, and the whole file is read. The call
    // below passes false, and there the end offset holds.
    const auto result = ActivityLineReader::read(fd, {}, 0, true, 1 << 20, parser);
    ::close(fd);
    EXPECT_EQ(parser, expected);
    EXPECT_EQ(result.bytes, static_cast<quint64>(bytes.size()));

    // Up to an end offset instead.
    const qint64 firstLineEnd = bytes.indexOf('\n') + 1;
    QuorvelKit::AgentLogParser partial(AgentSource::claude);
    const int fd2 = log.open();
    const auto part = ActivityLineReader::read(fd2, {}, static_cast<quint64>(firstLineEnd), false, 1 << 20, partial);
    ::close(fd2);
    EXPECT_EQ(part.state.offset, static_cast<quint64>(firstLineEnd));
}

TEST(ActivityLineReader, FirstLine)
{
    constexpr qint64 limit = 8;
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QByteArray> line; // none: oversized
    };
    // Eight bytes fit and nine do not, whether or not a newline follows. An empty file gives an
    // empty line, not a failure.
    const Case cases[] = {
        {"exactly the limit", "12345678\nrest", "12345678"},
        {"one over the limit", "123456789\n", std::nullopt},
        {"limit bytes without newline", "12345678", "12345678"},
        {"over the limit without newline", "123456789", std::nullopt},
        {"empty file", "", ""},
        {"empty first line", "\nabc\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFile log;
        log.append(c.bytes);
        if (c.line) {
            EXPECT_EQ(ActivityLineReader::firstLine(log.path(), limit), *c.line);
        } else {
            // Catches by hand because EXPECT_THROW checks just the type, and the failure's value
            // matters here.
            try {
                ActivityLineReader::firstLine(log.path(), limit);
                ADD_FAILURE() << "no failure";
            } catch (const ActivityLineReader::Failure& f) {
                EXPECT_EQ(f, ActivityLineReader::Failure(ActivityLineReader::Failure::oversizedMetadata));
            }
        }
    }

    // A long first line read in several steps.
    LogFile big;
    big.append(QByteArray(200000, 'x') + "\n");
    EXPECT_EQ(ActivityLineReader::firstLine(big.path(), 200000).size(), 200000);
    EXPECT_THROW(ActivityLineReader::firstLine(big.path(), 199999), ActivityLineReader::Failure);

    // From the caller's descriptor, and never through a link.
    const int fd = big.open(199998);
    EXPECT_EQ(ActivityLineReader::firstLine(fd, 10), "xx");
    ::close(fd);
    QTemporaryDir temp;
    ASSERT_EQ(::symlink(QFile::encodeName(big.path()).constData(), QFile::encodeName(temp.path() + "/l").constData()), 0);
    EXPECT_THROW(ActivityLineReader::firstLine(temp.path() + "/l", 10), std::system_error);
    EXPECT_THROW(ActivityLineReader::firstLine(temp.path(), 10), std::system_error);
    EXPECT_THROW(ActivityLineReader::firstLine(temp.path() + "/missing", 10), std::system_error);
}

TEST(ActivityLineReader, TitleIndex)
{
    // Cutting at 80 keeps 60 a's and 20 b's, so the two letters show that the beginning is kept.
    const QString hundred = QString(60, u'a') + QString(40, u'b');
    LogFile log;
    log.append("{\"id\":\"abc\",\"thread_name\":\"" + hundred.toUtf8() + "\"}\n");
    log.append("not json\n{\"id\":\"def\"}\n{\"id\":\"x\",\"thread_name\":\"Old\"}\n");

    ActivityLineReader::Titles titles;
    int fd = log.open();
    ActivityLineReader::readTitleIndex(fd, {}, std::nullopt, 1 << 20, AgentSource::codex, titles);
    ::close(fd);
    // The row that is not JSON and the one without thread_name are passed over without ending the
    // read.
    EXPECT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles.at("codex:abc"), hundred.left(80));
    EXPECT_EQ(titles.at("codex:x"), "Old");

    // A later row replaces an earlier one; an unfinished last row counts.
    log.append("{\"id\":\"x\",\"thread_name\":\"New\"}");
    // Starts at offset 0 again with the same map, so the old rows are applied once more and the
    // last one wins by file order.
    fd = log.open();
    const auto result = ActivityLineReader::readTitleIndex(fd, {}, std::nullopt, 1 << 20, AgentSource::codex, titles);
    ::close(fd);
    EXPECT_EQ(titles.at("codex:x"), "New");
    // The row without a newline gave its title and is still reported as tail.
    EXPECT_FALSE(result.tail.isEmpty());

    ActivityLineReader::Titles other;
    fd = log.open();
    ActivityLineReader::readTitleIndex(fd, {}, std::nullopt, 1 << 20, AgentSource::claude, other);
    ::close(fd);
    EXPECT_TRUE(other.empty());
}

TEST(ActivityLineReader, StateStoredForm)
{
    // The largest offset would turn into -1 in a signed integer, a value that fromStored refuses
    // below. The round trip shows that all 64 bits survive.
    const ReaderState state{~quint64(0), true};
    EXPECT_EQ(ReaderState::fromStored(state.toStored()), state);
    QuorvelKit::PlistValue missing = state.toStored();
    missing.asDictionary()->erase("discarding");
    // A missing key makes the whole state unreadable; it does not count as false.
    EXPECT_EQ(ReaderState::fromStored(missing), std::nullopt);
    QuorvelKit::PlistValue negative = state.toStored();
    (*negative.asDictionary())["offset"] = QuorvelKit::PlistValue::integer(-1);
    EXPECT_EQ(ReaderState::fromStored(negative), std::nullopt);
}
