/*
 * Cuts a log into lines from a file descriptor and can resume later where it stopped. The general
 * `read` loops over chunks, hands complete lines to a handler and returns a new `State`, which
 * `ActivityLedger::Record` keeps between runs, plus the unfinished tail. The parser overload and
 * `readTitleIndex` are thin layers over it that differ in what they do with a line. Nothing here
 * seeks, so the descriptor must already stand at `state.offset`. `firstLine` is separate: it reads
 * one line under a limit and throws where `read` would skip.
 */
#include "AgentLogs/ActivityLineReader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

constexpr qint64 firstLineStep = 65536;

// Up to `want` bytes; 0 at the end of the file.
qint64 readSome(int fd, char* into, qint64 want)
{
    // A signal can interrupt the call before any byte arrives, so EINTR retries; other errors
    // throw. Fewer bytes than wanted is a normal result, and callers loop.
    for (;;) {
        const ssize_t got = ::read(fd, into, static_cast<size_t>(want));
        if (got >= 0) return got;
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
    }
}

// Owns one descriptor and closes it on scope exit, also when a throw unwinds. Copying is deleted
// because two owners would close the same number twice. A negative value is accepted, so a failed
// open can be held and then tested.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

PlistValue ActivityLineReader::State::toStored() const
{
    return PlistValue::dictionary({
        {QStringLiteral("offset"), PlistValue::unsignedInteger(offset)},
        {QStringLiteral("discarding"), PlistValue::boolean(discarding)},
    });
}

std::optional<ActivityLineReader::State> ActivityLineReader::State::fromStored(const PlistValue& stored)
{
    const PlistValue* offset = stored.member(QStringLiteral("offset"));
    const PlistValue* discarding = stored.member(QStringLiteral("discarding"));
    // A missing key or a value of the wrong type rejects the whole state; no default offset is
    // assumed.
    if (!offset || !discarding) return std::nullopt;
    const std::optional<quint64> o = offset->asUnsignedInteger();
    const std::optional<bool> d = discarding->asBoolean();
    if (!o || !d) return std::nullopt;
    return State{*o, *d};
}

const char* ActivityLineReader::Failure::what() const noexcept
{
    return "The first line of the file is longer than the limit.";
}

// Lines of up to `limit` bytes, newline not counted, reach the handler; longer ones are dropped.
// Example: from offset 100, the bytes "ab\ncd" give the handler "ab" and return offset 103, tail
// "cd" and 5 bytes read, so the next run reads "cd" again. If a read throws, no state is returned
// although the handler may already have seen lines.
ActivityLineReader::Result ActivityLineReader::read(int fd, State state, std::optional<quint64> end, qint64 limit,
                                                    const LineHandler& handler, const CancelToken& cancel)
{
    Q_ASSERT(limit >= 1);
    limit = std::max<qint64>(limit, 1);
    if (end && state.offset >= *end) return Result{state, {}, 0, 0};

    const auto chunkLength = [&](quint64 position) {
        return end ? static_cast<qint64>(std::min<quint64>(chunkSize, *end - position)) : chunkSize;
    };
    // The first chunk is the largest, since the distance to `end` only shrinks, so one buffer of
    // that size serves the whole loop.
    const std::unique_ptr<char[]> chunk(new char[static_cast<size_t>(chunkLength(state.offset))]);
    quint64 position = state.offset;
    // The offset to resume from: just past the last newline, or past everything read while an
    // overlong line is being dropped.
    quint64 committed = state.offset;
    bool discarding = state.discarding;
    // A line that spans chunks; allocated on first need, grown up to `limit`.
    QByteArray held;
    qint64 peak = 0;

    const auto holdMore = [&](const char* bytes, qint64 n) {
        const qint64 needed = held.size() + n;
        // Doubling keeps repeated appends cheap, and the cap at `limit` still fits because the
        // caller has checked that `needed` does not exceed it. With capacity 100, needed 150 and
        // limit 180, it reserves 180.
        if (held.capacity() < needed) held.reserve(std::min(limit, std::max(needed, 2 * held.capacity())));
        held.append(bytes, n);
    };

    for (;;) {
        cancel.check();
        const qint64 got = readSome(fd, chunk.get(), chunkLength(position));
        if (got == 0) break;
        const char* const begin = chunk.get();
        const char* const stop = begin + got;
        const char* segment = begin;
        for (;;) {
            const char* newline = static_cast<const char*>(std::memchr(segment, '\n', static_cast<size_t>(stop - segment)));
            const qint64 n = (newline ? newline : stop) - segment;
            const quint64 afterNewline = newline ? position + static_cast<quint64>(newline + 1 - begin) : 0;
            // With limit 4, a chunk "abcdef" is dropped and committed as a whole with `discarding`
            // set. If "gh\nij" follows, the bytes through the newline go too, and "ij" starts a
            // normal line. Since the flag is part of the state, a later run also knows it starts
            // inside a dropped line.
            if (discarding || held.size() + n > limit) {
                held.resize(0);
                discarding = true;
                if (newline) {
                    committed = afterNewline;
                    discarding = false;
                } else {
                    committed = position + static_cast<quint64>(got);
                }
            } else if (newline && held.isEmpty()) {
                peak = std::max(peak, n);
                // The line lies whole in the chunk, so it is passed without a copy. The view holds
                // only during the call, as the next read overwrites the buffer.
                handler(QByteArrayView(segment, n));
                committed = afterNewline;
            } else if (n == 0) {
                // Either the chunk is used up right after a newline, or a held line ended exactly
                // at the previous chunk's edge and this chunk opens with its newline.
                peak = std::max<qint64>(peak, held.size());
                if (newline) {
                    handler(QByteArrayView(held));
                    held.resize(0);
                    committed = afterNewline;
                }
            } else {
                holdMore(segment, n);
                peak = std::max<qint64>(peak, held.size());
                discarding = false;
                if (newline) {
                    handler(QByteArrayView(held));
                    held.resize(0);
                    committed = afterNewline;
                }
            }
            if (!newline) break;
            segment = newline + 1;
        }
        position += static_cast<quint64>(got);
        if (end && position >= *end) break;
    }
    // `held` may have much spare capacity from a long line; building a new array copies just the
    // tail's bytes.
    return Result{State{committed, discarding}, QByteArray(held.constData(), held.size()), position - state.offset,
                  peak};
}

ActivityLineReader::Result ActivityLineReader::read(int fd, State state, quint64 end, bool readToEnd, qint64 limit,
                                                    AgentLogParser& parser, const CancelToken& cancel)
{
    // Without an end, reading goes on until the file gives no more bytes, including any appended
    // meanwhile.
    return read(fd, state, readToEnd ? std::nullopt : std::optional<quint64>(end), limit,
                [&parser](QByteArrayView line) { parser.consume(line); }, cancel);
}

ActivityLineReader::Result ActivityLineReader::readTitleIndex(int fd, State state, std::optional<quint64> end,
                                                              qint64 limit, AgentSource source, Titles& titles,
                                                              const CancelToken& cancel)
{
    // Other sources have no titles to collect here, yet their lines are still read so that the
    // returned offset advances.
    if (source != AgentSource::codex) return read(fd, state, end, limit, [](QByteArrayView) {}, cancel);
    const auto apply = [&titles](QByteArrayView line) {
        if (const std::optional<AgentLogParser::CodexIndexRow> row = AgentLogParser::CodexIndexRow::decode(line))
            titles.insert_or_assign(row->sessionID(), row->title());
    };
    Result result = read(fd, state, end, limit, apply, cancel);
    // The last row may lack its newline, so it is tried as well. It stays uncommitted and is read
    // again next time, which does no harm because assigning a session's title again replaces the
    // old one.
    if (!result.tail.isEmpty()) apply(result.tail);
    return result;
}

QByteArray ActivityLineReader::firstLine(int fd, qint64 limit, const CancelToken& cancel)
{
    QByteArray line;
    const std::unique_ptr<char[]> buffer(new char[firstLineStep]);
    for (;;) {
        cancel.check();
        const qint64 room = limit - line.size();
        // One byte beyond the room lets a line of exactly `limit` bytes show its newline or the
        // end of the file. With no room left, it still asks for 1 byte; asking for 0 would look
        // like the end.
        const qint64 got = readSome(fd, buffer.get(), std::min(firstLineStep, room + 1));
        if (got == 0) return line;
        const char* newline = static_cast<const char*>(std::memchr(buffer.get(), '\n', static_cast<size_t>(got)));
        const qint64 p = newline ? newline - buffer.get() : got;
        // With limit 10, a newline at index 10 gives p = 10 and passes, while 11 bytes without one
        // throw. At the end of the file, whatever was gathered is returned, empty for an empty
        // file.
        if (room < p) throw Failure(Failure::oversizedMetadata);
        line.append(buffer.get(), p);
        if (newline) return line;
    }
}

QByteArray ActivityLineReader::firstLine(const QString& path, qint64 limit, const CancelToken& cancel)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, before the type check
    // below can reject it. O_NOFOLLOW makes the open fail when the last path component is a
    // symbolic link.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) throw std::system_error(errno, std::generic_category(), "open");
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
    if (!S_ISREG(st.st_mode)) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    return firstLine(fd.get(), limit, cancel);
}

} // namespace QuorvelKit
