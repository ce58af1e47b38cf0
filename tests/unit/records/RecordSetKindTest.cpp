// The set kind: read from an array in any order, written ascending.
#include "Coding/Codec.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace QuorvelAPI;
using Kind = DecodingError::Kind;

namespace {

// One set field and nothing else, so that each body below exercises the set kind alone; fields()
// ties the key "days" to the member.
struct Days {
    std::set<qint32> days;

    static constexpr auto fields() { return std::tuple{field("days", &Days::days)}; }
    QUORVEL_RECORD(Days)
};

} // namespace

TEST(RecordSetKind, ReadsAnyOrderAndWritesAscending)
{
    struct Case {
        const char* json;
        std::set<qint32> expected;
    };
    // Repeated elements collapse without an error: 3, 3, 1, 3 reads as {1, 3}. The last row holds
    // both ends of the qint32 range.
    const Case cases[] = {
        {R"({"days": []})", {}},
        {R"({"days": [5, 1, 3]})", {1, 3, 5}},
        {R"({"days": [3, 3, 1, 3]})", {1, 3}},
        {R"({"days": [-2147483648, 2147483647]})", {-2147483648, 2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Days read = json::decodeBody<Days>(c.json);
        EXPECT_EQ(read.days, c.expected);
        EXPECT_TRUE(json::decodeBody<Days>(json::encodeBody(read, CodingOptions::localDocument())) == read);
    }
    EXPECT_EQ(json::encodeBody(Days{{9, -1, 4}}, CodingOptions::localDocument()), R"({"days":[-1,4,9]})");
}

TEST(RecordSetKind, RefusesWhatIsNotAnArrayOfItsElements)
{
    struct Case {
        const char* json;
        Kind kind;
        const char* path;
    };
    // A missing key and a null are told apart, and a fault inside the array is reported at its
    // index, so the text in [1, "3"] fails at days[1]. 2147483648 is one above the qint32 maximum:
    // it is a number, only one that does not fit, hence dataCorrupted and not typeMismatch.
    const Case cases[] = {
        {R"({})", Kind::keyNotFound, "days"},
        {R"({"days": null})", Kind::valueNotFound, "days"},
        {R"({"days": "1,3"})", Kind::typeMismatch, "days"},
        {R"({"days": {"1": 1}})", Kind::typeMismatch, "days"},
        {R"({"days": [1, "3"]})", Kind::typeMismatch, "days[1]"},
        {R"({"days": [1, null]})", Kind::valueNotFound, "days[1]"},
        {R"({"days": [2147483648]})", Kind::dataCorrupted, "days[0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            json::decodeBody<Days>(c.json);
            // Reached only when decoding did not throw; without it a wrongly accepted body would
            // pass unnoticed.
            ADD_FAILURE() << "read without error";
        } catch (const DecodingError& e) {
            EXPECT_STREQ(toString(e.kind()), toString(c.kind)) << e.what();
            EXPECT_EQ(e.path(), QLatin1String(c.path)) << e.what();
        }
    }
}

TEST(RecordSetKind, EqualityAndHashingIgnoreTheReadOrder)
{
    const Days a = json::decodeBody<Days>(R"({"days": [3, 1]})");
    const Days b = json::decodeBody<Days>(R"({"days": [1, 3, 1]})");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == Days{{1}});
    // The extra parentheses are needed: braces do not group for the preprocessor, so the comma in
    // {1, 4} would split the macro argument in two.
    EXPECT_FALSE((a == Days{{1, 4}}));
}
