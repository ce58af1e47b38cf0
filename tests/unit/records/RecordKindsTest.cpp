// Every kind of field against every kind of JSON value, with small records of
// this test's own. The engine is included so these records need no family .cpp.
#include "Coding/Codec.h"
#include "Records/BillingMode.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelAPI;
using Kind = DecodingError::Kind;

namespace {

// One field of type T under the key "value".
template<class T>
struct One {
    // Braces give numbers and flags a zero value, so a default-made record is never left
    // uninitialised.
    T value{};

    // Pairs the JSON key with the member. This is a function and not a static data member because
    // the class counts as complete inside a function body, which &One::value needs.
    static constexpr auto fields() { return std::tuple{field("value", &One::value)}; }
    QUORVEL_RECORD(One)
};

// A record that holds lists of itself.
struct Node {
    QString name;
    std::vector<Node> children;

    // std::vector may be declared with a type that is still incomplete, which lets Node hold its
    // children by value. An empty list ends the nesting. Both members are required, so a leaf
    // still has to send "children": [].
    static constexpr auto fields() { return std::tuple{field("name", &Node::name), field("children", &Node::children)}; }
    QUORVEL_RECORD(Node)
};

// One row of a kind's table. The path is counted from the top-level object and matters only if the
// row fails; rows that fail deeper give their own, such as value[1] for the second element of a
// list.
struct ReadOutcome {
    const char* json;           // the value under "value"
    std::optional<Kind> failure; // no value: it reads
    const char* path = "value";
};

// Reads {"value": json} and, nested, [{}, {"value": json}]; checks the failure
// kind and path in both places.
template<class T>
void expectOutcomes(const char* kindName, std::initializer_list<ReadOutcome> outcomes)
{
    for (const auto& o : outcomes) {
        // Names the kind and the JSON text in any failure message, since all rows share the same
        // assertions.
        SCOPED_TRACE(std::string(kindName) + " <- " + o.json);
        const QByteArray value(o.json);
        const QByteArray top = R"({"value": )" + value + "}";
        // The same object twice in a list. Decoding stops at the first failure, so the nested path
        // below starts with [0].
        const QByteArray nested = "[" + top + ", " + top + "]";
        try {
            json::decodeBody<One<T>>(top);
            // Reached only when decoding did not throw, so a row that expects a failure is
            // reported here.
            EXPECT_FALSE(o.failure) << "read at the top";
        } catch (const DecodingError& e) {
            // An ASSERT returns from the function at once, which keeps the next line from
            // dereferencing an empty optional. It also skips the remaining rows of this kind.
            ASSERT_TRUE(o.failure) << e.what();
            // Compares the kinds as text, so a mismatch prints their names.
            EXPECT_STREQ(toString(e.kind()), toString(*o.failure)) << e.what();
            EXPECT_EQ(e.path(), QLatin1String(o.path)) << e.what();
        }
        try {
            json::decodeBody<std::vector<One<T>>>(nested);
            EXPECT_FALSE(o.failure) << "read nested";
        } catch (const DecodingError& e) {
            ASSERT_TRUE(o.failure) << e.what();
            EXPECT_STREQ(toString(e.kind()), toString(*o.failure)) << e.what();
            EXPECT_EQ(e.path(), "[0]." + QLatin1String(o.path)) << e.what();
        }
    }
}

// Wraps the JSON text in {"value": ...}, decodes it and hands back the bare field. A DecodingError
// is not caught here, so it fails the calling test.
template<class T>
T readOne(const QByteArray& value)
{
    return json::decodeBody<One<T>>(R"({"value": )" + value + "}").value;
}

template<class T>
QByteArray writtenOne(const T& value)
{
    // Without indentation the output has no white space, so tests can compare it with an exact
    // string.
    return json::encodeBody(One<T>{value}, CodingOptions{.indented = false});
}

// Stands for an empty failure in the tables below.
constexpr auto readsOk = std::nullopt;

} // namespace

// Two failure kinds are kept apart throughout: typeMismatch when the JSON value is of the wrong
// kind, and dataCorrupted when the kind is right but the content is unusable. Null is a third
// case, valueNotFound, unless the field or element is optional.
TEST(RecordKinds, EachKindTakesOnlyItsJsonKind)
{
    expectOutcomes<QString>("text", {{R"("x")", readsOk},
                                     {R"("")", readsOk},
                                     {"1", Kind::typeMismatch},
                                     {"true", Kind::typeMismatch},
                                     {"[]", Kind::typeMismatch},
                                     {"{}", Kind::typeMismatch},
                                     {"null", Kind::valueNotFound}});
    // 1 and 0 are numbers and never stand in for true and false.
    expectOutcomes<bool>("flag", {{"true", readsOk},
                                  {"false", readsOk},
                                  {"1", Kind::typeMismatch},
                                  {"0", Kind::typeMismatch},
                                  {R"("true")", Kind::typeMismatch},
                                  {"null", Kind::valueNotFound}});
    // What counts is the value, not the spelling: 2.0 and 1e2 are whole and read. Both limits are
    // tried together with the first number beyond them, and out-of-range or fractional numbers
    // fail instead of being wrapped or cut.
    expectOutcomes<qint32>("int32", {{"2147483647", readsOk},
                                     {"-2147483648", readsOk},
                                     {"2.0", readsOk},
                                     {"1e2", readsOk},
                                     {"2147483648", Kind::dataCorrupted},
                                     {"-2147483649", Kind::dataCorrupted},
                                     {"1.5", Kind::dataCorrupted},
                                     {"1e300", Kind::dataCorrupted},
                                     {R"("1")", Kind::typeMismatch},
                                     {"true", Kind::typeMismatch},
                                     {"null", Kind::valueNotFound}});
    // 9223372036854775808 is 2^63, one above the largest value, and 18446744073709551616 is 2^64,
    // which does not fit an unsigned 64-bit integer either.
    expectOutcomes<qint64>("int64", {{"9223372036854775807", readsOk},
                                     {"-9223372036854775808", readsOk},
                                     {"2147483648", readsOk},
                                     {"9223372036854775808", Kind::dataCorrupted},
                                     {"18446744073709551616", Kind::dataCorrupted},
                                     {"0.5", Kind::dataCorrupted},
                                     {R"("1")", Kind::typeMismatch},
                                     {"null", Kind::valueNotFound}});
    expectOutcomes<double>("real", {{"2", readsOk},
                                    {"2.5", readsOk},
                                    {"-0.0", readsOk},
                                    {"1e300", readsOk},
                                    {R"("2.5")", Kind::typeMismatch},
                                    {"false", Kind::typeMismatch},
                                    {"null", Kind::valueNotFound}});
    // With the default options a date-time is text. A day without a time is still text, hence
    // dataCorrupted, while a bare number is a typeMismatch.
    expectOutcomes<Instant>("date-time", {{R"("2024-03-05T09:30:00Z")", readsOk},
                                          {R"("2024-03-05")", Kind::dataCorrupted},
                                          {"1709631000", Kind::typeMismatch},
                                          {"null", Kind::valueNotFound}});
    // Texts match the enumeration's table exactly, case included, and the position of a case, such
    // as 0, is not accepted in its place.
    expectOutcomes<BillingMode>("enumeration", {{R"("asTracked")", readsOk},
                                                {R"("perDay")", readsOk},
                                                {R"("fullDay")", readsOk},
                                                {R"("perday")", Kind::dataCorrupted},
                                                {R"("FullDay")", Kind::dataCorrupted},
                                                {R"("")", Kind::dataCorrupted},
                                                {"0", Kind::typeMismatch},
                                                {"null", Kind::valueNotFound}});
    // Optional excuses null alone. An unknown text still fails the body and does not quietly
    // become an absent value.
    expectOutcomes<std::optional<BillingMode>>("optional enumeration", {{R"("perDay")", readsOk},
                                                                         {"null", readsOk},
                                                                         {R"("monthly")", Kind::dataCorrupted},
                                                                         {"1", Kind::typeMismatch}});
    expectOutcomes<std::optional<QString>>("optional text",
                                           {{"null", readsOk}, {R"("")", readsOk}, {"5", Kind::typeMismatch}});
    // A bad element is reported with its zero-based index, while a value that is not a list at all
    // is reported at the field itself.
    expectOutcomes<std::vector<QString>>("list of text", {{"[]", readsOk},
                                                          {R"(["a", "b"])", readsOk},
                                                          {R"(["a", null])", Kind::valueNotFound, "value[1]"},
                                                          {R"(["a", 1])", Kind::typeMismatch, "value[1]"},
                                                          {R"("a")", Kind::typeMismatch},
                                                          {"{}", Kind::typeMismatch},
                                                          {"null", Kind::valueNotFound}});
    // Here the elements are optional, so null is a proper element, unlike in the list of text
    // above.
    expectOutcomes<std::vector<std::optional<qint64>>>("list of int64 or null",
                                                        {{"[1, null, 3]", readsOk},
                                                         {"[null]", readsOk},
                                                         {"[1.5]", Kind::dataCorrupted, "value[0]"},
                                                         {R"(["1"])", Kind::typeMismatch, "value[0]"}});
    // Indexes chain: in [["a"], [null]] the null is element 0 of list 1, so the path is
    // value[1][0].
    expectOutcomes<std::vector<std::vector<QString>>>("list of lists",
                                                       {{R"([["a"], [], ["b", "c"]])", readsOk},
                                                        {R"([["a"], "b"])", Kind::typeMismatch, "value[1]"},
                                                        {R"([["a"], [null]])", Kind::valueNotFound, "value[1][0]"}});
    // A missing member is reported under its own key, although the key is not in the body:
    // value.children, not value.
    expectOutcomes<Node>("record", {{R"({"name": "n", "children": []})", readsOk},
                                    {R"({"name": "n"})", Kind::keyNotFound, "value.children"},
                                    {R"({"children": []})", Kind::keyNotFound, "value.name"},
                                    {"[]", Kind::typeMismatch},
                                    {R"("n")", Kind::typeMismatch},
                                    {"null", Kind::valueNotFound}});
    // A nested record fails the body even inside an optional field.
    expectOutcomes<std::optional<Node>>("optional record", {{"null", readsOk},
                                                            {R"({"name": "n", "children": []})", readsOk},
                                                            {R"({"name": "n"})", Kind::keyNotFound, "value.children"}});
}

TEST(RecordKinds, IntegersStayExactAndFractionsAreNeverCut)
{
    // 2^53 + 1 again shows whether a double was used on the way; it would come back as
    // 9007199254740992.
    EXPECT_EQ(readOne<qint64>("9007199254740993"), 9007199254740993);
    EXPECT_EQ(writtenOne<qint64>(9007199254740993), R"({"value":9007199254740993})");
    // The minimum comes from numeric_limits because C++ has no negative literals:
    // 9223372036854775808 would be read first, and it does not fit qint64.
    EXPECT_EQ(readOne<qint64>("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(readOne<qint32>("1e2"), 100);
    EXPECT_EQ(readOne<double>("2"), 2.0);
    EXPECT_EQ(readOne<double>("2.5"), 2.5);
    EXPECT_EQ(writtenOne<double>(2.5), R"({"value":2.5})");
}

TEST(RecordKinds, ListsWithNullElementsWriteThemBackAsNull)
{
    const auto values = readOne<std::vector<std::optional<qint64>>>("[1, null, 3]");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 1);
    EXPECT_FALSE(values[1]);
    EXPECT_EQ(values[2], 3);
    // The empty element keeps its place as null, so later elements do not shift. An empty optional
    // field behaves differently and drops its key.
    EXPECT_EQ(writtenOne(values), R"({"value":[1,null,3]})");
}

TEST(RecordKinds, RecordsNestToAnyDepth)
{
    // The tree has a at the root, b and e below it, and c and d below b, so
    // children[0].children[1] is d.
    const QByteArray body = R"({"name": "a", "children": [
        {"name": "b", "children": [{"name": "c", "children": []}, {"name": "d", "children": []}]},
        {"name": "e", "children": []}]})";
    const Node root = json::decodeBody<Node>(body);
    ASSERT_EQ(root.children.size(), 2u);
    ASSERT_EQ(root.children[0].children.size(), 2u);
    EXPECT_EQ(root.children[0].children[1].name, "d");
    // Writes the tree and reads it back, so both directions must agree at every level.
    EXPECT_TRUE(json::decodeBody<Node>(json::encodeBody(root)) == root);

    Node other = root;
    // Changes a record two levels down. The copy is deep, so root keeps "d" and the comparison has
    // to descend to find the difference.
    other.children[0].children[1].name = "x";
    EXPECT_FALSE(other == root);

    try {
        // The innermost record has no name. The path gains one children[0] step for each level on
        // the way to it.
        json::decodeBody<Node>(R"({"name": "a", "children": [{"name": "b", "children": [{"children": []}]}]})");
        ADD_FAILURE() << "read";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.path(), "children[0].children[0].name");
        EXPECT_EQ(e.kind(), Kind::keyNotFound);
    }
}

TEST(RecordKinds, EnumerationsKeepTheirTablesOrderAndTexts)
{
    // The parentheses keep the commas of the braced list from splitting the macro's arguments. The
    // order of the cases is part of what is checked.
    EXPECT_EQ(allCases<BillingMode>(), (std::vector{BillingMode::asTracked, BillingMode::perDay, BillingMode::fullDay}));
    EXPECT_EQ(enumText(BillingMode::perDay), "perDay");
    EXPECT_EQ(enumValue<BillingMode>(u"fullDay"), BillingMode::fullDay);
    // A failed lookup gives an empty optional and does not throw.
    EXPECT_FALSE(enumValue<BillingMode>(u"FullDay"));
    // An absent optional leaves its key out altogether; it is not written as null.
    EXPECT_EQ(writtenOne(std::optional<BillingMode>{}), "{}");
    EXPECT_EQ(writtenOne(std::optional{BillingMode::perDay}), R"({"value":"perDay"})");
}

// JSON has no spelling for infinity or NaN, so encoding throws instead of writing null or broken
// text.
TEST(RecordKinds, NonFiniteRealsRefuseToEncodeWithTheirPath)
{
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        try {
            // The first record is fine and only the second holds the bad number, so the path must
            // show index 1 and not merely the key.
            json::encodeBody(std::vector<One<std::optional<double>>>{{1.0}, {bad}});
            ADD_FAILURE() << "written";
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.path(), "[1].value");
        }
    }
}

// The options choose how an instant is written: a number of seconds since 2001-01-01T00:00:00Z for
// local documents, text for REST bodies. Reader and writer have to be given the same options.
TEST(RecordKinds, DatesFollowTheStrategyOfTheOptions)
{
    const Instant at = Instant::fromMicros(1709631000123456);
    const QByteArray local = json::encodeBody(One<Instant>{at}, CodingOptions::localDocument());
    // Reads the number with Qt's own parser, so an error shared by this encoder and decoder cannot
    // hide itself.
    const double seconds = QJsonDocument::fromJson(local).object().value("value").toDouble();
    // 1709631000.123456 Unix seconds less 978307200, the Unix time of the start of 2001, leaves
    // 731323800.123456.
    EXPECT_DOUBLE_EQ(seconds, 731323800.123456);
    // A double of this size moves in steps of about 0.12 microseconds, fine enough to bring back
    // the exact microsecond.
    EXPECT_EQ(json::decodeBody<One<Instant>>(local, CodingOptions::localDocument()).value, at);
    EXPECT_EQ(json::decodeBody<One<Instant>>(R"({"value": 0})", CodingOptions::localDocument()).value.micros,
              978307200000000);
    // Times before the reference date are negative: half a second less than 978307200000000
    // microseconds is 978307199500000.
    EXPECT_EQ(json::decodeBody<One<Instant>>(R"({"value": -0.5})", CodingOptions::localDocument()).value.micros,
              978307199500000);

    // Text is refused here although the default options require it, and 1e300 seconds is far
    // beyond what a 64-bit count of microseconds can hold.
    for (const char* bad : {R"({"value": "2024-03-05T09:30:00Z"})", R"({"value": 1e300})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(json::decodeBody<One<Instant>>(bad, CodingOptions::localDocument()), DecodingError);
    }
    // REST: text, floored to the millisecond.
    EXPECT_EQ(json::encodeBody(One<Instant>{at}, CodingOptions{.indented = false}),
              R"({"value":"2024-03-05T09:30:00.123Z"})");
}
