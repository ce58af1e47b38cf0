// The main window's sections: order, raw texts, titles, symbols and groups.
#include "Services/AppModel/AppSection.h"

#include "support/QtPrinters.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

namespace AppSectionTests {

using namespace Quorvel;

namespace {

// The place is counted from 1, not from the list's index: clients sits at index 4 and has place 5.
TEST(AppSection, CasesInOrderWithTheirTexts)
{
    struct Row {
        AppSection::Case value;
        const char* raw;
        const char* title;
        const char* symbol;
        const char* group;
    };
    // The rows stand in the order allCases() must give, since the loop pairs them by index; a
    // section moved or added has to be moved or added here too.
    const Row table[] = {
        {AppSection::timer, "timer", "Timer", "timer", "Track"},
        {AppSection::calendar, "calendar", "Calendar", "calendar", "Track"},
        {AppSection::reports, "reports", "Reports", "chart.bar.xaxis", "Analyze"},
        {AppSection::projects, "projects", "Projects", "folder", "Manage"},
        {AppSection::clients, "clients", "Clients", "building.2", "Manage"},
        {AppSection::tags, "tags", "Tags", "tag", "Manage"},
    };
    // This has to end the test on a mismatch: with a shorter allCases() the loop below would index
    // past its end.
    ASSERT_EQ(AppSection::allCases().size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        const Row& row = table[i];
        SCOPED_TRACE(row.raw);
        const AppSection section = AppSection::allCases()[qsizetype(i)];
        EXPECT_EQ(section, AppSection(row.value));
        EXPECT_EQ(section.place(), int(i) + 1);
        EXPECT_EQ(section.rawValue(), QString::fromUtf8(row.raw));
        EXPECT_EQ(section.title(), QString::fromUtf8(row.title));
        EXPECT_EQ(section.symbol(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(section.group(), QString::fromUtf8(row.group));
        // The raw text names the case, as the enumeration's key does for QML.
        EXPECT_EQ(AppSection::fromRawValue(section.rawValue()), section);
        // valueToKey() gives a C string, or null for a value without a key, so the check compares
        // characters and a null fails it instead of crashing.
        EXPECT_STREQ(QMetaEnum::fromType<AppSection::Case>().valueToKey(row.value), row.raw);
    }
    EXPECT_EQ(AppSection(), AppSection(AppSection::timer));
}

TEST(AppSection, OnlyTheExactCaseNameIsARawValue)
{
    // Nothing is trimmed or case-folded first: "timer " and "Timer" are both refused, and the
    // latter is that section's title, not its raw text.
    for (const char* text : {"Reports", "REPORTS", "timer ", " timer", "", "settings", "Timer"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AppSection::fromRawValue(QString::fromUtf8(text)));
    }
}

TEST(AppSection, GroupsInSidebarOrder)
{
    const QList<AppSection::Group> expected{
        {QStringLiteral("Track"), {AppSection::timer, AppSection::calendar}},
        {QStringLiteral("Analyze"), {AppSection::reports}},
        {QStringLiteral("Manage"), {AppSection::projects, AppSection::clients, AppSection::tags}},
    };
    EXPECT_EQ(AppSection::groups(), expected);
}

// Views read the section's texts through its properties.
TEST(AppSection, ViewsReadItsProperties)
{
    const AppSection section(AppSection::clients);
    const QMetaObject& meta = AppSection::staticMetaObject;
    // AppSection is a gadget rather than a QObject, so its properties are read with
    // readOnGadget(). A misspelt name gives index -1 and an invalid QVariant, which fails the
    // comparisons below.
    const auto read = [&](const char* name) {
        return meta.property(meta.indexOfProperty(name)).readOnGadget(&section);
    };
    EXPECT_EQ(read("rawValue"), QVariant(QStringLiteral("clients")));
    EXPECT_EQ(read("title"), QVariant(QStringLiteral("Clients")));
    EXPECT_EQ(read("symbol"), QVariant(QStringLiteral("building.2")));
    EXPECT_EQ(read("group"), QVariant(QStringLiteral("Manage")));
    EXPECT_EQ(read("place"), QVariant(5));
}

} // namespace

} // namespace AppSectionTests
