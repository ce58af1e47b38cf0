// The Account tab's and the General tab's fixed texts and pure rules: the
// zone rows, the characters of a password, the preference pickers' rows, the
// beta description and the version line.
#include "Services/AppModel/AppModel.h" // first: the section headers hold it by QPointer

#include "Settings/AboutTexts.h"
#include "Settings/AccountSettings/PasswordSectionModel.h"
#include "Settings/AccountSettings/PreferencesSectionModel.h"
#include "Settings/AccountSettings/ProfileSectionModel.h"
#include "SignIn/AppVersion.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

using Quorvel::PasswordSectionModel;
using Quorvel::PreferencesSectionModel;
using Quorvel::ProfileSectionModel;

// The ids come from the system's zone database, so the test looks for a few well-known ones
// instead of comparing the whole list.
TEST(AccountSettingsTexts, TheZoneRowsAreTheDatabasesSortedWithoutMadeUpOffsets)
{
    const QStringList ids = ProfileSectionModel::knownZoneIds();
    EXPECT_TRUE(ids.contains(QStringLiteral("America/New_York")));
    EXPECT_TRUE(ids.contains(QStringLiteral("Europe/Berlin")));
    // Qt can also list zones that are plain offsets from UTC; these must not appear among the
    // rows.
    EXPECT_FALSE(ids.contains(QStringLiteral("UTC+05:30")));
    EXPECT_FALSE(ids.contains(QStringLiteral("UTC-14:00")));
    // The order is that of the ids as QString compares them, by code unit, not that of the
    // displayed texts or of a locale.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Only the display text has its underscores replaced by spaces, and all of them, as the second
    // name with two shows. The id itself keeps them.
    EXPECT_EQ(ProfileSectionModel::zoneText(QStringLiteral("America/New_York")), QStringLiteral("America/New York"));
    EXPECT_EQ(ProfileSectionModel::zoneText(QStringLiteral("America/Port_of_Spain")),
              QStringLiteral("America/Port of Spain"));
}

TEST(AccountSettingsTexts, APasswordsLengthCountsCharactersAsTheUserSeesThem)
{
    // Four emoji joined by three zero-width joiners: seven code points and eleven UTF-16 units,
    // but one character on screen.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // QString::size() would give 18 for the family with seven letters and 16 for the eight
    // accented letters, since each accent is a separate code point here. Counting visible
    // characters gives 8 for both.
    const struct {
        const char* name;
        QString text;
        qsizetype count;
    } cases[] = {
        {"seven letters", QStringLiteral("abcdefg"), 7},
        {"a family and seven letters", family + QStringLiteral("abcdefg"), 8},
        {"eight e with an accent", QStringLiteral("e\u0301").repeated(8), 8},
        {"empty", QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasswordSectionModel::characterCount(c.text), c.count);
    }
    EXPECT_EQ(PasswordSectionModel::tooShortError(), QStringLiteral("Use at least 8 characters."));
}

TEST(AccountSettingsTexts, ThePreferencePickersRows)
{
    // The comparison covers the order of the rows as well as their wording. All five samples show
    // the same date, whose day is above 12, so day and month cannot be mistaken for each other.
    EXPECT_EQ(PreferencesSectionModel::dateFormatTexts(),
              (QStringList{QStringLiteral("28 Sept 2026"), QStringLiteral("28.09.2026"), QStringLiteral("28/09/2026"),
                           QStringLiteral("09/28/2026"), QStringLiteral("2026-09-28")}));
    EXPECT_EQ(PreferencesSectionModel::timeFormatTexts(),
              (QStringList{QStringLiteral("24-hour (13:30)"), QStringLiteral("12-hour (1:30 PM)")}));
    // All three samples show the same ninety minutes, the last one as decimal hours.
    EXPECT_EQ(PreferencesSectionModel::durationFormatTexts(),
              (QStringList{QStringLiteral("1:30:00"), QStringLiteral("1:30"), QStringLiteral("1.50 h")}));
    EXPECT_EQ(PreferencesSectionModel::weekStartTexts().first(), QStringLiteral("Sunday"));
    EXPECT_EQ(PreferencesSectionModel::weekStartTexts().size(), 7);
}

TEST(AccountSettingsTexts, TheBetaDescriptionAndTheVersionLine)
{
    EXPECT_EQ(Quorvel::AboutTexts::agentActivityDescription(),
              QStringLiteral("Your focus and agent runs from Claude Code, Codex and GitHub Copilot CLI, beside your entries."));
    // appVersionString returns the number and the build without a prefix, so the test adds
    // "Version " itself.
    EXPECT_EQ(QStringLiteral("Version ") + Quorvel::appVersionString(QVariant(QStringLiteral("1.2")), QVariant(QStringLiteral("34"))),
              QStringLiteral("Version 1.2 (34)"));
    // versionLine already contains the prefix. What follows depends on the running app, so only
    // the beginning is compared.
    EXPECT_TRUE(Quorvel::AboutTexts::versionLine().startsWith(QStringLiteral("Version ")));
}

} // namespace
