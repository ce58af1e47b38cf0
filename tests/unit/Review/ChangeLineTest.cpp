// The change line's wording and what its model shows.
#include "Review/ChangeLineModel.h"

#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace ChangeLineTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::ChangeLineModel;
using Quorvel::DriftOffer;
using Quorvel::ReviewItem;
using Quorvel::ReviewResult;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
namespace ChangeLine = Quorvel::ChangeLine;

namespace {

using LinePiece = ReviewResult::Piece;

// Adds a colour to the shared helper's project, since the model's dots and markers take theirs
// from the catalog.
QuorvelAPI::ProjectResponse colored(const QString& id, const QString& name, const QString& color)
{
    QuorvelAPI::ProjectResponse p = project(id, name);
    p.color = color;
    return p;
}

// These four ids are the whole catalog. The id "gone" is left out on purpose and serves below as a
// project that cannot be looked up.
QuorvelKit::Catalog coloredCatalog()
{
    return QuorvelKit::Catalog(QuorvelKit::Catalog::ProjectList{
        colored("acme", "Acme", "#4A90D9"), colored("beta", "Beta", "#3FA34D"), colored("gamma", "Gamma", "#E8833A"),
        colored("web", "Website", "#8E44AD")});
}

// The seconds are given freely and are not checked against a range, so a test has to pick numbers
// that add up.
LinePiece projectPiece(const QString& projectId, double seconds) { return LinePiece{Target::project(projectId), seconds}; }

ReviewItem untrackedItem()
{
    // A block of 2 h 15 min, 09:00 to 11:15. The results used with it split its 8100 seconds into
    // 5400 and 2700.
    UntrackedBlock b;
    b.day = marchDay(5);
    b.stretch.range = {march(5, 9), march(5, 11, 15)};
    b.stretch.projects = {"acme"};
    return ReviewItem::untracked(b);
}

// A strong suggestion by time, 09:00 to 11:00, cut at 10:00.
ReviewItem websiteSplit(double coverage = 1)
{
    // The tracked entry belongs to Website, while the suggestion gives its two hours to acme and
    // beta. Coverage is the one thing a caller can vary, and it decides whether the split counts
    // as strong or weak.
    SplitSuggestion s = twoParts(march(5, 9), march(5, 10), march(5, 11), "acme", "beta");
    s.coverage = coverage;
    return ReviewItem::split(SplitOffer{entry("e1", march(5, 9), march(5, 11), "web"), s});
}

} // namespace

TEST(ChangeLineTest, Sentences)
{
    const QuorvelKit::Catalog names = coloredCatalog();
    const auto time = utcTime();
    // A single result is worded with durations: 5400 seconds read 1h 30m and 2700 read 45m.
    EXPECT_EQ(ChangeLine::sentence(untrackedItem(), {{{march(5, 9), march(5, 11, 15)}, {projectPiece("acme", 5400), projectPiece("beta", 2700)}}},
                                   names, time),
              "Nothing tracked becomes a new entry, Acme 1h 30m, Beta 45m");
    // With several results each one gets its start and end time in place of durations, and two
    // projects in one result are joined by "and".
    EXPECT_EQ(ChangeLine::sentence(websiteSplit(),
                                   {{{march(5, 9), march(5, 10)}, {projectPiece("acme", 3600)}},
                                    {{march(5, 10), march(5, 11)}, {projectPiece("beta", 1800), projectPiece("gamma", 1800)}}},
                                   names, time),
              "Website 2h 00m becomes 2 entries: Acme 09:00 to 10:00, Beta and Gamma 10:00 to 11:00");
    // Without results the sentence does not fail: it stops after the comma, with nothing listed.
    EXPECT_EQ(ChangeLine::sentence(untrackedItem(), {}, names, time), "Nothing tracked becomes a new entry, ");

    // On a 12-hour clock the times are the formatter's.
    const auto twelve = utcTime(1, true);
    const ReviewResult morning{{march(5, 9), march(5, 10)}, {projectPiece("acme", 3600)}};
    // The expected text is put together with the same formatter, so the test does not depend on
    // how that writes the morning and afternoon marks.
    EXPECT_EQ(ChangeLine::resultSummary(morning, names, twelve),
              "Acme " + twelve.formatDate(march(5, 9), "h:mm a") + " to " + twelve.formatDate(march(5, 10), "h:mm a"));
}

TEST(ChangeLineTest, Names)
{
    const QuorvelKit::Catalog names = coloredCatalog();
    // A split entry names its parts; a part without a project, or one the catalog lacks, is "No project".
    QuorvelAPI::TimeShareResponse bare;
    // Just the percentage is set, so this share has no project at all.
    bare.percent = 50;
    EXPECT_EQ(ChangeLine::entryName(splitEntry("s", march(5, 9), march(5, 10), {share("acme", 50), bare}), names),
              "Acme \u00B7 No project");
    EXPECT_EQ(ChangeLine::entryName(splitEntry("s", march(5, 9), march(5, 10), {share("acme", 50), share("gone", 50)}), names),
              "Acme \u00B7 No project");
    EXPECT_EQ(ChangeLine::entryName(entry("e", march(5, 9), march(5, 10), "gone"), names), "No project");
    EXPECT_EQ(ChangeLine::entryName(entry("e", march(5, 9), march(5, 10)), names), "No project");
    EXPECT_EQ(ChangeLine::entryName(entry("e", march(5, 9), march(5, 10), "beta"), names), "Beta");
    // A piece: "a project" for one the catalog lacks, a repository by its name.
    EXPECT_EQ(ChangeLine::pieceName(projectPiece("gone", 60), names), "a project");
    EXPECT_EQ(ChangeLine::pieceName(LinePiece{std::nullopt, 60}, names), "No project");
    EXPECT_EQ(ChangeLine::pieceName(LinePiece{Target::repository(repo("scratch")), 60}, names), "scratch");
    EXPECT_EQ(ChangeLine::pieceName(projectPiece("gamma", 60), names), "Gamma");
    // The entry lasts an hour but the summary says 45m: it uses the seconds passed in, not the
    // length of the entry.
    EXPECT_EQ(ChangeLine::entrySummary(entry("e", march(5, 9), march(5, 10), "beta"), 2700, names), "Beta 45m");
}

TEST(ChangeLineTest, TheModelShowsBothModes)
{
    const QuorvelKit::Catalog names = coloredCatalog();
    ChangeLineModel model;
    // An easily recognised colour, so the check on the piece without a target cannot pass by
    // accident.
    model.setSecondaryColor(QColor(1, 2, 3));

    // One new entry of two projects.
    model.setInput(untrackedItem(), {{{march(5, 9), march(5, 11, 15)}, {projectPiece("acme", 5400), LinePiece{std::nullopt, 2700}}}},
                   &names, utcTime());
    // One result gives "single", and an untracked block has no entry to show on the left.
    EXPECT_EQ(model.mode(), "single");
    EXPECT_FALSE(model.hasEntry());
    EXPECT_EQ(model.leadIn(), "New Entry");
    EXPECT_EQ(model.mark(), "BrandText");
    ASSERT_EQ(model.resultList().size(), 1);
    const QVariantList pieces = model.resultList()[0].toMap()["pieces"].toList();
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].toMap()["name"].toString(), "Acme");
    // The model writes durations in clock form, 5400 seconds as 1:30, where the sentence would say
    // 1h 30m.
    EXPECT_EQ(pieces[0].toMap()["duration"].toString(), "1:30");
    EXPECT_EQ(pieces[0].toMap()["color"].value<QColor>(), QColor("#4A90D9"));
    EXPECT_EQ(pieces[1].toMap()["name"].toString(), "No project");
    EXPECT_EQ(pieces[1].toMap()["duration"].toString(), "0:45");
    EXPECT_EQ(pieces[1].toMap()["color"].value<QColor>(), QColor(1, 2, 3)) << "no target: the secondary colour";

    // Two entries from a tracked one.
    model.setInput(websiteSplit(), {{{march(5, 9), march(5, 10)}, {projectPiece("acme", 3600)}},
                                    {{march(5, 10), march(5, 11)}, {projectPiece("beta", 1800), projectPiece("gamma", 1800)}}},
                   &names, utcTime());
    // Two results give "multiple", and the lead-in takes its number from their count.
    EXPECT_EQ(model.mode(), "multiple");
    EXPECT_TRUE(model.hasEntry());
    EXPECT_EQ(model.leadIn(), "2 entries:");
    EXPECT_EQ(model.entryName(), "Website");
    EXPECT_EQ(model.entryDuration(), "2:00");
    EXPECT_EQ(model.marker(), "dot");
    // The dot has the colour of the entry's own project, Website, not that of the projects
    // suggested.
    EXPECT_EQ(model.markerColor(), QColor("#8E44AD"));
    // On screen the names are joined by a middle dot and the times by an en dash, while sentence()
    // spells the same result out with "and" and "to".
    EXPECT_EQ(model.resultList()[1].toMap()["names"].toString(), "Beta \u00B7 Gamma");
    EXPECT_EQ(model.resultList()[1].toMap()["times"].toString(), "10:00\u201311:00");
    EXPECT_EQ(model.sentence(),
              "Website 2h 00m becomes 2 entries: Acme 09:00 to 10:00, Beta and Gamma 10:00 to 11:00");

    // A single result over a tracked entry has no lead-in.
    model.setInput(websiteSplit(), {{{march(5, 9), march(5, 11)}, {projectPiece("acme", 3600), projectPiece("beta", 3600)}}}, &names,
                   utcTime());
    // The same model showed "2 entries:" just before, so this also shows that new input replaces
    // the old lead-in.
    EXPECT_EQ(model.leadIn(), "");
}

TEST(ChangeLineTest, TheMarkIsSecondaryOnlyForAWeakSplit)
{
    const QuorvelKit::Catalog names = coloredCatalog();
    const auto split = splitEntry("s1", march(5, 9), march(5, 11), {share("acme", 50), share("beta", 50)});
    // The two split rows differ in coverage alone, 1 against 0.4, so the change of mark can come
    // from nothing else.
    struct Case {
        const char* name;
        ReviewItem item;
        const char* mark;
    } cases[] = {
        {"strong split", websiteSplit(), "BrandText"},
        {"weak split", websiteSplit(0.4), "secondary"},
        {"drift", ReviewItem::drift(DriftOffer{split, QuorvelKit::SplitDrift::Drift::joined("gamma", march(5, 10)), "x"}),
         "BrandText"},
        {"untracked", untrackedItem(), "BrandText"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeLineModel model;
        // The results come from the item itself here, not from a hand-written list, so item and
        // results fit together for all the kinds.
        model.setInput(c.item, c.item.results({}), &names, utcTime());
        EXPECT_EQ(model.mark(), c.mark);
    }
    // A split entry's marker is its parts' dots.
    ChangeLineModel model;
    const auto drift = ReviewItem::drift(DriftOffer{split, QuorvelKit::SplitDrift::Drift::joined("gamma", march(5, 10)), "x"});
    model.setInput(drift, drift.results({}), &names, utcTime());
    EXPECT_EQ(model.marker(), "dots");
    // Gamma joins in the drift, but the marker and the name describe the entry as it is tracked
    // now, so just acme and beta appear, in the order of their shares.
    EXPECT_EQ(model.markerDots(), (QStringList{"#4A90D9", "#3FA34D"}));
    EXPECT_EQ(model.entryName(), "Acme \u00B7 Beta");
}

} // namespace ChangeLineTests
