// Names from outside as the app draws them: controls that act without
// showing become U+FFFD, right-to-left names are isolated inside sentences,
// and very long names are cut.
#include "Support/ShownText.h"

#include <gtest/gtest.h>

namespace {

namespace ShownText = QuorvelKit::ShownText;

// This is a QChar, not a QString, so expected texts that begin with it wrap it in QString before
// anything is added.
const QChar fffd(0xFFFD);
// U+2068 opens an isolate whose direction comes from its first strong character, and U+2069 closes
// it. The two must stay paired, or the direction of the name would reach into the text after it.
const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));

TEST(ShownText, ControlsThatActWithoutShowingBecomeVisible)
{
    // The same character can be kept or replaced depending on its neighbours. A zero-width joiner
    // stays between emoji but is replaced at the end of a name or between Latin letters; tag
    // characters stay in a flag sequence but not after plain letters. Replacement is one for one
    // with no merging, so two controls in a row give two U+FFFD, and a tag outside the BMP, two
    // UTF-16 units long, gives a single one.
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        // Left as they are.
        {"plain", QStringLiteral("Acme"), QStringLiteral("Acme")},
        {"accents and scripts", QStringLiteral("Café Łódź 東京 עמית"), QStringLiteral("Café Łódź 東京 עמית")},
        {"an emoji family joins", QStringLiteral("Team 👨\u200D👩\u200D👧"), QStringLiteral("Team 👨\u200D👩\u200D👧")},
        {"a joiner inside a script", QStringLiteral("می\u200Cخواهم"), QStringLiteral("می\u200Cخواهم")},
        {"a flag of tags", QStringLiteral("🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
         QStringLiteral("🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F")},
        {"an Arabic number sign draws itself", QStringLiteral("\u0600١٢"), QStringLiteral("\u0600١٢")},
        // Overrides, embeddings, isolates and marks.
        {"a right-to-left override", QStringLiteral("Acme \u202Egnp.exe\u202C"),
         QStringLiteral("Acme ") + fffd + QStringLiteral("gnp.exe") + fffd},
        {"isolates", QStringLiteral("\u2066a\u2069\u2067b\u2069\u2068c\u2069"),
         QString(fffd) + u'a' + fffd + fffd + u'b' + fffd + fffd + u'c' + fffd},
        {"embeddings and marks", QStringLiteral("\u202Aa\u202Bb\u202Dc\u200Ed\u200Fe\u061C"),
         QString(fffd) + u'a' + fffd + u'b' + fffd + u'c' + fffd + u'd' + fffd + u'e' + fffd},
        // Invisible characters.
        {"a zero-width space", QStringLiteral("Acme\u200B"), QStringLiteral("Acme") + fffd},
        {"a joiner at the end", QStringLiteral("Acme\u200D"), QStringLiteral("Acme") + fffd},
        {"a joiner between Latin letters", QStringLiteral("Ac\u200Dme"), QStringLiteral("Ac") + fffd + QStringLiteral("me")},
        {"a byte-order mark and a word joiner", QStringLiteral("\uFEFFAcme\u2060"), QString(fffd) + QStringLiteral("Acme") + fffd},
        {"a soft hyphen and an invisible operator", QStringLiteral("Ac\u00ADme\u2062"),
         QStringLiteral("Ac") + fffd + QStringLiteral("me") + fffd},
        {"a Hangul filler", QStringLiteral("\u3164"), QString(fffd)},
        {"stray tags", QStringLiteral("Acme\U000E0041"), QStringLiteral("Acme") + fffd},
        {"a control character", QStringLiteral("Ac\u0007me"), QStringLiteral("Ac") + fffd + QStringLiteral("me")},
        {"line breaks and tabs are spaces", QStringLiteral("Ac\nme\tCo\r"), QStringLiteral("Ac me Co ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::name(c.text), c.shown);
    }
    // Two names that looked alike no longer do.
    EXPECT_NE(ShownText::name(QStringLiteral("Acme")), ShownText::name(QStringLiteral("Acme\u200B")));
}

TEST(ShownText, RightToLeftNamesAreIsolatedInsideOtherText)
{
    // One right-to-left letter anywhere is enough for isolation, even when the name starts in
    // Latin, and Arabic digits count too, while ASCII digits and punctuation do not. In the last
    // row the override has become U+FFFD and only left-to-right letters remain, so no isolate is
    // added.
    const struct {
        const char* name;
        QString text;
        QString inside;
    } cases[] = {
        {"left to right", QStringLiteral("Acme 2"), QStringLiteral("Acme 2")},
        {"neutral only", QStringLiteral("123 !"), QStringLiteral("123 !")},
        {"Hebrew", QStringLiteral("עמית"), fsi + QStringLiteral("עמית") + pdi},
        {"Arabic inside Latin", QStringLiteral("Acme شركة"), fsi + QStringLiteral("Acme شركة") + pdi},
        {"Arabic digits", QStringLiteral("١٢٣"), fsi + QStringLiteral("١٢٣") + pdi},
        {"an unterminated override is neutralised and isolated", QStringLiteral("עמית \u202Egnp.exe"),
         fsi + QStringLiteral("עמית ") + fffd + QStringLiteral("gnp.exe") + pdi},
        {"an override in a Latin name", QStringLiteral("Acme \u202Egnp.exe"), QStringLiteral("Acme ") + fffd + QStringLiteral("gnp.exe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::isolated(c.text), c.inside);
        // The quotation marks go outside the isolate, so they take their direction from the
        // sentence and not from the name.
        EXPECT_EQ(ShownText::quoted(c.text), QChar(0x201C) + c.inside + QChar(0x201D));
    }
}

TEST(ShownText, LongNamesAreCutAtAWholeCharacter)
{
    // A name of exactly the limit is left whole; the cut starts one unit later.
    EXPECT_EQ(ShownText::name(QString(ShownText::nameLimit, u'a')), QString(ShownText::nameLimit, u'a'));
    // The ellipsis counts toward the limit, so what remains is nameLimit - 1 letters and U+2026.
    const QString cut = ShownText::name(QString(100'000, u'a'));
    EXPECT_EQ(cut.size(), ShownText::nameLimit);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    // A flag (two code points, four units) across the limit goes whole.
    const QString flag = QStringLiteral("🇩🇪");
    // With one unit kept for the ellipsis, two are free after the letters. That would hold the
    // first half of the flag, a surrogate pair, but not all four units.
    const QString text = QString(ShownText::nameLimit - 3, u'a') + flag + QStringLiteral("tail");
    const QString shown = ShownText::name(text);
    // The flag is dropped entirely rather than split, so the result is nameLimit - 2 units long,
    // shorter than the limit allows.
    EXPECT_EQ(shown, QString(ShownText::nameLimit - 3, u'a') + QChar(0x2026));
    // A long hostile name is both cleaned and cut.
    const QString hostile = ShownText::name(QString(5000, QChar(0x202E)));
    // The replacements count toward the limit like other characters, and the cut must not let an
    // original override through.
    EXPECT_EQ(hostile.size(), ShownText::nameLimit);
    EXPECT_FALSE(hostile.contains(QChar(0x202E)));
}

} // namespace
