#pragma once

// The record-case harness: one row per case, JSON text in, and out either the
// expected record, the failing path, or the exact written key set. Every row
// that decodes also checks the round trip (write, read back, equal, same hash).
//
//   INSTANTIATE_TEST_SUITE_P(TimeEntryRecords, RecordCaseTest, testing::ValuesIn(std::vector{
//       fixture<TimeEntryResponse>("TimeEntryResponse"),
//       decodesTo<StopTimeEntryRequest>("StopRequestEmpty", "{}", StopTimeEntryRequest{}),
//       failsAt<TimeEntryResponse>("EntryWithoutShares", json, "shares", DecodingError::Kind::keyNotFound),
//       writesKeys<TimeEntryRequest>("RequestWithOnlyStop", R"({"stop": "…"})", {"stop"}),
//   }), RecordCaseTest::caseName);

#include "Coding/Record.h"
#include "support/Paths.h"
#include "support/QtPrinters.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace QuorvelTest {

struct RecordCase {
    std::string name; // letters, digits and "_" only
    std::function<void()> check;
};

inline void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordCaseTest : public ::testing::TestWithParam<RecordCase> {
public:
    static std::string caseName(const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; }
};

namespace detail {

template<class T>
concept Hashable = requires(const T& v) { qHash(v, size_t(0)); };

template<class T>
void expectSameHash(const T& a, const T& b)
{
    if constexpr (Hashable<T>) {
        EXPECT_EQ(qHash(a, 0), qHash(b, 0)) << "equal values hash differently";
    }
}

template<class T>
QByteArray writeBack(const T& value)
{
    const QByteArray text = QuorvelAPI::json::encodeBody(value);
    const T again = QuorvelAPI::json::decodeBody<T>(text);
    EXPECT_TRUE(again == value) << "reading the written text gives another value:\n" << text.toStdString();
    expectSameHash(again, value);
    return text;
}

template<class Body>
auto guarded(Body body)
{
    return [body] {
        try {
            body();
        } catch (const std::exception& e) {
            FAIL() << "unexpected exception: " << e.what();
        }
    };
}

} // namespace detail

// A fixture file, tests/fixtures/records/<file>.json, reads and writes back
// to exactly the same text (sorted keys, pretty-printed, "\/").
template<class T>
RecordCase fixture(std::string file)
{
    return {"Fixture_" + file, detail::guarded([file] {
                const QByteArray text = readFixture(QStringLiteral("records/%1.json").arg(QString::fromStdString(file)));
                ASSERT_FALSE(text.isEmpty()) << "no fixture records/" << file << ".json";
                const T value = QuorvelAPI::json::decodeBody<T>(text);
                EXPECT_EQ(detail::writeBack(value), text);
            })};
}

// The JSON text reads into the expected value.
template<class T>
RecordCase decodesTo(std::string name, QByteArray json, T expected)
{
    return {std::move(name), detail::guarded([json, expected] {
                const T value = QuorvelAPI::json::decodeBody<T>(json);
                EXPECT_TRUE(value == expected) << "read:\n"
                                               << QuorvelAPI::json::encodeBody(value).toStdString() << "expected:\n"
                                               << QuorvelAPI::json::encodeBody(expected).toStdString();
                detail::expectSameHash(value, expected);
                detail::writeBack(value);
            })};
}

// The JSON text is refused with this path and kind.
template<class T>
RecordCase failsAt(std::string name, QByteArray json, QString path, QuorvelAPI::DecodingError::Kind kind)
{
    return {std::move(name), [json, path, kind] {
                try {
                    const T value = QuorvelAPI::json::decodeBody<T>(json);
                    ADD_FAILURE() << "read without error:\n" << QuorvelAPI::json::encodeBody(value).toStdString();
                } catch (const QuorvelAPI::DecodingError& e) {
                    EXPECT_EQ(e.path(), path) << e.what();
                    EXPECT_STREQ(toString(e.kind()), toString(kind)) << e.what();
                }
            }};
}

// The JSON text reads, and writing it back gives exactly these keys at the top.
template<class T>
RecordCase writesKeys(std::string name, QByteArray json, QStringList keys)
{
    return {std::move(name), detail::guarded([json, keys] {
                const T value = QuorvelAPI::json::decodeBody<T>(json);
                const QJsonValue written = QuorvelAPI::json::encode(value);
                ASSERT_TRUE(written.isObject());
                QStringList expected = keys;
                expected.sort();
                EXPECT_EQ(written.toObject().keys(), expected);
                detail::writeBack(value);
            })};
}

} // namespace QuorvelTest
