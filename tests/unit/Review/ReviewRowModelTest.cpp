// The review row's model: readiness, buttons, notes and times (its
// repository questions: tests/integration/Review/ReviewRowRepositoriesTest).
#include "Review/ReviewRowModel.h"

#include "Records/WorkspaceSettingsResponse.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace ReviewRowModelTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::DriftOffer;
using Quorvel::ReviewItem;
using Quorvel::ReviewRowModel;
using Quorvel::SplitAdvisor;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
namespace SplitApplier = Quorvel::SplitApplier;

namespace {

// The catalog the row resolves project ids against: an entry on p1 is expected to read "Billing"
// in WeakEvidenceHints, and the cases with p2 need that project to exist here.
const std::vector<QuorvelAPI::ProjectResponse> rowProjects{project("p1", "Billing"), project("p2", "Search"),
                                                        project("p3", "Gamma")};

// One button flattened from the model's variant map into plain fields, so a whole row of buttons
// can be compared in one EXPECT_EQ, order included.
struct ShownButton {
    QString title;
    QString action;
    QString style;
    bool enabled;
    QString help;
    friend bool operator==(const ShownButton&, const ShownButton&) = default;
    // Lets a failed comparison print readable text instead of raw bytes; enabled comes out as 1 or
    // 0.
    friend std::ostream& operator<<(std::ostream& out, const ShownButton& b)
    {
        return out << b.title.toStdString() << "/" << b.action.toStdString() << "/" << b.style.toStdString() << "/"
                   << b.enabled << "/" << b.help.toStdString();
    }
};

// Reads the buttons the way a view would, by key from a QVariantMap. A key the model does not set
// gives an empty string or false, so a renamed key fails the comparison instead of crashing.
std::vector<ShownButton> buttons(const ReviewRowModel& model)
{
    std::vector<ShownButton> result;
    for (const QVariant& b : model.buttons()) {
        const QVariantMap m = b.toMap();
        result.push_back({m["title"].toString(), m["action"].toString(), m["style"].toString(), m["enabled"].toBool(),
                          m["help"].toString()});
    }
    return result;
}

// Expected first in the row in every case below, and enabled even while the row is busy.
const ShownButton notNow{"Not Now", "notNow", "borderless", true, "Leave it out of the review; nothing changes (\u232B)"};
const QString changeHelp = "Open it in the editor with this filled in, to change it before saving (E)";
// Goes with Change when no one-click button is offered. Change is then the brand button and the
// Return key is named in its help, where otherwise takeHelp names it.
const QString blockedHelp = "One click can't save this; open it in the editor (\u21A9 or E)";
const QString takeHelp = "Save it as offered, with Undo (\u21A9)";

// An untracked block on 5 March from 09:00 to 10:30, so 1:30 long. An empty project list stands
// for work in repositories without a project; unlinked is in seconds.
UntrackedBlock untrackedFromNine(std::vector<QString> projects, double unlinked = 0)
{
    UntrackedBlock b;
    b.day = marchDay(5);
    b.stretch.range = {march(5, 9), march(5, 10, 30)};
    b.stretch.projects = std::move(projects);
    b.stretch.unlinked = unlinked;
    // The start as minutes into the day: 9 × 60 = 540. It has to agree with the range set above.
    b.minute = 540;
    return b;
}

// A suggestion with the given coverage whose parts have these prompt counts.
SplitSuggestion withEvidence(double coverage, qint64 firstPrompts)
{
    // Two parts of an hour each, meeting at 10:00. The prompts are rebuilt below so that the count
    // per part is known.
    SplitSuggestion s = twoParts(march(5, 9), march(5, 10), march(5, 11));
    s.coverage = coverage;
    s.prompts.clear();
    // The first part gets firstPrompts prompts and the second gets two in every case. With
    // firstPrompts = 1 the first part is therefore the one short of evidence.
    for (qint64 i = 0; i < firstPrompts; ++i) s.prompts.push_back({s.parts[0].target, march(5, 9)});
    s.prompts.push_back({s.parts[1].target, march(5, 10)});
    s.prompts.push_back({s.parts[1].target, march(5, 10)});
    return s;
}

// The model is declared last and so destroyed first, while the advisor and the tracker it was
// given as plain pointers still exist. Keep that order when adding members.
class ReviewRowModelTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    TrackerStub stub;
    ReviewRowModel model;

    void SetUp() override
    {
        // The advisor has to be made before its pointer is handed to the model below.
        f.make();
        stub.setProjects(rowProjects);
        model.setTracker(stub.tracker.get());
        model.setSplits(f.advisor.get());
    }
    // Switches on the workspace rule that entries need a project. It is called part way through a
    // test, so it affects only the items set after it.
    void requireProject()
    {
        QuorvelAPI::WorkspaceSettingsResponse settings;
        settings.requireProject = true;
        probe(*stub.tracker).setSettings(settings);
    }
};

} // namespace

// Checks how readiness decides the buttons: "ready" offers Change and a brand button that takes
// the offer, while "details" and "unlinked" leave Change as the brand button. Busy disables
// whichever button has the brand style, so Change stays enabled in a ready row but not in a
// blocked one.
TEST_F(ReviewRowModelTest, ButtonsByReadiness)
{
    const auto e1 = entry("e1", march(5, 9), march(5, 11), "p1");
    const SplitOffer ready{e1, twoParts(march(5, 9), march(5, 10), march(5, 11))};
    // Keeps the id e1 but starts at 10:30 instead of 09:00. Once the tracker holds this entry, the
    // offer made for 09:00 to 11:00 no longer matches it, and its cut at 10:00 lies before the
    // start.
    auto moved = e1;
    moved.start = march(5, 10, 30);

    struct Case {
        const char* name;
        ReviewItem item;
        // Puts the tracker into the state the case needs; it runs after the entries are emptied
        // and before the item is set.
        std::function<void()> arrange;
        QString readiness;
        bool busy;
        std::vector<ShownButton> shown;
    } cases[] = {
        {"ready", ReviewItem::split(ready), [] {}, "ready", false,
         {notNow, {"Change\u2026", "change", "default", true, changeHelp}, {"Split at 10:00", "take", "brand", true, takeHelp}}},
        {"ready and busy", ReviewItem::split(ready), [] {}, "ready", true,
         {notNow, {"Change\u2026", "change", "default", true, changeHelp}, {"Split at 10:00", "take", "brand", false, takeHelp}}},
        {"times changed", ReviewItem::split(ready), [&] { stub.setEntries({moved}); }, "details", false,
         {notNow, {"Change\u2026", "change", "brand", true, blockedHelp}}},
        {"untracked without a project, busy", ReviewItem::untracked(untrackedFromNine({})), [] {}, "unlinked", true,
         {notNow, {"Change\u2026", "change", "brand", false, blockedHelp}}},
        {"untracked", ReviewItem::untracked(untrackedFromNine({"p2"})), [] {}, "ready", false,
         {notNow, {"Change\u2026", "change", "default", true, changeHelp}, {"Add Entry", "take", "brand", true, takeHelp}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the moved entry of the "times changed" case would still be in the
        // tracker for the cases after it.
        stub.setEntries({});
        c.arrange();
        model.setBusy(c.busy);
        model.setItem(c.item);
        EXPECT_EQ(model.readiness(), c.readiness);
        EXPECT_EQ(buttons(model), c.shown);
    }

    // The buttons raise the row's requests; the row binds no keys.
    QSignalSpy take(&model, &ReviewRowModel::takeRequested);
    // The spies are created after the table, so they count nothing but the presses below. The last
    // case has left the model ready and not busy.
    QSignalSpy change(&model, &ReviewRowModel::changeRequested);
    QSignalSpy later(&model, &ReviewRowModel::notNowRequested);
    model.press("take");
    model.press("change");
    model.press("notNow");
    // An action the row does not know raises none of the three requests, which is why the counts
    // stay at one.
    model.press("other");
    EXPECT_EQ(take.count(), 1);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(later.count(), 1);
}

// Tests the note twice: first through the static function, which takes the blocker as an argument,
// then through the row, which works out the blocker from the item and the workspace rules.
TEST_F(ReviewRowModelTest, BlockerNotes)
{
    const auto split = ReviewItem::split(SplitOffer{entry("e1", march(5, 9), march(5, 11), "p1"),
                                                    twoParts(march(5, 9), march(5, 10), march(5, 11))});
    const auto untracked = ReviewItem::untracked(untrackedFromNine({}));
    using Blocker = SplitApplier::Blocker;
    struct Case {
        const char* name;
        // No value means nothing blocks the item, and then there is no note either.
        std::optional<Blocker> blocker;
        ReviewItem item;
        // The static function returns no value when there is nothing to say, whereas the row's own
        // blockerNote() returns an empty string.
        std::optional<QString> note;
    } cases[] = {
        {"ready", std::nullopt, split, std::nullopt},
        {"times changed", Blocker{SplitApplier::Details{SplitApplier::timesChangedText}}, split,
         "Its times changed since it was suggested. Change\u2026 to look at it again."},
        {"another sentence", Blocker{SplitApplier::Details{"Needs a project"}}, untracked,
         "Needs a project. Change\u2026 to add it."},
        {"untracked without a project", Blocker{SplitApplier::Unlinked{}}, untracked,
         "In repositories without a project. Change\u2026 to choose one."},
        {"a split's repositories ask instead", Blocker{SplitApplier::Unlinked{}}, split, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReviewRowModel::blockerNote(c.blocker, c.item), c.note);
    }

    // The row shows it: an untracked stretch that needs a project under the rules.
    requireProject();
    // The rule is on, but p2 satisfies it, so the row has no note. The same block without a
    // project gets one below.
    auto noProject = untrackedFromNine({"p2"});
    model.setItem(ReviewItem::untracked(noProject));
    EXPECT_EQ(model.blockerNote(), "");
    model.setItem(ReviewItem::untracked(untrackedFromNine({})));
    EXPECT_EQ(model.blockerNote(), "In repositories without a project. Change\u2026 to choose one.");
    EXPECT_TRUE(model.stripeHatched());
    // An untracked block has no time entry behind it, unlike a split or a drift.
    EXPECT_FALSE(model.hasEntry());
}

TEST_F(ReviewRowModelTest, NotesByKindOfItem)
{
    // Untracked work with a project and 1,260 s in repositories without one.
    model.setItem(ReviewItem::untracked(untrackedFromNine({"p2"}, 1260)));
    // 1,260 s / 60 = 21 minutes. The block's own 90 minutes are not part of the sentence.
    EXPECT_EQ(model.notes(), QStringList{"Agents also worked 21m in repositories without a project."});
    model.setItem(ReviewItem::untracked(untrackedFromNine({}, 1260)));
    EXPECT_TRUE(model.notes().isEmpty()) << "without a project the blocker speaks";

    // A drift's statement with a full stop, and no evidence.
    const auto split = splitEntry("s1", march(5, 9), march(5, 11), {share("p1", 50), share("p2", 50)});
    const DriftOffer drift{split, QuorvelKit::SplitDrift::Drift::quiet({"p1"}, march(5, 10)), "p1//50,p2//50"};
    model.setItem(ReviewItem::drift(drift));
    // An assert and not an expect, because the next lines read notes()[0].
    ASSERT_EQ(model.notes().size(), 1);
    EXPECT_TRUE(model.notes()[0].endsWith(u'.'));
    // The wording is left to the advisor: the row must add the full stop and nothing else, using
    // the same catalog and time zone.
    EXPECT_EQ(model.notes()[0], SplitAdvisor::driftStatement(drift, stub.tracker->catalog(), utcTime()) + ".");
    EXPECT_FALSE(model.showsEvidence());
    EXPECT_EQ(model.label(), "split");
    EXPECT_EQ(model.splitParts().size(), 2);

    // Times and durations.
    EXPECT_EQ(model.timesText(), "09:00 \u2013 11:00");
    // 09:00 to 11:00 is shown as hours and minutes. The blocks below give 1:30, and 0:45 with the
    // zero hour kept.
    EXPECT_EQ(model.durationText(), "2:00");
    model.setItem(ReviewItem::untracked(untrackedFromNine({"p2"})));
    EXPECT_EQ(model.durationText(), "1:30");
    auto short_ = untrackedFromNine({"p2"});
    // Ends the block at 09:45 instead of 10:30, to get a duration below one hour.
    short_.stretch.range.end = march(5, 9, 45);
    model.setItem(ReviewItem::untracked(short_));
    EXPECT_EQ(model.durationText(), "0:45");
}

// Either low coverage or a part with few prompts makes the evidence weak: 40% is weak even with
// five prompts, and 90% is weak when one part has a single prompt. 90% with two prompts on each
// part gives no hint.
TEST_F(ReviewRowModelTest, WeakEvidenceHints)
{
    struct Case {
        const char* name;
        SplitSuggestion suggestion;
        // The percentage is rounded to a whole number, with the half going up: 0.125 is 12.5% and
        // reads 13%. Strong evidence gives an empty string.
        QString hint;
    } cases[] = {
        {"an eighth", withEvidence(0.125, 2), "The logs back this only lightly: 13% of the time, few prompts."},
        {"low coverage whatever the prompts", withEvidence(0.4, 5),
         "The logs back this only lightly: 40% of the time, few prompts."},
        {"a part with one prompt", withEvidence(0.9, 1), "The logs back this only lightly: 90% of the time, few prompts."},
        {"strong", withEvidence(0.9, 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setItem(ReviewItem::split(SplitOffer{entry("e1", march(5, 9), march(5, 11), "p1"), c.suggestion}));
        EXPECT_EQ(model.weakHint(), c.hint);
        // Evidence is shown for a split whether or not it is weak; the drift in the test above
        // shows none.
        EXPECT_TRUE(model.showsEvidence());
        EXPECT_EQ(model.label(), "project");
        EXPECT_EQ(model.projectName(), "Billing");
    }
}

} // namespace ReviewRowModelTests
