/*
 * Pins down how a branch rule turns its pattern into a yes or no for one branch name or a whole
 * set of names, and how a rule survives a trip through JSON. The pattern and JSON cases sit in
 * tables whose loops put the row into a trace, so a new case is one more row. One test swaps
 * process-wide default locales and has to put them back before it ends.
 */
#include "Activity/BranchRule.h"

#include "Support/TextSet.h"

#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <unicode/locid.h>

using QuorvelKit::BranchRule;
using QuorvelKit::TextSet;

TEST(BranchRule, PatternsMatchWholeBranchNames)
{
    struct Case {
        QString pattern;
        QString branch;
        bool matches;
    };
    // A pattern that is blank after trimming matches nothing, not even an empty name. A star may
    // stand for no characters: in a*b*c against abbc the first star takes none and the second
    // takes b, while acb fails because no c follows the b.
    const std::vector<Case> cases{
        {"*", "anything/at-all", true},
        {"*", "", true},
        {"", "", false},
        {"   ", "main", false},
        {"feature/*", "feature/", true},
        {"feature/*", "Feature/ABC-12", true},
        {"feature/*", "feature", false},
        {"feature/*", "hotfix/feature/x", false},
        {"*fix*", "hotfix/login", true},
        {"*fix*", "fix", true},
        {"main", "MAIN", true},
        {"main", "main2", false},
        {"main", "maintenance", false},
        {" main ", "main", true},
        {"main", " main", false}, // the branch is not trimmed
        {"a*b*c", "abc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "abbc", true},
        {"a*b*c", "acb", false},
        {"\tmain\u00A0", "main", true},   // tab and NBSP are trimmed
        {"\u2003main", "main", true},     // so is any space separator
        {"main\n", "main", false},        // line breaks are not
        {"\u0130*", "ix", false},         // İ lower-cases to i + U+0307
        {"\u0130*", "i\u0307x", true},
        {"STRASSE", "strasse", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " ~ " + c.branch.toStdString());
        EXPECT_EQ(BranchRule::matches(c.pattern, c.branch), c.matches);
    }
}

TEST(BranchRule, LowerCasingIgnoresTheProcessLocale)
{
    const QLocale qtBefore;
    const icu::Locale icuBefore = icu::Locale::getDefault();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);

    // EXPECT rather than ASSERT, so that a failed check still reaches the restore below; an early
    // return would leave Turkish in force for later tests in this process.
    EXPECT_TRUE(BranchRule::matches(QStringLiteral("FIX-*"), QStringLiteral("fix-1")));
    EXPECT_TRUE(BranchRule::matches(QStringLiteral("fix-*"), QStringLiteral("FIX-1")));

    QLocale::setDefault(qtBefore);
    icu::Locale::setDefault(icuBefore, status);
}

TEST(BranchRule, RulesMatchEveryBranchOfANonEmptySet)
{
    const BranchRule main{"main", "p", std::nullopt};
    const BranchRule any{"*", "p", std::nullopt};
    EXPECT_TRUE(main.matches(TextSet{"main"}));
    EXPECT_FALSE(main.matches(TextSet{"main", "feature/x"}));
    EXPECT_TRUE(any.matches(TextSet{"main", "feature/x"}));
    // Even a star refuses an empty set, although it accepts an empty name: "every branch matches"
    // must not hold just because there are no branches.
    EXPECT_FALSE(any.matches(TextSet{}));
    EXPECT_TRUE(main.matches(QStringLiteral("Main")));
}

TEST(BranchRule, JsonFormKeepsTheTaskOnlyWhenPresent)
{
    const QJsonObject twoKeys{{"pattern", "feature/*"}, {"projectId", "p1"}};
    const std::optional<BranchRule> read = BranchRule::fromJson(twoKeys);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (BranchRule{"feature/*", "p1", std::nullopt}));
    EXPECT_EQ(read->json(), twoKeys);

    // QString() is null, but the optional holds a value, so taskId is written as "" and reads back
    // equal, since Qt compares null and empty strings as equal.
    const BranchRule withTask{"main", "p1", QString()};
    EXPECT_EQ(withTask.json(), (QJsonObject{{"pattern", "main"}, {"projectId", "p1"}, {"taskId", ""}}));
    EXPECT_EQ(BranchRule::fromJson(withTask.json()), withTask);
    EXPECT_NE(withTask, (BranchRule{"main", "p1", std::nullopt})); // an empty task is a task
    EXPECT_NE(qHash(withTask), qHash(BranchRule{"main", "p1", std::nullopt}));

    struct Case {
        const char* name;
        QJsonObject object;
        std::optional<BranchRule> expected;
    };
    // A null task reads as no task, but a null project, like a missing one, rejects the whole
    // rule.
    const std::vector<Case> cases{
        {"null task", {{"pattern", "a"}, {"projectId", "p"}, {"taskId", QJsonValue::Null}}, BranchRule{"a", "p", std::nullopt}},
        {"other keys", {{"pattern", "a"}, {"projectId", "p"}, {"note", 1}}, BranchRule{"a", "p", std::nullopt}},
        {"no pattern", {{"projectId", "p"}}, std::nullopt},
        {"no project", {{"pattern", "a"}}, std::nullopt},
        {"pattern not a string", {{"pattern", 3}, {"projectId", "p"}}, std::nullopt},
        {"null project", {{"pattern", "a"}, {"projectId", QJsonValue::Null}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BranchRule::fromJson(c.object), c.expected);
    }
}
