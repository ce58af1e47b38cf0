// The texts and marks of an entry's row.
#include "Kit/EntryRowPresenter.h"

#include "Records/TimeEntryResponse.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "support/TimeEntries.h"

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelKit::Durations::Format;
using QuorvelKit::UserTime;
using QuorvelTest::at;
using Quorvel::EntryRowPresenter::present;

namespace {

// The zone is pinned to Berlin, so the expected texts don't depend on the zone of the machine that
// runs the tests: at(2030, 1, 9, 9, 30) has to read 09:30 here. Only the format and the 12-hour
// switch vary between the tests.
UserTime berlinTime(Format format, bool hour12 = false)
{
    return UserTime(*UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin")), 1, hour12, format);
}

// Holds a catalog with one project (p1, with task k1 and client c1) and one tag (t1). Entries
// carry ids only, so each name in a row has to be looked up here. An id outside this set, such as
// p9 or t9, stands for something the catalog doesn't know. GoogleTest builds a new fixture for
// each test, so no test sees another's changes.
class EntryRowPresenterTest : public ::testing::Test {
protected:
    EntryRowPresenterTest()
    {
        QuorvelAPI::ProjectResponse apollo;
        apollo.id = QStringLiteral("p1");
        apollo.name = QStringLiteral("Apollo");
        apollo.color = QStringLiteral("#4A90D9");
        // The project names its client by id only. The row can show Acme only because setClients
        // below supplies a client with the same id.
        apollo.clientId = QStringLiteral("c1");
        QuorvelAPI::TaskResponse design;
        design.id = QStringLiteral("k1");
        design.name = QStringLiteral("Design");
        apollo.tasks = {design};
        // The braces copy apollo, so its task and client id must be set before this line; a later
        // change to apollo would not reach the catalog.
        catalog.setProjects({apollo});
        catalog.setClients({QuorvelAPI::ClientResponse{.id = QStringLiteral("c1"), .name = QStringLiteral("Acme")}});
        catalog.setTags({QuorvelAPI::TagResponse{.id = QStringLiteral("t1"), .name = QStringLiteral("Focus")}});
    }

    // By default the entry has ended and lasts 45 minutes, from 9:30 to 10:15. Passing
    // std::nullopt as the stop makes it a running entry.
    TimeEntryResponse entry(std::optional<Instant> stop = at(2030, 1, 9, 10, 15)) const
    {
        TimeEntryResponse e = QuorvelTest::timeEntry(QStringLiteral("e1"), at(2030, 1, 9, 9, 30), stop);
        e.description = QStringLiteral("Review");
        return e;
    }

    QuorvelKit::Catalog catalog;
    // Lies 1:05:09 after the 9:30 start, which is the duration the running cases expect. The
    // seconds show whether a format drops them.
    Instant now = at(2030, 1, 9, 10, 35, 9);
};

TEST_F(EntryRowPresenterTest, AnEmptyDescriptionReadsNoDescriptionAlsoToScreenReaders)
{
    TimeEntryResponse e = entry();
    e.description.clear();
    const auto row = present(e, catalog, berlinTime(Format::hm), now, false, false, false);
    EXPECT_EQ(row.description, QStringLiteral("No description"));
    EXPECT_FALSE(row.hasDescription);
    // The button's label quotes the replacement text, not the empty description, so it never reads
    // as a pair of empty quotes.
    EXPECT_EQ(row.continueLabel, QStringLiteral("Continue \u201CNo description\u201D"));
    EXPECT_EQ(present(entry(), catalog, berlinTime(Format::hm), now, false, false, false).continueLabel,
              QStringLiteral("Continue \u201CReview\u201D"));
}

TEST_F(EntryRowPresenterTest, TheLabelLineShowsAProjectASplitOrKnownTags)
{
    struct Case {
        const char* name;
        std::optional<QString> projectId;
        std::vector<QString> tagIds;
        bool split;
        bool line;
        QString project;
        QStringList tags;
    };
    // Unknown ids count as absent: t9 alone gives no label line, while p9 with t1 gives a line
    // that holds only the tag. The split has no project of its own, so projectName stays empty
    // although one of its shares names p1.
    const Case cases[] = {
        {"nothing", std::nullopt, {}, false, false, {}, {}},
        {"only an unknown tag", std::nullopt, {QStringLiteral("t9")}, false, false, {}, {}},
        {"unknown project, known tag", QStringLiteral("p9"), {QStringLiteral("t1")}, false, true, {}, {"Focus"}},
        {"project", QStringLiteral("p1"), {}, false, true, QStringLiteral("Apollo"), {}},
        {"split", std::nullopt, {QStringLiteral("t1")}, true, true, {}, {"Focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse e = entry();
        e.projectId = c.projectId;
        // Set in every case, also without a known project; the task's name is checked only where a
        // project's name is expected.
        e.taskId = QStringLiteral("k1");
        e.tagIds = c.tagIds;
        // The shares are what make an entry a split. The second has no project, so a part without
        // one must still be listed with its percentage.
        if (c.split)
            e.shares = {TimeShareResponse{.projectId = QStringLiteral("p1"), .percent = 60},
                        TimeShareResponse{.projectId = std::nullopt, .percent = 40}};
        const auto row = present(e, catalog, berlinTime(Format::hm), now, false, false, false);
        EXPECT_EQ(row.showsLabelLine, c.line);
        EXPECT_EQ(row.projectName, c.project);
        EXPECT_EQ(row.tags, c.tags);
        EXPECT_EQ(row.isSplit, c.split);
        if (!c.project.isEmpty()) {
            EXPECT_EQ(row.taskName, QStringLiteral("Design"));
            EXPECT_EQ(row.clientName, QStringLiteral("Acme"));
        }
        if (c.split) {
            // An ASSERT, since the next lines index the list and must not run on a shorter one.
            ASSERT_EQ(row.splitParts.size(), 2);
            EXPECT_EQ(row.splitParts[0].toMap().value("name"), QStringLiteral("Apollo"));
            EXPECT_EQ(row.splitParts[1].toMap().value("percent"), 40);
        }
    }
}

TEST_F(EntryRowPresenterTest, ASplitIsBillableWhenAnyPartIs)
{
    struct Case {
        const char* name;
        bool own;
        std::vector<bool> parts;
        bool billable;
    };
    // Without parts the entry's own flag decides. With parts only theirs count: false with {true,
    // false} gives true, and true with {false, false} gives false.
    const Case cases[] = {
        {"plain billable", true, {}, true},
        {"plain not billable", false, {}, false},
        {"one part of two", false, {true, false}, true},
        {"no part, whatever the entry says", true, {false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse e = entry();
        e.isBillable = c.own;
        for (bool part : c.parts) e.shares.push_back(TimeShareResponse{.isBillable = part, .percent = 50});
        EXPECT_EQ(present(e, catalog, berlinTime(Format::hm), now, false, false, false).billable, c.billable);
    }
}

TEST_F(EntryRowPresenterTest, TimesAndDurationsFollowTheUsersSettings)
{
    struct Case {
        const char* name;
        Format format;
        bool hour12;
        bool running;
        QString times;
        QString duration;
    };
    // The ended entry's 45 minutes read 0:45, 0.75 h or 0:45:00, depending on the format. A
    // running entry reads 1:05:09 in both formats tried, because it always needs its seconds to be
    // seen ticking.
    const Case cases[] = {
        {"24-hour, hours and minutes", Format::hm, false, false, "09:30 \u2013 10:15", "0:45"},
        {"12-hour, decimal", Format::decimal, true, false, "9:30 am \u2013 10:15 am", "0.75 h"},
        {"hms", Format::hms, false, false, "09:30 \u2013 10:15", "0:45:00"},
        {"running, hm", Format::hm, false, true, "09:30 \u2013 now", "1:05:09"},
        {"running, decimal", Format::decimal, false, true, "09:30 \u2013 now", "1:05:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = present(c.running ? entry(std::nullopt) : entry(), catalog, berlinTime(c.format, c.hour12), now,
                                 false, false, false);
        EXPECT_EQ(row.timesText, c.times);
        EXPECT_EQ(row.durationText, c.duration);
        EXPECT_EQ(row.running, c.running);
        // The section is the entry's day as an ISO date. It is the same for ended and running
        // entries and doesn't change with the time format.
        EXPECT_EQ(row.section, QStringLiteral("2030-01-09"));
    }
}

} // namespace
