/*
 * Checks the parts of the log parser that do not hang on one agent's record format: reading
 * timestamps, ignoring lines it cannot use, storing and restoring its state, listing sessions,
 * estimating its cost and cutting titles. The tests feed a parser lines with consume or set its
 * fields directly, and several compare whole parsers with ==. Sessions hold the events and a turn
 * points at one of them by index, so where a hand-built state is stored or fed lines, the session
 * and its event are added before the turn. Custom titles stay apart from the sessions until
 * collectSessions puts the two together.
 */
#include "AgentLogs/AgentLogParser.h"
#include "unit/AgentLogs/ParserCases.h"

#include <gtest/gtest.h>

namespace AgentLogParserTests {

using namespace ParserCases;
using QuorvelAPI::Instant;
using QuorvelKit::AgentSession;
using QuorvelKit::PlistValue;

namespace {

// Microseconds since the Unix epoch, the unit that Instant::fromMicros takes; the expected values
// in the table below are offsets from it.
constexpr qint64 parserNineThirty = 1740821400LL * 1000000; // 2025-03-01T09:30:00Z

} // namespace

TEST(AgentLogParser, ParseTimestamp)
{
    struct Case {
        const char* text;
        std::optional<qint64> micros; // since 09:30:00Z
    };
    // A zone moves the instant the other way: 09:30 at +02:00 is 07:30Z, hence -7200 s, and
    // 09:30:00.5 at -01:30 is 11:00:00.5Z, hence +5400.5 s. Nine fraction digits are cut, not
    // rounded: .123456789 gives 123456 and not 123457. A zone without a colon passes only along
    // with a fraction. A missing zone, a lower-case z, a space for the T, hour 24, a trailing
    // space or a date that does not exist gives no value.
    const Case cases[] = {
        {"2025-03-01T09:30:00.123Z", 123000},
        {"2025-03-01T09:30:00Z", 0},
        {"2025-03-01T09:30:00.123+0200", -7200000000LL + 123000},
        {"2025-03-01T09:30:00.123+02:00", -7200000000LL + 123000},
        {"2025-03-01T09:30:00+02:00", -7200000000LL},
        {"2025-03-01T09:30:00.5-01:30", 5400000000LL + 500000},
        {"2025-03-01T09:30:00.123456789Z", 123456}, // kept to the microsecond
        {"2025-03-01T09:30:00+0200", std::nullopt},  // plain reading needs the colon
        {"2025-03-01", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"2025-03-01T09:30:00", std::nullopt},
        {"2025-03-01T09:30:00.Z", std::nullopt},
        {"2025-03-01T09:30:00.123z", std::nullopt},
        {"2025-03-01 09:30:00Z", std::nullopt},
        {"2025-02-29T09:30:00Z", std::nullopt},
        {"2025-03-01T24:00:00Z", std::nullopt},
        {"2025-03-01T09:30:00Z ", std::nullopt},
        {"2025-03-01T09:30:00.1+02:0", std::nullopt},
        {"2025-03-01T09:30:00.1+24:00", std::nullopt},
        {"２025-03-01T09:30:00Z", std::nullopt},
    };
    for (const Case& c : cases) {
        // The last case begins with a full-width digit two, so the text has to go through UTF-8;
        // it shows that a digit outside ASCII is refused.
        const std::optional<Instant> got = AgentLogParser::parseTimestamp(QString::fromUtf8(c.text));
        const std::optional<Instant> expected =
            c.micros ? std::optional<Instant>(Instant::fromMicros(parserNineThirty + *c.micros)) : std::nullopt;
        // Comparing the optionals covers both outcomes in one check: a refused text, and the exact
        // instant of an accepted one.
        EXPECT_EQ(got, expected) << c.text;
    }
    // An absent text is allowed and gives an absent instant, so a caller need not test for a
    // missing field first.
    EXPECT_EQ(AgentLogParser::parseTimestamp(std::optional<QString>()), std::nullopt);
    // 29 February exists in 2024 but not in 2025, where the table above expects a refusal, so the
    // day check has to know leap years.
    EXPECT_EQ(AgentLogParser::parseTimestamp(QStringLiteral("2024-02-29T00:00:00Z")),
              Instant::fromMicros(1709164800LL * 1000000));
}

TEST(AgentLogParser, FreshParserIsEmptyAndCosts512)
{
    // The parser is const, so collectSessions and cacheCost have to stay callable without changing
    // it.
    const AgentLogParser parser(AgentSource::codex);
    EXPECT_TRUE(parser.sessions.empty());
    EXPECT_TRUE(parser.collectSessions().empty());
    // The fixed part of the cost; SortedSessionsAndCacheCost adds its sums per entry to this same
    // 512.
    EXPECT_EQ(parser.cacheCost(), 512);
}

TEST(AgentLogParser, UnusableLinesChangeNothing)
{
    // The lines fail for different reasons: no text, no JSON, JSON that is not an object, an
    // object without a type, a lone byte order mark, a type that is not text. The one with
    // sessionId and cwd shows that these two create no session while the type is missing.
    const std::vector<std::string> junk{"", "not json", "[1,2]", "{}", R"({"sessionId":"s1","cwd":"/w"})",
                                        "\xEF\xBB\xBF", R"({"type":5})", "null"};
    for (const AgentSource source : {AgentSource::claude, AgentSource::codex, AgentSource::copilot}) {
        // A state with a session and an open turn, so that a change would show.
        AgentLogParser base(source);
        // This is event 0 of the session, the touch that the turn started below points to.
        base.ensureSession(QStringLiteral("x"), QStringLiteral("/w")).events.push_back({Instant{}, true});
        base.currentID = QStringLiteral("x");
        base.startTurn(0, QStringLiteral("x"), std::nullopt);
        for (const bool quickly : {true, false}) {
            for (const std::string& line : junk) {
                // A fresh copy for each line keeps a change made by one from being blamed on the
                // next.
                AgentLogParser p = base;
                // Both values of the flag are compared with the same base, so == has to leave
                // readsQuickly out.
                p.readsQuickly = quickly;
                // The view borrows the bytes of line, which outlive the call, and carries their
                // length, so no terminating null is needed.
                p.consume(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
                EXPECT_EQ(p, base) << line;
            }
        }
    }
}

TEST(AgentLogParser, StoreAndRestoreBetweenAnyTwoLines)
{
    for (const FixtureLog& log : allLogs) {
        const std::vector<QByteArray> lines = fixtureLines(log.path);
        ASSERT_FALSE(lines.empty()) << log.path.toStdString();
        const AgentLogParser whole = parseLines(log.source, lines);
        // The last cut is lines.size() itself, so a log of 3 lines is stored at 4 places: before
        // the first line, after the first, after the second and after the last. Each round parses
        // the log afresh, so the work grows with the square of its length.
        for (size_t cut = 0; cut <= lines.size(); ++cut) {
            AgentLogParser first(log.source);
            for (size_t i = 0; i < cut; ++i) first.consume(lines[i]);
            std::optional<AgentLogParser> restored = AgentLogParser::fromStored(first.toStored());
            // An ASSERT, because the optional is dereferenced right after; a failure ends the
            // test, the remaining logs included.
            ASSERT_TRUE(restored) << log.path.toStdString() << " cut " << cut;
            EXPECT_EQ(*restored, first);
            // The comparison above ignores this flag, so it is checked by itself: a restored
            // parser starts out in the quick mode.
            EXPECT_TRUE(restored->readsQuickly);
            for (size_t i = cut; i < lines.size(); ++i) restored->consume(lines[i]);
            EXPECT_EQ(*restored, whole) << log.path.toStdString() << " cut " << cut;
        }
    }
}

TEST(AgentLogParser, StoredFormKeys)
{
    // Gives each of the stored keys named below a value, so that the round trip would show one
    // that gets lost.
    AgentLogParser parser(AgentSource::codex);
    parser.ensureSession(QStringLiteral("codex:a"), QStringLiteral("/w")).events.push_back({Instant{}, true});
    parser.currentID = QStringLiteral("codex:a");
    parser.titleFinished.insert(QStringLiteral("codex:a"));
    parser.customTitles.emplace(QStringLiteral("codex:a"), QStringLiteral("Named"));
    parser.startTurn(0, QStringLiteral("codex:a"), QStringLiteral("T"));
    const PlistValue stored = parser.toStored();
    // Guards the pointer that the lookup of the turn follows.
    ASSERT_TRUE(stored.member(QStringLiteral("turns")));
    EXPECT_EQ(*stored.member(QStringLiteral("source")), PlistValue::string(QStringLiteral("codex")));
    const PlistValue* turn = stored.member(QStringLiteral("turns"))->member(QStringLiteral("codex:a"));
    ASSERT_TRUE(turn);
    // The link from a turn to its touch is stored as the event's index, so it holds only as long
    // as the stored events keep their order.
    EXPECT_EQ(*turn->member(QStringLiteral("touch")), PlistValue::integer(0));
    EXPECT_EQ(*turn->member(QStringLiteral("callsOnlyOwn")), PlistValue::boolean(false));
    EXPECT_EQ(*turn->member(QStringLiteral("title")), PlistValue::string(QStringLiteral("T")));
    EXPECT_EQ(AgentLogParser::fromStored(stored), parser);

    // Takes one key out of a copy, so stored stays whole for the next call.
    const auto without = [&](const char* key) {
        PlistValue copy = stored;
        copy.asDictionary()->erase(QString::fromLatin1(key));
        return AgentLogParser::fromStored(copy);
    };
    // turns and currentID may be missing and are then read as empty. The four keys in the loop
    // below may not: without one of them nothing is restored.
    const std::optional<AgentLogParser> noTurns = without("turns");
    ASSERT_TRUE(noTurns);
    EXPECT_TRUE(noTurns->turns.empty());
    const std::optional<AgentLogParser> noCurrent = without("currentID");
    ASSERT_TRUE(noCurrent);
    EXPECT_EQ(noCurrent->currentID, std::nullopt);
    for (const char* required : {"titleFinished", "source", "sessions", "customTitles"})
        EXPECT_FALSE(without(required)) << required;

    const auto with = [&](const char* key, PlistValue value) {
        PlistValue copy = stored;
        (*copy.asDictionary())[QString::fromLatin1(key)] = std::move(value);
        return AgentLogParser::fromStored(copy);
    };
    // A key that may be missing must still hold the right kind when it is there: a number for
    // currentID refuses the state and is not taken as absent.
    EXPECT_FALSE(with("currentID", PlistValue::integer(1)));
    // The right kind of value, but not the name of a source the parser knows.
    EXPECT_FALSE(with("source", PlistValue::string(QStringLiteral("gemini"))));
    EXPECT_FALSE(with("turns", PlistValue::array()));
    EXPECT_FALSE(with("titleFinished", PlistValue::array({PlistValue::integer(1)})));
    // callsOnlyOwn is in order, while touch is the text "0" and not the number 0. One bad turn
    // refuses the whole state; it is not dropped on its own.
    PlistValue::Dictionary badTurn{{QStringLiteral("touch"), PlistValue::string(QStringLiteral("0"))},
                                   {QStringLiteral("callsOnlyOwn"), PlistValue::boolean(false)}};
    EXPECT_FALSE(with("turns", PlistValue::dictionary({{QStringLiteral("codex:a"), PlistValue::dictionary(badTurn)}})));
}

TEST(AgentLogParser, CustomTitlesShowOnlyWhenCollected)
{
    AgentLogParser parser(AgentSource::claude);
    parser.consume(QByteArray::fromStdString(prompt("Prompt title")));
    parser.customTitles.emplace(s1, QStringLiteral("Mine"));
    // There is no session under this id; the size check below shows that the title alone puts none
    // into the list.
    parser.customTitles.emplace(QStringLiteral("claude:none"), QStringLiteral("Orphan"));
    // The session itself keeps the prompt's title. The custom one replaces it only in the list
    // that collectSessions returns.
    EXPECT_EQ(parser.sessions.at(s1).title, QStringLiteral("Prompt title"));
    const std::vector<AgentSession> listed = parser.collectSessions();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, QStringLiteral("Mine"));
}

TEST(AgentLogParser, SortedSessionsAndCacheCost)
{
    AgentLogParser parser(AgentSource::claude);
    // Added in descending order of id, so the sorted result cannot come from the order of adding.
    for (const char* id : {"codex:a", "claude:b", "claude:a"}) parser.ensureSession(QString::fromLatin1(id), {});
    std::vector<QString> ids;
    for (const AgentSession& s : parser.sortedSessions()) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<QString>{"claude:a", "claude:b", "codex:a"}));

    AgentLogParser cost(AgentSource::claude);
    cost.customTitles.emplace(QStringLiteral("claude:a"), QStringLiteral("Ab"));       // 128 + 2 × (8 + 2)
    cost.titleFinished.insert(QStringLiteral("claude:a"));                              // 64 + 2 × 8
    // Text counts two for each UTF-8 byte. The é takes two bytes, so this id has 8 characters but
    // 9 bytes; counted in characters, the entry would come to 114 and not 118. The turn needs no
    // session under its id.
    cost.startTurn(0, QStringLiteral("claude:é"), QStringLiteral("é"));                 // 96 + 2 × (9 + 2)
    cost.startTurn(0, QStringLiteral("claude:b"), std::nullopt);                        // 96 + 2 × 8
    EXPECT_EQ(cost.cacheCost(), 512 + 148 + 80 + 118 + 112);
    // The session adds exactly what its own cacheCost reports to the 970 already there.
    const AgentSession& a = cost.ensureSession(QStringLiteral("claude:a"), QStringLiteral("/w"));
    EXPECT_EQ(cost.cacheCost(), 512 + 148 + 80 + 118 + 112 + a.cacheCost());
}

TEST(AgentLogParser, SecondTouchReplacesTheTurn)
{
    const AgentLogParser parser = parseLines(
        AgentSource::claude, std::vector<std::string>{prompt("One"), prompt("Two", "", "2025-03-01T09:31:00Z")});
    ASSERT_EQ(parser.turns.count(s1), 1u);
    // The turn now points at event 1, the second prompt. It holds no title, because that prompt
    // did not name the session.
    EXPECT_EQ(parser.turns.at(s1), (AgentLogParser::Turn{1, false, std::nullopt}));
    EXPECT_EQ(parser.sessions.at(s1).title, QStringLiteral("One"));
}

TEST(AgentLogParser, FirstLineTitle)
{
    // Length is counted in characters as a reader sees them: the flag is one, made of two code
    // points in four UTF-16 units, and so is the e with its combining mark.
    const QString flag = QStringLiteral("🇫🇷");
    const QString accent = QStringLiteral("e\u0301");
    struct Case {
        const char* name;
        QString text;
        QString title;
    };
    // Leading agent elements go first, with the white space after them, then leading line feeds;
    // the title ends at the next line feed and is cut to 80 characters. A CR LF pair ends no line
    // and counts once: 79 x's plus CR LF make 80, so the y after them is lost. After 78 x's, two
    // of the three families fit. An element counts only at the start and with its exact lower-case
    // name, and one that is never closed takes the rest of the text.
    const Case cases[] = {
        {"first line", "Add a login form\nand a summary", "Add a login form"},
        {"leading line feeds", "\n\nFirst\nSecond", "First"},
        {"CR LF stays inside", "a\r\nb\nc", "a\r\nb"},
        {"only line feeds", "\n\n", ""},
        {"empty", "", ""},
        {"cut to 80", QString(100, u'x'), QString(80, u'x')},
        {"CR LF is one character", QString(79, u'x') + "\r\ny", QString(79, u'x') + "\r\n"},
        {"combining mark", QString(79, u'x') + accent + "y", QString(79, u'x') + accent},
        {"flags", flag.repeated(100), flag.repeated(80)},
        {"family emoji", QString(78, u'x') + QStringLiteral("👩‍👩‍👧👩‍👩‍👧👩‍👩‍👧"), QString(78, u'x') + QStringLiteral("👩‍👩‍👧👩‍👩‍👧")},
        // The agents' own elements before the user's words.
        {"IDE's opened file",
         "<ide_opened_file>The user opened the file /Users/ann/src/app/multitenancy.md in the IDE. This may or may "
         "not be related to the current task.</ide_opened_file>Plan the tenant split",
         "Plan the tenant split"},
        {"IDE's selection over lines",
         "<ide_selection>The user selected the lines 3 to 5 from /home/ann/app/a.py:\nfoo()\nbar()\n"
         "</ide_selection>\n\nRename foo\nand bar",
         "Rename foo"},
        {"reminder, then white space", "<system-reminder>\nBe brief.\n</system-reminder>  \t Fix it", "Fix it"},
        {"one after another",
         "<ide_opened_file>a</ide_opened_file>\n<ide_selection>b</ide_selection> <system-reminder>c</system-reminder>Go",
         "Go"},
        {"a slash command alone",
         "<command-name>/review</command-name>\n<command-message>review</command-message>\n<command-args></command-args>",
         ""},
        {"markup, then only white space", "<ide_opened_file>x</ide_opened_file>\n  \n", ""},
        {"left open runs to the end", "<ide_opened_file>The user opened the file /Users/ann/src/app/multitenancy.md in the IDE. This ma", ""},
        {"nested, the same name", "<system-reminder>a <system-reminder>b</system-reminder> c</system-reminder>Go", "Go"},
        {"attributes", "<system-reminder kind=\"x\">a</system-reminder>Go", "Go"},
        {"nested deep", QStringLiteral("<system-reminder>").repeated(5000) + "x" + QStringLiteral("</system-reminder>").repeated(5000) + "Go", "Go"},
        {"Codex's context", "<environment_context>\n  <cwd>/home/ann/app</cwd>\n</environment_context>", ""},
        {"cut after the markup", "<ide_selection>x</ide_selection>" + QString(100, u'y'), QString(80, u'y')},
        // The user's own words that only look like it stay.
        {"later in the text", "Explain <system-reminder> tags", "Explain <system-reminder> tags"},
        {"the user's markup", "<div> is not centred</div>", "<div> is not centred</div>"},
        {"another name", "<ide_opened_files>x</ide_opened_files>y", "<ide_opened_files>x</ide_opened_files>y"},
        {"another case", "<IDE_OPENED_FILE>x</IDE_OPENED_FILE>y", "<IDE_OPENED_FILE>x</IDE_OPENED_FILE>y"},
        {"a closing tag first", "</ide_opened_file>Hi", "</ide_opened_file>Hi"},
        {"a name that goes on", "<ide_opened_file-x>Hi", "<ide_opened_file-x>Hi"},
        {"white space kept without markup", "  Fix it", "  Fix it"},
    };
    // Nested elements of one name are matched by depth: in the short case the first closing tag
    // ends only the inner reminder, and "Go" follows the second. The case with 5000 levels asks
    // for the same at a depth that one nested call per level might not survive.
    for (const Case& c : cases) EXPECT_EQ(AgentLogParser::firstLineTitle(c.text), c.title) << c.name;
}

} // namespace AgentLogParserTests
