/*
 * Checks how failed calls turn into errors that can be shown to a user. One part covers APIError:
 * the rules behind its text, the lookup of field messages, the test for a changed entry, and
 * equality. The other feeds exception pointers to normalizeError, which peels off ClientCallError
 * layers, turns a network failure into a ConnectionError and hands back the other tested errors as
 * the same pointer.
 */
#include "Client/ClientCallError.h"
#include "Client/ClientErrors.h"
#include "Client/URLLoadingTransport.h"
#include "Coding/DecodingError.h"
#include "Connection/APIError.h"
#include "Connection/normalizeError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using QuorvelKit::APIError;
using QuorvelKit::ConnectionError;
using QuorvelKit::normalizeError;

namespace {

TEST(APIError, DescribesItselfByTheFirstRuleThatApplies)
{
    const QString title = QStringLiteral("Invalid.");
    const QString detail = QStringLiteral("Check the form.");
    struct Case {
        const char* name;
        APIError error;
        QString description;
    };
    // The cases fix the precedence: the first message of the first field, then title and detail
    // together, then either alone, then a text with the status. A first field with an empty list
    // does not pass on to the next field. An empty QString title still counts as given, unlike
    // nullopt, so it is joined to the detail and the result begins with a space.
    const Case cases[] = {
        {"one field, one message", APIError(400, title, detail, {{QStringLiteral("name"), {QStringLiteral("Too long.")}}}),
         QStringLiteral("Too long.")},
        {"first field, first message",
         APIError(400, title, std::nullopt,
                  {{QStringLiteral("a"), {QStringLiteral("A1"), QStringLiteral("A2")}}, {QStringLiteral("b"), {QStringLiteral("B1")}}}),
         QStringLiteral("A1")},
        {"an empty list falls to the title, no other field",
         APIError(400, title, std::nullopt, {{QStringLiteral("a"), {}}, {QStringLiteral("b"), {QStringLiteral("B1")}}}),
         title},
        {"title and detail", APIError(409, title, detail), QStringLiteral("Invalid. Check the form.")},
        {"empty title and detail", APIError(409, QString(), detail), QStringLiteral(" Check the form.")},
        {"title alone", APIError(403, title), title},
        {"detail alone", APIError(403, std::nullopt, detail), detail},
        {"status alone", APIError(502), QStringLiteral("Something went wrong (502). Please try again.")},
        {"status 500", APIError(500), QStringLiteral("Something went wrong (500). Please try again.")},
        {"session ended", APIError::sessionEnded(), QStringLiteral("Your session has ended. Please sign in again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.errorDescription(), c.description);
        // what() must carry the same text, encoded as UTF-8.
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.description);
    }
    EXPECT_EQ(APIError::sessionEnded().status, 401);
}

TEST(APIError, FieldErrorGivesTheFirstMessageOfTheField)
{
    const APIError error(400, std::nullopt, std::nullopt,
                         {{QStringLiteral("a"), {QStringLiteral("A1"), QStringLiteral("A2")}}, {QStringLiteral("b"), {}}});
    EXPECT_EQ(error.fieldError(QStringLiteral("a")), QStringLiteral("A1"));
    // A field that is present but has no messages answers just like an unknown one.
    EXPECT_EQ(error.fieldError(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(error.fieldError(QStringLiteral("c")), std::nullopt);
}

TEST(APIError, IsEntryChangedOnlyFor412WithTheTypeAndTheEntry)
{
    // A default entry is enough, since only its presence counts. The first check meets all three
    // conditions, and each later one breaks exactly one: the entry, the status, then the type.
    const QuorvelAPI::TimeEntryResponse entry{};
    EXPECT_TRUE(APIError(412, {}, {}, {}, APIError::entryChangedType, entry).isEntryChanged());
    EXPECT_FALSE(APIError(412, {}, {}, {}, APIError::entryChangedType).isEntryChanged());
    EXPECT_FALSE(APIError(409, {}, {}, {}, APIError::entryChangedType, entry).isEntryChanged());
    EXPECT_FALSE(APIError(412, {}, {}, {}, QStringLiteral("urn:quorvel:problem:other"), entry).isEntryChanged());
}

TEST(APIError, EqualityTakesTheOrderOfMessagesIntoAccount)
{
    const auto withMessages = [](std::vector<QString> messages) {
        return APIError(400, QStringLiteral("t"), std::nullopt, {{QStringLiteral("a"), std::move(messages)}});
    };
    EXPECT_EQ(withMessages({QStringLiteral("x"), QStringLiteral("y")}), withMessages({QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(withMessages({QStringLiteral("x"), QStringLiteral("y")}) == withMessages({QStringLiteral("y"), QStringLiteral("x")}));
    EXPECT_FALSE(APIError(400) == APIError(401));
}

// Wraps an exception in a call error, so that calls can be nested to build several layers.
QuorvelAPI::ClientCallError wrapping(std::exception_ptr underlying)
{
    QuorvelAPI::ClientCallError error;
    error.causeDescription = QStringLiteral("Transport threw an error.");
    error.underlyingError = std::move(underlying);
    return error;
}

TEST(NormalizeError, UnwrapsCallErrorsAndTurnsNetworkFailuresIntoConnectionError)
{
    const auto timeout = std::make_exception_ptr(
        QuorvelAPI::NetworkError(QNetworkReply::TimeoutError, QStringLiteral("Socket operation timed out")));
    // Two layers around the timeout: unwrapping only once would leave a ClientCallError and miss
    // the NetworkError inside.
    const auto nested = std::make_exception_ptr(wrapping(std::make_exception_ptr(wrapping(timeout))));

    const auto normalized = normalizeError(nested);
    try {
        std::rethrow_exception(normalized);
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
        // The network error's own text is kept here, apart from the message meant for the user.
        EXPECT_EQ(e.underlying, QStringLiteral("Socket operation timed out"));
    } catch (...) {
        ADD_FAILURE() << "not a ConnectionError";
    }
    // Two exception_ptr values are equal only if they refer to the same exception object, so a new
    // ConnectionError with the same text would fail.
    EXPECT_EQ(normalizeError(normalized), normalized);  // idempotent
}

TEST(NormalizeError, PassesEverythingElseUnchanged)
{
    const auto apiError = std::make_exception_ptr(APIError(404));
    EXPECT_EQ(normalizeError(apiError), apiError);
    const auto connection = std::make_exception_ptr(ConnectionError(QStringLiteral("x")));
    EXPECT_EQ(normalizeError(connection), connection);

    const auto decoding = std::make_exception_ptr(
        QuorvelAPI::DecodingError(QuorvelAPI::DecodingError::Kind::dataCorrupted, QString(), QStringLiteral("bad")));
    // Unwrapping must return the inner pointer itself, so the caller can still catch the original
    // type with its details.
    EXPECT_EQ(normalizeError(std::make_exception_ptr(wrapping(decoding))), decoding);
    const auto unexpected = std::make_exception_ptr(
        QuorvelAPI::UnexpectedResponseError(QStringLiteral("ok"), QStringLiteral("undocumented(statusCode: 500)")));
    EXPECT_EQ(normalizeError(unexpected), unexpected);
    const auto apiInside = std::make_exception_ptr(wrapping(apiError));
    EXPECT_EQ(normalizeError(apiInside), apiError);

    // A call error without an underlying error stays itself.
    const auto bare = std::make_exception_ptr(QuorvelAPI::ClientCallError{});
    EXPECT_EQ(normalizeError(bare), bare);
}

} // namespace
