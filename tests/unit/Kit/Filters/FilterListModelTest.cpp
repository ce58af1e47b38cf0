#include "Kit/CommandTextFieldModel.h"
#include "Kit/Filters/FilterListModel.h"
#include "Kit/Filters/FilterMenuModel.h"

#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Quorvel::FilterListModel;
using Quorvel::FilterMenuModel;
using QuorvelKit::FilterOption;
using QuorvelKit::FilterSection;
using Command = Quorvel::CommandTextFieldModel::Command;

namespace {

FilterListModel::Sections projectSections()
{
    return {
        {QStringLiteral("Acme"),
         {{QStringLiteral("website"), QStringLiteral("Website relaunch"), QStringLiteral("Acme Corp"),
           QStringLiteral("#4A90D9"), {}},
          {QStringLiteral("mobile"), QStringLiteral("Mobile app"), std::nullopt, std::nullopt, {QStringLiteral("iOS")}}}},
        {QStringLiteral("Internal"),
         {{QStringLiteral("hiring"), QStringLiteral("Hiring"), std::nullopt, std::nullopt, {}},
          {QStringLiteral("admin"), QStringLiteral("Administration"), std::nullopt, std::nullopt,
           {QStringLiteral("paperwork")}}}},
        {std::nullopt, {{QStringLiteral("needle-id"), QStringLiteral("Zeta"), std::nullopt, std::nullopt, {}}}},
        {QStringLiteral("Empty"), {}},
    };
}

QStringList headingsOf(const FilterListModel::Sections& sections)
{
    QStringList headings;
    for (const FilterSection& s : sections) headings << s.id();
    return headings;
}

int commandOf(Command c) { return int(c); }

struct List {
    List()
    {
        model.setLabel(QStringLiteral("Projects"));
        model.setSectionValues(projectSections());
    }
    FilterListModel model;
    QAbstractItemModelTester tester{model.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy changes{&model, &FilterListModel::change};

    QString highlighted() const { return model.highlighted().toString(); }
    QStringList lastChange() { return changes.isEmpty() ? QStringList{QStringLiteral("<none>")} : changes.takeLast().at(0).toStringList(); }
};

} // namespace

// The query is trimmed of spaces and tabs; an option matches on its label,
// detail or a keyword, ignoring case, never on its id; a section without a
// match, or without options, is not shown.
TEST(FilterListModel, ShowsTheOptionsThatMatchInTheirSections)
{
    const struct {
        const char* search;
        QStringList sections;
        QStringList ids;
    } cases[] = {
        {"", {"Acme", "Internal", "needle-id"}, {"website", "mobile", "hiring", "admin", "needle-id"}},
        {"   ", {"Acme", "Internal", "needle-id"}, {"website", "mobile", "hiring", "admin", "needle-id"}},
        {"\tweb ", {"Acme"}, {"website"}},
        {"ios", {"Acme"}, {"mobile"}},          // a keyword keeps its heading
        {"CORP", {"Acme"}, {"website"}},        // the detail
        {"HIRING", {"Internal"}, {"hiring"}},
        {"i", {"Acme", "Internal"}, {"website", "mobile", "hiring", "admin"}},
        {"needle", {}, {}},                     // the id is not searched
        {"zzz", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        const auto visible = FilterListModel::visibleSections(projectSections(), QString::fromUtf8(c.search), QLocale::c());
        EXPECT_EQ(headingsOf(visible), c.sections);
        EXPECT_EQ(FilterListModel::idsOf(visible), c.ids);
    }
}

// The rows views show: headings and options with their marks, and
// "Nothing matches." when no section is left.
TEST(FilterListModel, BuildsRowsForTheView)
{
    List list;
    list.model.setSelected({QStringLiteral("mobile")});
    const auto& rows = static_cast<Quorvel::FilterListRows*>(list.model.rows())->rows();
    ASSERT_EQ(rows.size(), 7u); // two headings, five options
    EXPECT_TRUE(rows[0].isHeading);
    EXPECT_EQ(rows[0].text, QStringLiteral("Acme"));
    EXPECT_EQ(rows[1].optionId, QStringLiteral("website"));
    EXPECT_EQ(rows[1].color, QStringLiteral("#4A90D9"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("Acme Corp"));
    EXPECT_FALSE(rows[1].chosen);
    EXPECT_TRUE(rows[2].chosen);
    EXPECT_EQ(rows[6].optionId, QStringLiteral("needle-id")); // no heading row for it
    EXPECT_TRUE(list.model.canClear());

    list.model.setSearch(QStringLiteral("zzz"));
    EXPECT_TRUE(list.model.nothingMatches());
    EXPECT_EQ(list.model.rows()->rowCount(), 0);
    list.model.setSearch(QString());
    EXPECT_FALSE(list.model.nothingMatches());
}

// Up and Down move over the shown ids from none to the first or last and
// stop at the ends; a highlight the search hides counts as none, and the
// search does not clear it.
TEST(FilterListModel, MovesTheHighlightWithUpAndDown)
{
    const struct {
        const char* name;
        const char* search;
        std::optional<const char*> start;
        Command command;
        const char* expected;
    } cases[] = {
        {"down from none", "", std::nullopt, Command::down, "website"},
        {"up from none", "", std::nullopt, Command::up, "needle-id"},
        {"down", "", "mobile", Command::down, "hiring"},
        {"up", "", "mobile", Command::up, "website"},
        {"down on the last", "", "needle-id", Command::down, "needle-id"},
        {"up on the first", "", "website", Command::up, "website"},
        {"down from hidden", "hir", "website", Command::down, "hiring"},
        {"up from hidden", "hir", "website", Command::up, "hiring"},
        {"nothing shown", "zzz", "website", Command::down, "website"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List list;
        if (c.start) list.model.highlightOption(QString::fromUtf8(*c.start));
        list.model.setSearch(QString::fromUtf8(c.search));
        EXPECT_TRUE(list.model.handleCommand(commandOf(c.command)));
        EXPECT_EQ(list.highlighted(), QString::fromUtf8(c.expected));
        EXPECT_EQ(list.changes.count(), 0);
    }
}

// Return toggles the highlighted option, shown or not; Escape changes
// nothing; every command counts as handled.
TEST(FilterListModel, ReturnTogglesTheHighlightedOption)
{
    List list;
    EXPECT_TRUE(list.model.handleCommand(commandOf(Command::submit)));
    EXPECT_EQ(list.changes.count(), 0); // nothing highlighted

    list.model.highlightOption(QStringLiteral("admin"));
    list.model.setSearch(QStringLiteral("web")); // hides it
    EXPECT_EQ(list.model.highlightedRow(), -1);
    EXPECT_TRUE(list.model.handleCommand(commandOf(Command::submit)));
    EXPECT_EQ(list.lastChange(), QStringList{QStringLiteral("admin")});

    EXPECT_TRUE(list.model.handleCommand(commandOf(Command::cancel)));
    EXPECT_EQ(list.changes.count(), 0);
    EXPECT_EQ(list.highlighted(), QStringLiteral("admin"));
    EXPECT_EQ(list.model.search(), QStringLiteral("web"));

    list.model.setSearch(QString());
    EXPECT_EQ(list.model.highlightedRow(), 5); // after two headings and three options
}

// The list never holds the choice: each toggle or "Clear" sends the whole
// new list; an id no option has stays where it is.
TEST(FilterListModel, SendsTheWholeNewChoice)
{
    List list;
    list.model.setSelected({QStringLiteral("gone"), QStringLiteral("hiring"), QStringLiteral("website"),
                            QStringLiteral("hiring")});
    list.model.toggle(QStringLiteral("hiring"));
    EXPECT_EQ(list.lastChange(), (QStringList{QStringLiteral("gone"), QStringLiteral("website")}));
    list.model.toggle(QStringLiteral("admin"));
    EXPECT_EQ(list.lastChange(), (QStringList{QStringLiteral("gone"), QStringLiteral("hiring"),
                                              QStringLiteral("website"), QStringLiteral("hiring"), QStringLiteral("admin")}));
    EXPECT_EQ(list.model.selected().size(), 4); // unchanged until the host gives it back
    list.model.clear();
    EXPECT_EQ(list.lastChange(), QStringList());
    EXPECT_EQ(list.changes.count(), 0);
}

// The host's sections arrive from QML as lists and maps.
TEST(FilterListModel, ReadsSectionsFromViews)
{
    const QVariantList fromView{
        QVariantMap{{QStringLiteral("heading"), QStringLiteral("Acme")},
                    {QStringLiteral("options"),
                     QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("w")},
                                              {QStringLiteral("label"), QStringLiteral("Web")},
                                              {QStringLiteral("color"), QStringLiteral("#112233")},
                                              {QStringLiteral("keywords"), QStringList{QStringLiteral("site")}}}}}},
        QVariantMap{{QStringLiteral("options"), QVariantList{}}},
    };
    const FilterListModel::Sections sections = FilterListModel::sectionsFrom(fromView);
    const FilterListModel::Sections expected{
        {QStringLiteral("Acme"),
         {{QStringLiteral("w"), QStringLiteral("Web"), std::nullopt, QStringLiteral("#112233"), {QStringLiteral("site")}}}},
        {std::nullopt, {}}};
    EXPECT_EQ(sections, expected);
    EXPECT_EQ(FilterListModel::sectionsFrom(FilterListModel::variantFrom(expected)), expected);
}

// The button counts every chosen id, also one no option has, and reads as
// the label with the count.
TEST(FilterMenuModel, CountsTheChoiceAndNamesIt)
{
    FilterMenuModel menu;
    menu.setLabel(QStringLiteral("Projects"));
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Projects"));
    EXPECT_FALSE(menu.active());
    EXPECT_EQ(menu.count(), 0);

    menu.setSelected({QStringLiteral("website"), QStringLiteral("gone"), QStringLiteral("hiring")});
    EXPECT_EQ(menu.count(), 3);
    EXPECT_TRUE(menu.active());
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Projects, 3 chosen"));
}
