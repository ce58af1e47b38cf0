/*
 * Tests a binary property list reader and writer in three ways: values encoded and decoded again,
 * files built byte by byte, and files exchanged with Python's plistlib. Decoded samples are
 * compared through normalized, because a reader may choose another integer or date form. handMade
 * and arrayChain lay out header, objects, offset table and trailer themselves, which allows files
 * that contradict themselves. The sample list is shared: its last entry is also the good file that
 * two tests damage, and its names are keys in the Python script.
 */
#include "Support/BinaryPlist.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using QuorvelKit::PlistValue;
namespace BinaryPlist = QuorvelKit::BinaryPlist;

namespace {

using Dict = PlistValue::Dictionary;
using Arr = PlistValue::Array;

PlistValue str(const char* utf8) { return PlistValue::string(QString::fromUtf8(utf8)); }

// Integers by value (signed when they fit), dates to the microsecond: the
// forms a reader may choose among.
PlistValue normalized(const PlistValue& v)
{
    // Containers are rebuilt from normalized children, so numbers and dates are treated alike at
    // every depth. Kinds without a case are compared exactly.
    switch (v.kind()) {
    case PlistValue::Kind::Dictionary: {
        Dict d;
        for (const auto& [k, x] : *v.asDictionary()) d.emplace(k, normalized(x));
        return PlistValue::dictionary(std::move(d));
    }
    case PlistValue::Kind::Array: {
        Arr a;
        for (const PlistValue& x : *v.asArray()) a.push_back(normalized(x));
        return PlistValue::array(std::move(a));
    }
    case PlistValue::Kind::Integer:
    case PlistValue::Kind::UnsignedInteger:
        // asInteger is empty above 2^63 - 1, so unsigned 7 becomes signed 7 while 2^63 stays
        // unsigned.
        if (const auto i = v.asInteger()) return PlistValue::integer(*i);
        return PlistValue::unsignedInteger(*v.asUnsignedInteger());
    case PlistValue::Kind::Date:
        // Near 8e8 seconds a double moves in steps of about 0.12 microseconds, so rounding drops
        // stray last bits and still keeps neighbouring microseconds apart.
        return PlistValue::date({std::round(v.asDate()->secondsSince2001 * 1e6) / 1e6});
    default:
        return v;
    }
}

// Names must be unique, as they become dictionary keys in the Python test, and a rename has to be
// repeated in its script. The nested entry must stay last: two tests take back() as their
// well-formed file.
std::vector<std::pair<const char*, PlistValue>> samples()
{
    // A marker byte has room for counts up to 14, so 300 needs a separate length integer. The cast
    // wraps at 256, giving 0 to 255 and then 0 to 43, as the Python script expects.
    QByteArray bytes(300, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    Arr many;
    // With the array itself these are 301 objects, too many for one-byte references. The values
    // also cross the one-, two- and four-byte integer widths.
    for (int i = 0; i < 300; ++i) many.push_back(PlistValue::integer(i * 1000));
    Dict wide;
    for (int i = 0; i < 20; ++i) wide.emplace(QStringLiteral("key%1").arg(i), PlistValue::boolean(i % 2 == 0));
    return {
        {"zero", PlistValue::integer(0)},
        {"255", PlistValue::integer(255)},
        {"256", PlistValue::integer(256)},
        {"65536", PlistValue::integer(65536)},
        {"2^32", PlistValue::integer(qint64(1) << 32)},
        {"2^63 - 1", PlistValue::integer(std::numeric_limits<qint64>::max())},
        {"2^63", PlistValue::unsignedInteger(quint64(1) << 63)},
        {"2^64 - 1", PlistValue::unsignedInteger(~quint64(0))},
        {"small unsigned", PlistValue::unsignedInteger(7)},
        {"-1", PlistValue::integer(-1)},
        {"minimum", PlistValue::integer(std::numeric_limits<qint64>::min())},
        {"date with fraction", PlistValue::date({794138400.123456})},
        {"date before 2001", PlistValue::date({-86400.5})},
        {"real", PlistValue::real(-1234.5e-7)},
        {"huge real", PlistValue::real(1e300)},
        {"true", PlistValue::boolean(true)},
        {"false", PlistValue::boolean(false)},
        {"empty string", str("")},
        {"ascii string", str("Fix the login bug")},
        {"non-ASCII string", str("Grüße, 日本語 🎉")},
        {"long string", PlistValue::string(QString(1000, u'x'))},
        {"data", PlistValue::data(bytes)},
        {"empty data", PlistValue::data({})},
        {"empty dictionary", PlistValue::dictionary()},
        {"empty array", PlistValue::array()},
        {"many elements", PlistValue::array(many)},
        {"wide dictionary", PlistValue::dictionary(wide)},
        {"nested",
         PlistValue::dictionary({
             {"sessions", PlistValue::array({PlistValue::dictionary({{"id", str("claude:1")}, {"title", str("é")}}),
                                             PlistValue::dictionary({{"id", str("claude:2")}, {"title", str("é")}}),
                                             PlistValue::array({PlistValue::array({PlistValue::integer(-5)})})})},
             {"offset", PlistValue::unsignedInteger(~quint64(0) - 1)},
             {"ünïcode key", PlistValue::boolean(true)},
         })},
    };
}

// Builds a file from raw object bytes without checking them, so offsets and references may be
// wrong on purpose. The header takes 8 bytes, so the first object is at offset 8; in {0xA1, 0x01,
// 0xA1, 0x00} the second array is at 10.
QByteArray handMade(std::initializer_list<unsigned> objects, std::initializer_list<unsigned> offsets, unsigned count,
                    unsigned top)
{
    QByteArray out("bplist00");
    for (unsigned b : objects) out.append(static_cast<char>(b));
    const unsigned table = static_cast<unsigned>(out.size());
    for (unsigned o : offsets) out.append(static_cast<char>(o));
    // These six bytes, the two widths and three 8-byte numbers make up the 32-byte trailer.
    out.append(QByteArray(6, '\0'));
    out.append(char(1)); // offset width
    out.append(char(1)); // reference width
    // Written most significant byte first: a table at 10 becomes seven zero bytes and 0x0A.
    for (quint64 v : {quint64(count), quint64(top), quint64(table)})
        for (int shift = 56; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
    return out;
}

} // namespace

TEST(BinaryPlist, RoundTrips)
{
    for (const auto& [name, value] : samples()) {
        SCOPED_TRACE(name);
        const QByteArray bytes = BinaryPlist::encode(value);
        EXPECT_TRUE(bytes.startsWith("bplist00"));
        const std::optional<PlistValue> back = BinaryPlist::decode(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(normalized(*back), normalized(value));
    }
    // Integers come back signed when they fit, unsigned above.
    EXPECT_EQ(BinaryPlist::decode(BinaryPlist::encode(PlistValue::unsignedInteger(5))), PlistValue::integer(5));
    EXPECT_EQ(BinaryPlist::decode(BinaryPlist::encode(PlistValue::unsignedInteger(~quint64(0)))),
              PlistValue::unsignedInteger(~quint64(0)));
    // Dates keep an instant to the microsecond.
    const auto instant = QuorvelAPI::Instant::fromMicros(1741000000123457);
    // The microseconds end in 457, so a path that kept only milliseconds would give another
    // instant.
    const auto date = BinaryPlist::decode(BinaryPlist::encode(PlistValue::date({PlistValue::referenceSeconds(instant)})));
    EXPECT_EQ(PlistValue::instantFromReferenceSeconds(date->asDate()->secondsSince2001), instant);
}

TEST(BinaryPlist, IntegerWidths)
{
    // objectSize includes the marker, whose low four bits give the width as a power of two: 0x12
    // means 4 bytes, 5 with the marker.
    struct Case {
        PlistValue value;
        unsigned marker;
        int objectSize;
    };
    // The rows sit on both sides of each width change. One, two and four bytes are read as
    // unsigned, so -1 needs the 8-byte signed form, and 2^63, too big for that, needs 16 bytes.
    const Case cases[] = {
        {PlistValue::integer(0), 0x10, 2},
        {PlistValue::integer(255), 0x10, 2},
        {PlistValue::integer(256), 0x11, 3},
        {PlistValue::integer(65535), 0x11, 3},
        {PlistValue::integer(65536), 0x12, 5},
        {PlistValue::integer(0xFFFFFFFFLL), 0x12, 5},
        {PlistValue::integer(qint64(1) << 32), 0x13, 9},
        {PlistValue::integer(std::numeric_limits<qint64>::max()), 0x13, 9},
        {PlistValue::integer(-1), 0x13, 9},
        {PlistValue::unsignedInteger(quint64(1) << 63), 0x14, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        const QByteArray bytes = BinaryPlist::encode(c.value);
        EXPECT_EQ(static_cast<unsigned char>(bytes[8]), c.marker);
        // Header, object, one offset byte and trailer: 8 + 2 + 1 + 32 = 43 for the value 0.
        EXPECT_EQ(bytes.size(), 8 + c.objectSize + 1 + 32);
    }
}

TEST(BinaryPlist, RefusesMalformedFiles)
{
    const QByteArray good = BinaryPlist::encode(samples().back().second);
    ASSERT_TRUE(BinaryPlist::decode(good));
    // The offset 0xF0 written below lies past the end only while the file is shorter than 240
    // bytes.
    ASSERT_LT(good.size(), 0xF0);

    // Every proper prefix is tried, from the empty file to one lacking just its last byte.
    for (qsizetype n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(BinaryPlist::decode(good.first(n)), std::nullopt);
    }

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray pastEnd = good;
    pastEnd[good.size() - 32 - 1] = char(0xF0); // the last object's offset, in the table
    QByteArray badMagic = good;
    badMagic[7] = '1';
    QByteArray wideRefs = good;
    wideRefs[good.size() - 32 + 7] = char(9);
    QByteArray tooMany = good;
    // Trailer byte 8 is the top byte of the object count, so a 1 there adds 2^56 objects.
    tooMany[good.size() - 32 + 8] = char(1);
    // 0xA1 is an array of one, so 0x00 after it refers to object 0, the array itself. 0xAF takes
    // its count from the integer that follows, here 2^62, and 0x5F 0x10 0xFF promises 255
    // characters where one is present. 0xD1 0x01 0x01 uses object 1, the integer 5, as key and
    // value. The 16-byte integer has 1 in its upper half, which makes it 2^64.
    const Case cases[] = {
        {"offset past the end", pastEnd},
        {"wrong magic", badMagic},
        {"reference width 9", wideRefs},
        {"object count past the table", tooMany},
        {"self-referencing array", handMade({0xA1, 0x00}, {8}, 1, 0)},
        {"two arrays referencing each other", handMade({0xA1, 0x01, 0xA1, 0x00}, {8, 10}, 2, 0)},
        {"reference past the objects", handMade({0xA1, 0x05}, {8}, 1, 0)},
        {"huge array count", handMade({0xAF, 0x13, 0x40, 0, 0, 0, 0, 0, 0, 0}, {8}, 1, 0)},
        {"string running past the objects", handMade({0x5F, 0x10, 0xFF, 'a'}, {8}, 1, 0)},
        {"non-ASCII byte in an ASCII string", handMade({0x51, 0xE9}, {8}, 1, 0)},
        {"null", handMade({0x00}, {8}, 1, 0)},
        {"UID", handMade({0x80, 0x01}, {8}, 1, 0)},
        {"set", handMade({0xC0}, {8}, 1, 0)},
        {"integer key", handMade({0xD1, 0x01, 0x01, 0x10, 0x05}, {8, 11}, 2, 0)},
        {"16-byte integer beyond 64 bits",
         handMade({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {8}, 1, 0)},
        {"top object past the count", handMade({0x09}, {8}, 1, 1)},
        {"offset inside the header", handMade({0x09}, {3}, 1, 0)},
        {"real of 2 bytes", handMade({0x21, 0, 0}, {8}, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BinaryPlist::decode(c.bytes), std::nullopt);
    }
    // The same builder must also yield files that decode, which shows that the refusals above come
    // from what each case changes.
    EXPECT_EQ(BinaryPlist::decode(handMade({0x09}, {8}, 1, 0)), PlistValue::boolean(true));
    // The upper eight bytes only repeat the sign, so the value fits 64 bits and the long form is
    // accepted.
    EXPECT_EQ(BinaryPlist::decode(handMade({0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
                                           {8}, 1, 0)),
              PlistValue::integer(-2));
}

// Objects 0 … count - 1: object 0 an empty array, object k an array that
// holds object k - 1 `fanOut` times; the top is the last.
QByteArray arrayChain(unsigned count, unsigned fanOut)
{
    // count must be at least 1, because the top is object count - 1, and its objects must stay
    // within what two-byte references can number.
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    for (unsigned k = 0; k < count; ++k) {
        offsets.push_back(static_cast<quint64>(out.size()));
        if (k == 0) {
            out.append(char(0xA0));
            continue;
        }
        // fanOut shares the marker byte and must stay below 15, since 0xAF would announce a
        // separate count.
        out.append(static_cast<char>(0xA0 | fanOut));
        for (unsigned i = 0; i < fanOut; ++i) {
            out.append(static_cast<char>(((k - 1) >> 8) & 0xFF));
            out.append(static_cast<char>((k - 1) & 0xFF));
        }
    }
    const quint64 table = static_cast<quint64>(out.size());
    // 60000 objects of three bytes end near 180000, beyond the reach of two-byte offsets.
    for (quint64 o : offsets)
        for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((o >> shift) & 0xFF));
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset width
    out.append(char(2)); // reference width
    for (quint64 v : {quint64(count), quint64(count - 1), table})
        for (int shift = 56; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
    return out;
}

TEST(BinaryPlist, RefusesDeepNestingAndSharingBlowUp)
{
    // Both sides of the limit are tested: maxDepth arrays around the empty one are accepted, one
    // more is refused.
    const unsigned depth = BinaryPlist::maxDepth;
    EXPECT_TRUE(BinaryPlist::decode(arrayChain(depth + 1, 1)));
    EXPECT_EQ(BinaryPlist::decode(arrayChain(depth + 2, 1)), std::nullopt);
    EXPECT_EQ(BinaryPlist::decode(arrayChain(60000, 1)), std::nullopt);
    // Two references to the same array per level: 2^60 paths in 61 objects.
    EXPECT_TRUE(BinaryPlist::decode(arrayChain(4, 2)));
    // Sharing as such is allowed: in the chain of four, object 3 reaches the empty array by 2 * 2
    // * 2 = 8 paths and still decodes.
    EXPECT_EQ(BinaryPlist::decode(arrayChain(61, 2)), std::nullopt);
}

TEST(BinaryPlist, SurvivesMutatedFiles)
{
    const QByteArray good = BinaryPlist::encode(samples().back().second);
    std::mt19937 random(20);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = good;
        // One to four bytes are replaced anywhere, header and trailer included. The fixed seed
        // makes a failing round repeatable.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) bytes[static_cast<qsizetype>(random() % bytes.size())] = static_cast<char>(random());
        if (BinaryPlist::decode(bytes)) ++decoded;
    }
    // Only that it never crashed or read out of bounds matters; flips in
    // string bytes still decode.
    EXPECT_GT(decoded, 0);
}

// A round trip cannot notice a mistake that encoder and decoder share, so Python reads our file,
// writes it back and adds one of its own.
TEST(BinaryPlist, AgreesWithPythonPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed: the plistlib cross-check is skipped";
    QTemporaryDir temp;
    const auto& all = samples();
    PlistValue::Dictionary everything;
    for (const auto& [name, value] : all) everything.emplace(QString::fromUtf8(name), value);
    const PlistValue ours = PlistValue::dictionary(everything);
    {
        // The block closes the file, and so flushes it, before Python opens it.
        QFile f(temp.path() + "/ours.plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BinaryPlist::encode(ours));
    }
    // Python checks a few values itself, then writes back what it read,
    // and writes a file of its own.
    const char* script = R"(
import plistlib, sys, datetime
d = plistlib.load(open(sys.argv[1] + '/ours.plist', 'rb'))
assert d['2^64 - 1'] == 2**64 - 1, d['2^64 - 1']
assert d['2^63'] == 2**63
assert d['minimum'] == -2**63
assert d['-1'] == -1
assert d['non-ASCII string'] == 'Grüße, 日本語 🎉'
assert d['date with fraction'] == datetime.datetime(2001, 1, 1) + datetime.timedelta(seconds=794138400.123456)
assert d['nested']['offset'] == 2**64 - 2
assert d['data'] == bytes(range(256)) + bytes(range(44))
plistlib.dump(d, open(sys.argv[1] + '/back.plist', 'wb'), fmt=plistlib.FMT_BINARY)
theirs = {'big': 2**64 - 1, 'edge': 2**63, 'neg': -7, 'small': 200, 'text': 'ünï 🎉', 'ascii': 'x' * 40,
          'when': datetime.datetime(2025, 3, 1, 9, 30, 0, 250000), 'list': [True, False, 1.5, b'\x00\x01'],
          'nested': {'a': [{'b': []}]}}
plistlib.dump(theirs, open(sys.argv[1] + '/theirs.plist', 'wb'), fmt=plistlib.FMT_BINARY)
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), temp.path()});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    // Uses EXPECT because ASSERT returns without a value, which a lambda with a result cannot do.
    // An unopened file yields no bytes, and the has_value check then stops the test.
    const auto read = [&](const char* name) {
        QFile f(temp.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return BinaryPlist::decode(f.readAll());
    };
    const std::optional<PlistValue> back = read("back.plist");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(normalized(*back), normalized(ours));

    const std::optional<PlistValue> theirs = read("theirs.plist");
    ASSERT_TRUE(theirs.has_value());
    // plistlib writes a datetime without a zone as UTC: 1740821400.25 Unix seconds less 978307200
    // is 762514200.25 since 2001. The data value needs its length, as a plain C string would end
    // at the zero byte.
    const PlistValue expected = PlistValue::dictionary({
        {"big", PlistValue::unsignedInteger(~quint64(0))},
        {"edge", PlistValue::unsignedInteger(quint64(1) << 63)},
        {"neg", PlistValue::integer(-7)},
        {"small", PlistValue::integer(200)},
        {"text", str("ünï 🎉")},
        {"ascii", PlistValue::string(QString(40, u'x'))},
        {"when", PlistValue::date({PlistValue::referenceSeconds(QuorvelAPI::Instant::fromMicros(1740821400250000))})},
        {"list", PlistValue::array({PlistValue::boolean(true), PlistValue::boolean(false), PlistValue::real(1.5),
                                    PlistValue::data(QByteArray("\x00\x01", 2))})},
        {"nested", PlistValue::dictionary({{"a", PlistValue::array({PlistValue::dictionary(
                                                      {{"b", PlistValue::array()}})})}})},
    });
    EXPECT_EQ(normalized(*theirs), normalized(expected));
}
