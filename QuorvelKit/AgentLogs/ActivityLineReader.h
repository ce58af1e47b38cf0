#pragma once

#include "Activity/AgentSource.h"
#include "AgentLogs/AgentLogParser.h"
#include "Support/CancelToken.h"
#include "Support/PlistValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace QuorvelKit {

// Reads the complete lines that a file gained since the previous pass,
// from a descriptor the caller opened and positioned at the state's offset.
// Lines too long to keep are skipped, never buffered; a last line still
// being written is left for the next pass. Throws `CancellationError` when
// the token is cancelled before a chunk, and `std::system_error` when a
// read fails; lines handed over before that stay handed over.
struct ActivityLineReader {
    static constexpr qint64 chunkSize = 1048576;

    struct State {
        quint64 offset = 0;      // where the next pass starts: a line's start, or inside a skipped line
        bool discarding = false; // the bytes at `offset` belong to an over-long line

        // {"offset", "discarding"}; both required.
        PlistValue toStored() const;
        static std::optional<State> fromStored(const PlistValue& stored);
        friend bool operator==(const State&, const State&) = default;
    };

    struct Result {
        State state;
        QByteArray tail;   // the unfinished last line
        quint64 bytes = 0; // read by this call
        qint64 peakBufferedBytes = 0;
    };

    class Failure : public std::exception {
    public:
        enum Kind { oversizedMetadata };
        Failure(Kind kind) : kind(kind) {}
        Kind kind;
        const char* what() const noexcept override;
        friend bool operator==(const Failure& a, const Failure& b) { return a.kind == b.kind; }
    };

    // A line without its "\n"; the view is valid only during the call.
    using LineHandler = std::function<void(QByteArrayView)>;
    using Titles = AgentLogParser::TextMap<QString>;

    // Reads to `end` (exclusive) when given, else to the end of the file.
    // `limit` (at least 1) is the longest line handed over.
    static Result read(int fd, State state, std::optional<quint64> end, qint64 limit, const LineHandler& handler,
                       const CancelToken& cancel = {});

    // The same, feeding every line to `parser`; without `readToEnd` it reads
    // up to `end`.
    static Result read(int fd, State state, quint64 end, bool readToEnd, qint64 limit, AgentLogParser& parser,
                       const CancelToken& cancel = {});

    // Reads a title index into `titles`: Codex rows under "codex:" + id, cut
    // to 80 characters, a later row replacing an earlier one, malformed
    // lines skipped; the unfinished last line is applied too. Any other
    // source reads the lines and applies nothing.
    static Result readTitleIndex(int fd, State state, std::optional<quint64> end, qint64 limit, AgentSource source,
                                 Titles& titles, const CancelToken& cancel = {});

    // The bytes of the first line, read from the descriptor's position.
    // Throws `Failure::oversizedMetadata` when it is longer than `limit`.
    static QByteArray firstLine(int fd, qint64 limit, const CancelToken& cancel = {});
    // Opens `path` first: a regular file only, no symbolic link followed.
    static QByteArray firstLine(const QString& path, qint64 limit, const CancelToken& cancel = {});
};

} // namespace QuorvelKit
