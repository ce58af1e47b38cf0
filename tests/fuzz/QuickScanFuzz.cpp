// Offers every input, as one log line, to the quick scan and to full
// decoding over a few parser states: a line the scan settles must be one the
// decoder reads, giving the same state; a line it declines leaves the state
// as it was. The records decoded while skipping unread members must equal
// those read from the line's whole object. Built as a libFuzzer target with QUORVEL_FUZZ_MAIN
// (tests/fuzz/CMakeLists.txt); the unit tests replay the seed set through
// quorvelFuzzQuickScan.

#include "AgentLogs/AgentLogParser.h"
#include "AgentLogs/AgentLogRecords.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>
#include <vector>

using QuorvelKit::AgentLogParser;
namespace Records = QuorvelKit::AgentLogRecords;
using QuorvelKit::AgentSource;

namespace {

void checkQuickScan(bool condition)
{
    if (!condition) std::abort();
}

AgentLogParser parsed(AgentSource source, std::initializer_list<const char*> lines)
{
    AgentLogParser parser(source);
    parser.readsQuickly = false;
    for (const char* line : lines) parser.consume(QByteArrayView(line));
    parser.readsQuickly = true;
    return parser;
}

// Fresh parsers and parsers in the middle of a session with an open turn.
const std::vector<AgentLogParser>& states()
{
    static const std::vector<AgentLogParser> all{
        AgentLogParser(AgentSource::claude),
        parsed(AgentSource::claude,
               {R"({"type":"user","sessionId":"s1","cwd":"/w","timestamp":"2025-03-01T09:30:00Z","message":{"role":"user","content":"Go"}})"}),
        AgentLogParser(AgentSource::codex),
        parsed(AgentSource::codex,
               {R"({"type":"session_meta","timestamp":"2025-03-01T09:30:00Z","payload":{"id":"x1","cwd":"/w"}})",
                R"({"type":"event_msg","timestamp":"2025-03-01T09:30:00Z","payload":{"type":"user_message","message":"Go"}})",
                R"({"type":"event_msg","timestamp":"2025-03-01T09:30:01Z","payload":{"type":"task_started"}})"}),
    };
    return all;
}

} // namespace

int quorvelFuzzQuickScan(const uint8_t* bytes, size_t size)
{
    const QByteArrayView line(size ? reinterpret_cast<const char*>(bytes) : nullptr, static_cast<qsizetype>(size));
    const std::optional<QJsonObject> whole = Records::readObject(line);
    const bool readable = whole.has_value();
    checkQuickScan(Records::Record::decode(line) == (whole ? Records::Record::fromObject(*whole) : std::nullopt));
    checkQuickScan(Records::PromptRecord::decode(line) == (whole ? Records::PromptRecord::fromObject(*whole) : std::nullopt));
    checkQuickScan(Records::CopilotEvent::decode(line) == (whole ? Records::CopilotEvent::fromObject(*whole) : std::nullopt));
    for (const AgentLogParser& base : states()) {
        AgentLogParser quick = base;
        const bool settled = quick.consumeQuickly(line);
        if (!settled) {
            checkQuickScan(quick == base);
            continue;
        }
        checkQuickScan(readable);
        AgentLogParser full = base;
        full.readsQuickly = false;
        full.consume(line);
        checkQuickScan(quick == full);
    }
    return 0;
}

#ifdef QUORVEL_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) { return quorvelFuzzQuickScan(bytes, size); }
#endif
