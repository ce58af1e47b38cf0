/*
 * Checks how content types are read, matched and chosen on the client side. Raw strings become
 * known types or are kept as other, media types are parsed and written back in a normal form, and
 * a received type is matched against an ordered list of allowed ones. The tests share no state.
 */
#include "Client/AcceptableContentType.h"
#include "Client/ClientErrors.h"
#include "Client/ResponseReader.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ContentTypeTests {

using namespace QuorvelAPI;

namespace {

TEST(AcceptableContentType, IsMadeFromARawValueAmongTheDeclaredTypes)
{
    const std::array declared{ContentType::json, ContentType::applicationProblemJson};
    EXPECT_EQ(AcceptableContentType::fromRawValue(QStringLiteral("Application/JSON"), declared),
              AcceptableContentType(ContentType::json));
    // A type outside the declared list is kept as other with its spelling untouched, while the
    // match above ignores case.
    const auto other = AcceptableContentType::fromRawValue(QStringLiteral("Text/CSV"), declared);
    EXPECT_TRUE(other.isOther());
    EXPECT_EQ(other.rawValue(), QStringLiteral("Text/CSV"));
    EXPECT_EQ(AcceptableContentType(ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet).rawValue(),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
}

TEST(MediaType, ReadsTypeSubtypeAndParameters)
{
    struct Case {
        const char* text;
        std::optional<QString> written;
    };
    // Writing back trims outer blanks, puts "; " between parameters and drops a trailing
    // semicolon. A missing slash, an empty half, a parameter without a value or a space inside the
    // type must yield nullopt.
    const Case cases[] = {
        {"application/json", QStringLiteral("application/json")},
        {" text/html ;charset=utf-8; q=1 ", QStringLiteral("text/html; charset=utf-8; q=1")},
        {"text/html;", QStringLiteral("text/html")},
        {"json", std::nullopt},
        {"/json", std::nullopt},
        {"text/", std::nullopt},
        {"text/html; charset", std::nullopt},
        {"text html/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto media = MediaType::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(media ? std::optional(media->text()) : std::nullopt, c.written);
    }
}

TEST(ChooseContentType, TakesTheMatchingOrFirstAllowedType)
{
    // Order matters: csv comes first, so it is the answer for no received type and for the full
    // wildcard, and the one expected type named in the error text below.
    const std::array exports{ContentType::csv,
                             ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                             ContentType::pdf};
    EXPECT_EQ(chooseContentType(std::nullopt, exports), ContentType::csv);
    EXPECT_EQ(chooseContentType(MediaType::parse(u"*/*"), exports), ContentType::csv);
    EXPECT_EQ(chooseContentType(MediaType::parse(u"APPLICATION/PDF; x=y"), exports), ContentType::pdf);
    try {
        chooseContentType(MediaType::parse(u"application/json; charset=utf-8"), exports);
        ADD_FAILURE() << "did not throw";
    } catch (const UnexpectedContentTypeError& e) {
        EXPECT_EQ(e.description(),
                  QStringLiteral("Unexpected content type, expected: text/csv, received: application/json; charset=utf-8"));
    }
}

} // namespace

} // namespace ContentTypeTests
