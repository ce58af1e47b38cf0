// Reading stored report settings leniently, their effective values, filters
// and day range, and the filter every report request sends.
#include "Reporting/ReportFilter.h"
#include "Reporting/ReportSettings.h"

#include "support/ReportPrinters.h"
#include "support/TimePrinters.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelAPI::ReportGrouping;
using QuorvelAPI::ReportSort;
using QuorvelAPI::RoundingMode;

namespace {

// Well formed, so it passes as an id when settings are read. The first row of EachFieldFailsAlone
// spells out the same text in its JSON.
const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString id1 = QStringLiteral("0b83d9aa-1111-4222-8333-444455556666");
// Differs from id1 in letter case alone, to show that ids are compared as text.
const QString id1Upper = QStringLiteral("0B83D9AA-1111-4222-8333-444455556666");

// Makes a list that is present, even when it is empty: settingIds({}) is not the same as leaving
// the field out, as the hasFilters checks show.
std::vector<QString> settingIds(std::initializer_list<QString> list) { return list; }

// `count` characters, each a family emoji of seven code points every eighth.
QString longSearch(int count)
{
    QString text;
    // One emoji counts as one character here but takes eight UTF-16 units. longSearch(200) holds
    // 25 of them and 175 letters, 375 units in all, so a limit counted in units would cut it
    // short. A shorter result is also the beginning of a longer one, which lets the limit be
    // tested by comparing the two.
    for (int i = 0; i < count; ++i)
        text += i % 8 == 0 ? QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") : QStringLiteral("a");
    return text;
}

} // namespace

// Nothing is rescued from a text that does not parse as a whole: with "x" after the closing brace,
// even the valid weekly tab is lost.
TEST(ReportSettingsRead, TextsThatAreNoObjectGiveTheEmptySettings)
{
    for (const char* text : {"", "{}", "[]", "\"x\"", "{\"tab\":", "null", "12", "{\"tab\":\"weekly\"} x"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReportSettings::fromJson(QString::fromUtf8(text)), ReportSettings{});
    }
}

// A bad value costs its own field and leaves the others standing. In lists, malformed and repeated
// ids drop out one by one, but an entry that is not a string discards the whole list, and a list
// left with no ids reads as absent.
TEST(ReportSettingsRead, EachFieldFailsAlone)
{
    const std::string id = id1.toStdString();
    const std::string idUpper = id1Upper.toStdString();
    const struct {
        const char* name;
        // A std::string, because rows splice the ids in between raw literals. The value 4294967311
        // is 2^32 + 15: cut to 32 bits it would turn into 15, a valid rounding, so the range must
        // be checked before narrowing.
        std::string json;
        // Fields not named stay absent, so the comparison also proves that nothing else was read.
        // Designated initialisers must follow the order in which the struct declares its members.
        ReportSettings settings;
    } cases[] = {
        {"the case of a tab matters, malformed ids go, repeats go, false and a page read as absent",
         R"({"tab":"Weekly","asc":false,"page":3,"roundTo":7,"projects":["bad","00000000-0000-0000-0000-000000000000","00000000-0000-0000-0000-000000000000"],"subGroupBy":"x"})",
         {.projects = settingIds({nil})}},
        {"every field",
         R"({"tab":"weekly","period":"custom","from":"2026-12-01","to":"2026-12-31","users":[")" + id
             + R"("],"billable":"no","q":" a ","groupBy":"tag","subGroupBy":"none","sort":"user","asc":true,)"
             + R"("rounding":"up","roundTo":6})",
         {.tab = ReportTab::weekly,
          .period = ReportPeriod::custom,
          .from = QStringLiteral("2026-12-01"),
          .to = QStringLiteral("2026-12-31"),
          .users = settingIds({id1}),
          .billable = QStringLiteral("no"),
          .q = QStringLiteral(" a "),
          .groupBy = ReportGrouping::tag,
          .subGroupBy = QStringLiteral("none"),
          .sort = ReportSort::user,
          .asc = true,
          .rounding = RoundingMode::up,
          .roundTo = 6}},
        {"null and wrong kinds", R"({"tab":null,"period":1,"from":20261201,"users":"x","billable":true,"q":5,"asc":"true","roundTo":"15"})",
         {}},
        {"a list with a number in it", R"({"tags":[")" + id + R"(",1]})", {}},
        {"a list of malformed ids, and an empty one", R"({"tags":["x"," )" + id + R"("],"clients":[]})", {}},
        {"ids keep their case and count twice", R"({"users":[")" + id + R"(",")" + idUpper + R"(",")" + id + R"("]})",
         {.users = settingIds({id1, id1Upper})}},
        {"days must be written whole", R"({"from":"2026-1-01","to":" 2026-12-31"})", {}},
        {"a day beyond its month is a day", R"({"from":"2026-02-30","to":"2026-13-01"})",
         {.from = QStringLiteral("2026-02-30"), .to = QStringLiteral("2026-13-01")}},
        {"billable is yes or no", R"({"billable":"Yes"})", {}},
        {"subGroupBy none or a grouping", R"({"subGroupBy":"tag","groupBy":"description"})",
         {.groupBy = ReportGrouping::description, .subGroupBy = QStringLiteral("tag")}},
        {"roundTo 15", R"({"roundTo":15})", {.roundTo = 15}},
        {"roundTo 15.0", R"({"roundTo":15.0})", {.roundTo = 15}},
        {"roundTo 15.5", R"({"roundTo":15.5})", {}},
        {"roundTo 0", R"({"roundTo":0})", {}},
        {"roundTo beyond 32 bits", R"({"roundTo":4294967311})", {}},
        {"keys not known", R"({"colour":"red","rounding":"down"})", {.rounding = RoundingMode::down}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportSettings::fromJson(QString::fromStdString(c.json)), c.settings);
    }
}

TEST(ReportSettingsRead, SearchText)
{
    // Goes through jsonText so that the writer does the escaping of tabs, line breaks and emoji,
    // and the test need not build JSON by hand.
    const auto read = [](const QString& q) {
        ReportSettings written;
        written.q = q;
        return ReportSettings::fromJson(written.jsonText()).q;
    };
    // Reading cuts at 200 characters as a reader sees them, never inside an emoji; the next check
    // shows that a text of exactly 200 stays whole.
    EXPECT_EQ(read(longSearch(250)), longSearch(200));
    EXPECT_EQ(read(longSearch(200)), longSearch(200));
    // A search of nothing but blanks reads as no search at all.
    EXPECT_EQ(read(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(read(QStringLiteral(" \t\u00A0\u3000")), std::nullopt); // tabs and space separators
    // Blanks matter only for deciding whether the text is empty; around a word they are kept.
    EXPECT_EQ(read(QStringLiteral(" word ")), QStringLiteral(" word "));
    // Line breaks are not trimmed.
    EXPECT_EQ(read(QStringLiteral("\n")), QStringLiteral("\n"));
}

TEST(ReportSettingsRead, ReadingTheWrittenTextGivesTheSameSettings)
{
    // Sets every field that survives reading. The page is left out because it does not, and asc is
    // true because false would come back as absent.
    const ReportSettings settings{.tab = ReportTab::detailed,
                                  .period = ReportPeriod::lastMonth,
                                  .from = QStringLiteral("2026-12-01"),
                                  .to = QStringLiteral("2026-12-31"),
                                  .users = settingIds({id1}),
                                  .groups = settingIds({id1Upper}),
                                  .projects = settingIds({nil, id1}),
                                  .clients = settingIds({nil}),
                                  .tags = settingIds({id1, nil}),
                                  .billable = QStringLiteral("yes"),
                                  .q = QStringLiteral("  \U0001F469\u200D\U0001F4BB review "),
                                  .groupBy = ReportGrouping::user,
                                  .subGroupBy = QStringLiteral("task"),
                                  .sort = ReportSort::duration,
                                  .asc = true,
                                  .rounding = RoundingMode::nearest,
                                  .roundTo = 60};
    const ReportSettings read = ReportSettings::fromJson(settings.jsonText());
    EXPECT_EQ(read, settings);
    // A second pass guards against settings that change a little each time they are stored and
    // loaded.
    EXPECT_EQ(ReportSettings::fromJson(read.jsonText()), read);

    // The page is written but always reads back as the first.
    ReportSettings paged = settings;
    paged.page = 3;
    // Looks at the raw text, since reading drops the page and could not show that it was written.
    // The match relies on JSON without a space after the colon.
    EXPECT_TRUE(paged.jsonText().contains(QStringLiteral("\"page\":3")));
    EXPECT_EQ(ReportSettings::fromJson(paged.jsonText()), settings);
}

TEST(ReportSettings, EffectiveValuesAndFilters)
{
    // No field is set, so the effective values below are the defaults; the fields themselves stay
    // absent.
    const ReportSettings empty;
    EXPECT_EQ(empty.effectiveTab(), ReportTab::summary);
    EXPECT_EQ(empty.effectivePeriod(), ReportPeriod::thisWeek);
    EXPECT_EQ(empty.effectiveGroupBy(), ReportGrouping::project);
    EXPECT_EQ(empty.effectiveSubGroupBy(), ReportGrouping::description);
    EXPECT_FALSE(empty.hasFilters());

    EXPECT_TRUE((ReportSettings{.billable = QStringLiteral("no")}).hasFilters());
    // A list that is present counts as a filter even with no ids in it, so the test is for
    // presence and not for content.
    EXPECT_TRUE((ReportSettings{.tags = settingIds({})}).hasFilters());

    // Sets each of the filter fields, along with the page and view choices that are not filters,
    // so that withoutFilters has something to remove and something to keep.
    const ReportSettings full{.tab = ReportTab::weekly, .period = ReportPeriod::custom, .users = settingIds({id1}),
                              .groups = settingIds({id1}), .projects = settingIds({id1}), .clients = settingIds({id1}),
                              .tags = settingIds({id1}), .billable = QStringLiteral("yes"), .q = QStringLiteral("x"),
                              .groupBy = ReportGrouping::tag, .sort = ReportSort::project, .page = 4,
                              .rounding = RoundingMode::up, .roundTo = 5};
    // The five id lists, billable and the search go, and so does page 4, which was a position
    // within the filtered results. Tab, period, grouping, sorting and rounding stay.
    EXPECT_EQ(full.withoutFilters(),
              (ReportSettings{.tab = ReportTab::weekly, .period = ReportPeriod::custom, .groupBy = ReportGrouping::tag,
                              .sort = ReportSort::project, .rounding = RoundingMode::up, .roundTo = 5}));

    EXPECT_EQ(ReportGroupings::title(ReportGrouping::user), QStringLiteral("Member"));
    EXPECT_EQ(ReportSorts::title(ReportSort::user), QStringLiteral("Member"));
    EXPECT_EQ(RoundingModes::title(RoundingMode::nearest), QStringLiteral("Round to nearest"));
}

// On the weekly tab a longer period shrinks to one week. This year gives the week of today, last
// month the week holding 30 November, and the custom range from 7 to 20 October the week of its
// first day, from Monday the 5th.
TEST(ReportSettings, Range)
{
    const DayKey today{2026, 12, 16};
    const struct {
        const char* name;
        // Days beyond their month are stored as written and carried over only when the range is
        // made: 30 February 2026 becomes 2 March, and the 5th of month 13 becomes 5 January 2027.
        ReportSettings settings;
        DayRange range;
    } cases[] = {
        {"the default week", {}, {{2026, 12, 14}, {2026, 12, 20}}},
        {"custom", {.period = ReportPeriod::custom, .from = QStringLiteral("2026-12-01"), .to = QStringLiteral("2026-12-31")},
         {{2026, 12, 1}, {2026, 12, 31}}},
        {"custom days count only for custom",
         {.period = ReportPeriod::thisMonth, .from = QStringLiteral("2026-01-01"), .to = QStringLiteral("2026-01-31")},
         {{2026, 12, 1}, {2026, 12, 31}}},
        {"custom days without a period", {.from = QStringLiteral("2026-01-01"), .to = QStringLiteral("2026-01-31")},
         {{2026, 12, 14}, {2026, 12, 20}}},
        {"reversed custom days", {.period = ReportPeriod::custom, .from = QStringLiteral("2026-12-20"), .to = QStringLiteral("2026-12-14")},
         {{2026, 12, 14}, {2026, 12, 20}}},
        {"a stored day beyond its month",
         {.period = ReportPeriod::custom, .from = QStringLiteral("2026-02-30"), .to = QStringLiteral("2026-13-05")},
         {{2026, 3, 2}, {2027, 1, 5}}},
        {"weekly, last month", {.tab = ReportTab::weekly, .period = ReportPeriod::lastMonth}, {{2026, 11, 30}, {2026, 12, 6}}},
        {"weekly, this year", {.tab = ReportTab::weekly, .period = ReportPeriod::thisYear}, {{2026, 12, 14}, {2026, 12, 20}}},
        {"weekly, custom",
         {.tab = ReportTab::weekly, .period = ReportPeriod::custom, .from = QStringLiteral("2026-10-07"), .to = QStringLiteral("2026-10-20")},
         {{2026, 10, 5}, {2026, 10, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1 makes weeks start on Monday, which the expected weeks in the table depend on.
        EXPECT_EQ(c.settings.range(today, 1), c.range);
    }
}

TEST(ReportFilter, DefaultsSearchBillableAndHash)
{
    const DayRange week{{2026, 12, 14}, {2026, 12, 20}};
    const ReportFilter empty = ReportFilter::make(week, {});
    EXPECT_EQ(empty.from, QStringLiteral("2026-12-14"));
    EXPECT_EQ(empty.to, QStringLiteral("2026-12-20"));
    // Goes over pointers because an initializer list cannot hold references, and plain values
    // would copy the lists.
    for (const auto* list : {&empty.userIds, &empty.groupIds, &empty.projectIds, &empty.clientIds, &empty.tagIds})
        EXPECT_TRUE(list->empty());
    EXPECT_EQ(empty.billable, std::nullopt);
    EXPECT_EQ(empty.description, std::nullopt);
    EXPECT_EQ(empty.rounding, RoundingMode::none);
    // The minutes are filled in even though the rounding is none, so a filter always carries a
    // number here.
    EXPECT_EQ(empty.roundingMinutes, 15);

    EXPECT_EQ(ReportFilter::make(week, {.q = QStringLiteral("  word ")}).description, QStringLiteral("  word "));
    // The filter's billable has three states. An absent value does not compare equal to false, so
    // this check tells "no" apart from no choice.
    EXPECT_EQ(ReportFilter::make(week, {.billable = QStringLiteral("no")}).billable, false);
    EXPECT_EQ(ReportFilter::make(week, {.billable = QStringLiteral("yes")}).billable, true);
    EXPECT_EQ(ReportFilter::noneId, ReportSettings::noneId);

    const ReportSettings settings{.projects = settingIds({id1, nil}), .q = QStringLiteral("a"),
                                  .rounding = RoundingMode::up, .roundTo = 6};
    // Two filters are made separately from the same settings, so equality and hash have to come
    // from the contents and not from the object.
    EXPECT_EQ(ReportFilter::make(week, settings), ReportFilter::make(week, settings));
    EXPECT_EQ(qHash(ReportFilter::make(week, settings)), qHash(ReportFilter::make(week, settings)));
    // Qt's hash containers pass a seed to qHash, so equal filters must also agree when one is
    // given.
    EXPECT_EQ(qHash(ReportFilter::make(week, settings), 7), qHash(ReportFilter::make(week, settings), 7));

    // Filters that differ in one field each: all distinct, in a set too.
    const ReportFilter noBillable = ReportFilter::make(week, {.billable = QStringLiteral("no")});
    // A set drops equal elements, so the size below shows that no two of the nine match. The close
    // pairs matter most: the same id under users and under groups, an empty search against none,
    // and 30 minutes against the default 15 while the rounding is none.
    const QSet<ReportFilter> filters{empty,
                                     noBillable,
                                     ReportFilter::make(week, {.billable = QStringLiteral("yes")}),
                                     ReportFilter::make(week, {.q = QStringLiteral("")}),
                                     ReportFilter::make(week, {.users = settingIds({id1})}),
                                     ReportFilter::make(week, {.groups = settingIds({id1})}),
                                     ReportFilter::make(week, {.rounding = RoundingMode::down}),
                                     ReportFilter::make(week, {.roundTo = 30}),
                                     ReportFilter::make({{2026, 12, 14}, {2026, 12, 21}}, {})};
    EXPECT_EQ(filters.size(), 9);
    // Compares directly as well, because a set may separate two elements by hash without ever
    // asking whether they are equal.
    EXPECT_NE(empty, noBillable);
}
