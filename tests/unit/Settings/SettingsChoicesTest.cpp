// The settings' picker choices and their texts.
#include "Settings/SettingsChoices.h"

#include <gtest/gtest.h>

namespace SettingsChoicesTests {

namespace {

using namespace Quorvel::SettingsChoices;

TEST(SettingsChoices, TheMinutePickerRunsFromMidnightToMidnightInHalfHours)
{
    const std::vector<Choice> choices = minuteChoices();
    // A day of 1440 minutes has 48 half-hour steps, and both midnights are listed, which makes 49.
    // The index is therefore the minutes divided by 30: 540 is at 18 and 1020 at 34. The assertion
    // stops the test before the lines below index a shorter list.
    ASSERT_EQ(choices.size(), 49u);
    EXPECT_EQ(choices.front(), (Choice{0, "00:00"}));
    EXPECT_EQ(choices[1], (Choice{30, "00:30"}));
    EXPECT_EQ(choices[18], (Choice{540, "09:00"}));
    EXPECT_EQ(choices[47], (Choice{1410, "23:30"}));
    EXPECT_EQ(choices.back(), (Choice{1440, "00:00 (midnight)"}));
    // 545 lies between two steps. indexOf looks for an exact match and returns -1 instead of the
    // nearest row.
    EXPECT_EQ(indexOf(choices, 545), -1);
    EXPECT_EQ(indexOf(choices, 1020), 34);
}

TEST(SettingsChoices, TheEveryTextsReadAsTheRowSaysThem)
{
    // From 60 minutes on the text counts whole hours and drops the rest, so 150 reads as "2
    // hours". Exactly 60 has no number, to follow the word "every".
    const struct {
        qint64 minutes;
        const char* text;
    } cases[] = {{15, "15 minutes"}, {59, "59 minutes"}, {60, "hour"}, {61, "1 hours"}, {120, "2 hours"},
                 {150, "2 hours"}};
    for (const auto& c : cases) EXPECT_EQ(everyText(c.minutes), QString::fromUtf8(c.text)) << c.minutes;
    QStringList texts;
    for (const Choice& choice : everyChoices()) texts.append(choice.text);
    EXPECT_EQ(texts, (QStringList{"15 minutes", "30 minutes", "hour", "2 hours"}));
    EXPECT_EQ(indexOf(everyChoices(), 45), -1);
}

TEST(SettingsChoices, TimeAwayOffersFiveLengths)
{
    QStringList texts;
    for (const Choice& choice : idleChoices()) texts.append(choice.text);
    EXPECT_EQ(texts, (QStringList{"3 minutes", "5 minutes", "10 minutes", "15 minutes", "30 minutes"}));
}

TEST(SettingsChoices, TheDayButtonsRunFromMondayToSunday)
{
    QStringList names;
    // The values in dayOrder are indexes into the name lists, where 0 is Sunday. The week shown
    // starts on Monday, so index 0 comes last.
    for (const int day : dayOrder) names.append(dayNames()[size_t(day)]);
    EXPECT_EQ(names, (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_EQ(dayOrder.back(), 0);
    EXPECT_EQ(fullDayNames()[size_t(dayOrder.back())], QStringLiteral("Sunday"));
}

} // namespace

} // namespace SettingsChoicesTests
