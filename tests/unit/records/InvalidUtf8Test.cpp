// One invalid UTF-8 sequence in one name spoils that name only: it reads as
// U+FFFD and every other record of the body loads as sent.
#include "Coding/DecodingError.h"
#include "Records/TagResponse.h"
#include "Workspace/ErrorDescription.h"

#include <gtest/gtest.h>

using namespace QuorvelAPI;

namespace {

TEST(InvalidUtf8, EachBadSequenceReadsAsTheReplacementCharacter)
{
    const QChar fffd(0xFFFD);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"bytes that never start a sequence", QByteArray("\xFF\xFE")},
        {"an overlong slash", QByteArray("\xC0\xAF")},
        {"an encoded surrogate", QByteArray("\xED\xA0\x80")},
        {"a sequence cut short", QByteArray("\xE2\x82")},
        {"all of them", QByteArray("\xFF\xFE\xC0\xAF\xED\xA0\x80")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = R"([{"id":"t1","name":"Design"},{"id":"t2","name":"Ac)" + c.bytes
            + R"(me"},{"id":"t3","name":"Zürich ✓"}])";
        const auto tags = json::decodeBody<std::vector<TagResponse>>(body);
        ASSERT_EQ(tags.size(), 3u);
        EXPECT_EQ(tags[0].name, QStringLiteral("Design"));
        EXPECT_TRUE(tags[1].name.startsWith(QStringLiteral("Ac")));
        EXPECT_TRUE(tags[1].name.endsWith(QStringLiteral("me")));
        EXPECT_TRUE(tags[1].name.contains(fffd)) << tags[1].name.toStdString();
        EXPECT_EQ(tags[2].name, QStringLiteral("Zürich ✓"));
    }
}

// A body that is no JSON at all still fails whole, in the app's words: the
// reader's own text never reaches the screen.
TEST(InvalidUtf8, ABodyThatIsNoJsonFailsInTheAppsWords)
{
    try {
        json::decodeBody<std::vector<TagResponse>>(QByteArray("[{\"id\":\"t1\",\"name\":\"x\"},"));
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_FALSE(e.description().contains(QStringLiteral("garbage"))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("unterminated"))) << e.description().toStdString();
        EXPECT_EQ(QuorvelKit::errorDescription(std::current_exception()), QuorvelKit::unreadableAnswer);
    }
    const DecodingError missing(DecodingError::Kind::keyNotFound, QStringLiteral("[0].name"), QStringLiteral("No value."));
    EXPECT_EQ(QuorvelKit::errorDescription(std::make_exception_ptr(missing)),
              QStringLiteral("Quorvel sent an answer this app couldn't read. Please try again later."));
}

} // namespace
