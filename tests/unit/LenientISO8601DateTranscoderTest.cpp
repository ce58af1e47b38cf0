/*
 * Checks the ISO 8601 date transcoder in both directions, from text to an Instant holding
 * microseconds and back. Decoding takes fractions of any tested length and several offset forms
 * but keeps only milliseconds, and it reports bad text with a DecodingError. Encoding writes UTC
 * with three fraction digits, flooring what is finer, and throws an EncodingError outside years 1
 * to 9999. The last tests tie the two together: both sides share the same year limits, and written
 * text reads back as the floored millisecond. The calls are static and the tests share nothing but
 * a constant, so their order does not matter.
 */
#include "Coding/DecodingError.h"
#include "Coding/EncodingError.h"
#include "Coding/LenientISO8601DateTranscoder.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using QuorvelAPI::DecodingError;
using QuorvelAPI::Instant;
using QuorvelAPI::LenientISO8601DateTranscoder;

namespace {

// 2024-03-05T09:30:00Z
constexpr qint64 nineThirtyMs = 1709631000000;

} // namespace

TEST(LenientISO8601DateTranscoder, ReadsFractionsZonesAndCutsAfterThreeDigits)
{
    struct Case {
        const char* text;
        qint64 expectedMillis;
    };
    // The offset is subtracted from the local time: 04:00 at -05:30 is 04:00 plus 5:30, so 09:30
    // UTC, and 23:30 on 4 March at -10:00 is 09:30 on the 5th. Before 1970 the fraction still
    // counts forwards from its second: 23:59:59.999 is -1000 + 999 = -1 ms.
    const Case cases[] = {
        {"2024-03-05T09:30:00Z", nineThirtyMs},
        {"2024-03-05T09:30:00z", nineThirtyMs},
        {"2024-03-05T09:30:00.1Z", nineThirtyMs + 100},
        {"2024-03-05T09:30:00.12Z", nineThirtyMs + 120},
        {"2024-03-05T09:30:00.123Z", nineThirtyMs + 123},
        // cut, never rounded
        {"2024-03-05T09:30:00.1234567Z", nineThirtyMs + 123},
        {"2024-03-05T09:30:00.1239Z", nineThirtyMs + 123},
        {"2024-03-05T09:30:00.9999999Z", nineThirtyMs + 999},
        // offsets with and without a colon
        {"2024-03-05T11:30:00.000+02:00", nineThirtyMs},
        {"2024-03-05T11:30:00.000+0200", nineThirtyMs},
        {"2024-03-05T11:30:00.1234567+02:00", nineThirtyMs + 123},
        {"2024-03-05T04:00:00-05:30", nineThirtyMs},
        {"2024-03-05T09:30:00+00:00", nineThirtyMs},
        // the offset moves the day
        {"2024-03-04T23:30:00-10:00", nineThirtyMs},
        // calendar edges
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2000-02-29T00:00:00Z", 951782400000},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59.999Z", -1},
        {"0001-01-01T00:00:00Z", -62135596800000},
        {"9999-12-31T23:59:59.999Z", 253402300799999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Instant counts microseconds, hence the factor 1000. It also proves the cut: ".1234567"
        // must give 123000 microseconds past the second, so keeping 123456 would fail.
        EXPECT_EQ(LenientISO8601DateTranscoder::decode(QString::fromLatin1(c.text)).micros, c.expectedMillis * 1000);
    }
}

TEST(LenientISO8601DateTranscoder, RefusesWhatIsNotAnIsoDateTime)
{
    // A lower-case "z" is read but a lower-case "t" is not. An offset needs two digits each for
    // hours and minutes, with hours below 24 and minutes below 60, and blanks at either end are
    // not trimmed away.
    const char* const texts[] = {
        "2024-03-05",
        "yesterday",
        "",
        "2024-03-05 09:30:00Z",
        "2024-03-05T09:30Z",
        "2024-03-05T09:30:00",           // no zone
        "2024-03-05T09:30:00.Z",         // no fraction digits
        "2024-03-05T09:30:00.123",       // no zone after the fraction
        "2024-02-30T00:00:00Z",          // 30 February
        "2023-02-29T00:00:00Z",          // not a leap year
        "1900-02-29T00:00:00Z",          // not a leap year either
        "2024-13-01T00:00:00Z",
        "2024-00-10T00:00:00Z",
        "2024-04-31T00:00:00Z",
        "2024-03-05T24:00:00Z",
        "2024-03-05T09:60:00Z",
        "2024-03-05T09:30:60Z",
        "2024-03-05T09:30:00+2:00",
        "2024-03-05T09:30:00+02",
        "2024-03-05T09:30:00+02:60",
        "2024-03-05T09:30:00+24:00",
        "2024-03-05T09:30:00Z ",
        " 2024-03-05T09:30:00Z",
        "2024-03-05t09:30:00Z",
        "24-03-05T09:30:00Z",
        "+2024-03-05T09:30:00Z",
        "2024-03-05T09:30:00ZZ",
        "2024-03-05T09:30:00.123.4Z",
        "２０２４-03-05T09:30:00Z", // full-width digits
    };
    for (const char* text : texts) {
        // UTF-8 matters for the full-width digits: read as Latin-1, each would become several
        // unrelated characters and the case would no longer test digits outside ASCII.
        const QString input = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        try {
            LenientISO8601DateTranscoder::decode(input);
            // Reached only when decode returns without throwing. The failure is not fatal, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "read";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(e.path(), QString());
            // The message carries the input unchanged, including blanks and the empty text, so
            // trimming it before reporting would fail here.
            EXPECT_EQ(e.description(), "Not an ISO 8601 date: " + input);
        }
    }
}

TEST(LenientISO8601DateTranscoder, WritesUtcMillisecondsFloored)
{
    struct Case {
        qint64 micros;
        const char* expected;
    };
    // Flooring goes towards earlier times on both sides of 1970. -1 microsecond floors to -1 ms,
    // which is 23:59:59.999, while truncation would give 0 and write 1970. Likewise -1001 floors
    // to -2 ms and ends in .998.
    const Case cases[] = {
        {nineThirtyMs * 1000, "2024-03-05T09:30:00.000Z"},
        {nineThirtyMs * 1000 + 400, "2024-03-05T09:30:00.000Z"}, // 0.4 ms past
        {nineThirtyMs * 1000 + 999, "2024-03-05T09:30:00.000Z"},
        {nineThirtyMs * 1000 + 123'456, "2024-03-05T09:30:00.123Z"},
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"}, // floor, not truncation
        {-1000, "1969-12-31T23:59:59.999Z"},
        {-1001, "1969-12-31T23:59:59.998Z"},
        {951782400000000, "2000-02-29T00:00:00.000Z"},
        {253402300799999000, "9999-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.micros);
        EXPECT_EQ(LenientISO8601DateTranscoder::encode(Instant::fromMicros(c.micros)), QLatin1String(c.expected));
    }
}

// An instant past the four-digit years is refused rather than written as
// text nobody reads.
TEST(LenientISO8601DateTranscoder, RefusesToWriteYearsOutsideFourDigits)
{
    struct Case {
        const char* name;
        qint64 micros;
    };
    // The first two add 30 minutes to the start of year 10000 and take one hour from the start of
    // year 0. One microsecond before year 1 floors to a millisecond in year 0, so it is refused
    // too. The two 64-bit extremes must also end in the exception and not in overflow.
    const Case cases[] = {
        {"10000-01-01T00:30:00Z", 253402300800000000 + 1'800'000'000},
        {"-0001-12-31T23:00:00Z", -62167219200000000 - 3'600'000'000},
        {"one microsecond before year 1", -62135596800000000 - 1},
        {"the first instant of year 10000", 253402300800000000},
        {"the earliest instant", std::numeric_limits<qint64>::min()},
        {"the latest instant", std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(LenientISO8601DateTranscoder::encode(Instant::fromMicros(c.micros)), QuorvelAPI::EncodingError);
    }
    // The edges themselves are written.
    EXPECT_EQ(LenientISO8601DateTranscoder::encode(Instant::fromMicros(-62135596800000000)),
              QLatin1String("0001-01-01T00:00:00.000Z"));
    // The last writable microsecond is 999 past the last millisecond: it floors to .999 and must
    // not be rounded up into year 10000.
    EXPECT_EQ(LenientISO8601DateTranscoder::encode(Instant::fromMicros(253402300799999999)),
              QLatin1String("9999-12-31T23:59:59.999Z"));
}

// The reader takes what the writer writes and nothing more: a year 0000, or a
// four-digit local time whose offset carries it past year 9999 or before
// year 1, is a decoding error, so no entry reads that could not be saved.
TEST(LenientISO8601DateTranscoder, RefusesToReadInstantsOutsideTheWrittenYears)
{
    // The limit applies to the UTC instant, not to the typed year. 00:30 on 1 January of year 1 at
    // +01:00 is 23:30 UTC in year 0, and 23:30 on the last day of 9999 at -01:00 is 00:30 UTC in
    // year 10000.
    const char* const texts[] = {
        "0000-06-01T00:00:00Z",
        "0000-12-31T23:59:59.999Z",
        "0001-01-01T00:30:00+01:00",
        "0001-01-01T00:00:00.000+0001",
        "9999-12-31T23:30:00-01:00",
        "9999-12-31T23:59:59.999-00:01",
    };
    for (const char* text : texts) {
        const QString input = QString::fromLatin1(text);
        SCOPED_TRACE(text);
        try {
            LenientISO8601DateTranscoder::decode(input);
            ADD_FAILURE() << "read";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(e.description(), "Not an ISO 8601 date: " + input);
        }
    }
    // The last and first instants in UTC read, whatever their zone.
    EXPECT_EQ(LenientISO8601DateTranscoder::decode(u"0001-01-01T01:00:00+01:00").micros, -62135596800000000);
    EXPECT_EQ(LenientISO8601DateTranscoder::decode(u"9999-12-31T22:59:59.999-01:00").micros, 253402300799999000);
    EXPECT_EQ(LenientISO8601DateTranscoder::encode(LenientISO8601DateTranscoder::decode(u"9999-12-31T22:59:59.999-01:00")),
              QLatin1String("9999-12-31T23:59:59.999Z"));
}

TEST(LenientISO8601DateTranscoder, WrittenTextReadsBackToTheMillisecond)
{
    // The values cover the epoch, a negative instant, a part finer than a millisecond, the
    // earliest writable instant and the microsecond before 29 February 2000.
    for (qint64 micros : {qint64(0), qint64(-1), qint64(1709631000123456), qint64(-62135596800000000),
                          qint64(951782399999999)}) {
        SCOPED_TRACE(micros);
        const Instant i = Instant::fromMicros(micros);
        // The round trip loses what lies below the millisecond, so the result is compared with the
        // floored value: -1 comes back as -1000, and 1709631000123456 as 1709631000123000.
        EXPECT_EQ(LenientISO8601DateTranscoder::decode(LenientISO8601DateTranscoder::encode(i)).micros,
                  i.flooredMillis() * 1000);
    }
}
