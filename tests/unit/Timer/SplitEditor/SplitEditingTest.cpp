/*
 * Checks the arithmetic and the models behind dividing one time entry among several projects. The
 * first tests call free functions that take a list of parts and return a changed list or a fact
 * about it, so expectations are plain comparisons of percents, flags or descriptions. The bar
 * tests give a model its parts and a width, act on it by position or divider index, and read the
 * percents it emits through a signal spy. The last tests cover the fields that turn typed text
 * into a percent or seconds, and the mapping between error messages and field keys.
 */
#include "Entries/SplitMath.h"
#include "Timer/SplitEditor/PartFields.h"
#include "Timer/SplitEditor/SplitBarModel.h"
#include "Timer/SplitEditor/SplitEditing.h"
#include "Timer/SplitEditor/SplitEditorErrors.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/CalendarPieces.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using QuorvelKit::SplitPart;
namespace Editing = Quorvel::SplitEditing;
namespace PartFields = Quorvel::PartFields;

namespace {

// An absent description and an empty one differ in these tests: std::nullopt is a part without a
// description of its own, an empty string is a part described per project that has no text yet.
SplitPart editedPart(std::optional<QString> projectId, qint64 percent, bool billable = false,
                     std::optional<QString> description = std::nullopt)
{
    SplitPart p;
    p.projectId = std::move(projectId);
    p.percent = percent;
    p.isBillable = billable;
    p.description = std::move(description);
    return p;
}

// The parts get the ids p0, p1 and so on, so no two share a project and none is in acmeAndBeta().
// Tests built on it depend on the percents alone.
std::vector<SplitPart> withPercents(const std::vector<qint64>& percents)
{
    std::vector<SplitPart> parts;
    int i = 0;
    for (qint64 p : percents) parts.push_back(editedPart(QStringLiteral("p%1").arg(i++), p));
    return parts;
}

// Acme (billable) and Beta.
std::unique_ptr<QuorvelKit::Catalog> acmeAndBeta()
{
    QuorvelAPI::ProjectResponse acme = QuorvelTest::CalendarPieces::project("acme", "Acme", "#4A90D9");
    // Only Acme is set billable here, so a flag that turns up on a new or changed part can be
    // traced to the chosen project.
    acme.isBillable = true;
    return std::make_unique<QuorvelKit::Catalog>(QuorvelKit::Catalog::ProjectList{
        acme, QuorvelTest::CalendarPieces::project("beta", "Beta", "#3FA34D")});
}

// A tracker of a workspace whose catalog is acmeAndBeta(): the bar reads
// names and colours from the tracker it is given.
struct AcmeAndBetaTracker {
    // Default member initialisers run before this body, so the tracker already exists when its
    // catalog is filled.
    AcmeAndBetaTracker() { tracker->catalog().setProjects(acmeAndBeta()->projects()); }

    // The order of these members matters: the outbox is built on the store, and the tracker takes
    // both, the outbox as a raw pointer. Destruction runs the other way round, so the tracker goes
    // before the outbox it points to.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<QuorvelKit::Tracker> tracker = std::make_unique<QuorvelKit::Tracker>(
        nullptr, outbox.get(), store,
        QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                     QuorvelAPI::WorkspaceRole::member},
        CalendarTest::utc());
};

// Unpacks the list argument of percentsChosen so that it can be compared with a vector literal.
std::vector<qint64> percentsOf(const QVariantList& list)
{
    std::vector<qint64> percents;
    for (const QVariant& v : list) percents.push_back(v.toLongLong());
    return percents;
}

} // namespace

TEST(SplitEditingTest, PartTimesInWholeMinutes)
{
    // The length is first rounded to the nearest minute, then shared out in whole minutes: 629 /
    // 60 = 10.48 gives 10, but 100 / 60 = 1.67 gives 2. Of those 2 minutes the parts would get
    // 0.68, 0.66 and 0.66. None fills a minute, so the first two parts take one each. A negative
    // length counts as zero.
    const struct {
        std::vector<qint64> percents;
        double seconds;
        std::vector<double> expected;
    } cases[] = {
        {{50, 50}, 5400, {2700, 2700}},
        {{50, 50}, 629, {300, 300}},             // 10:29 is 10 whole minutes
        {{34, 33, 33}, 100, {60, 60, 0}},        // 2 minutes, the leftover to the lower index
        {{50, 50}, -30, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The results are multiples of 60, which a double holds exactly, so plain equality is
        // enough.
        EXPECT_EQ(Editing::partSeconds(withPercents(c.percents), c.seconds), c.expected);
    }
}

TEST(SplitEditingTest, AddingRemovingAndSettingShares)
{
    const auto catalog = acmeAndBeta();
    auto add = [&](std::vector<qint64> percents) {
        return Editing::percents(Editing::addProject(withPercents(percents), QStringLiteral("acme"), std::nullopt, *catalog));
    };
    // The new part takes its rounded even share and the old ones are scaled to fill the rest: 100
    // / 3 rounds to 33, and the remaining 67 falls as 34 and 33.
    EXPECT_EQ(add({50, 50}), (std::vector<qint64>{34, 33, 33}));
    EXPECT_EQ(add({34, 33, 33}), (std::vector<qint64>{25, 25, 25, 25}));
    // 100 / 6 = 16.7 gives the new part 17 and leaves 83 for the other five. Dividing 100 evenly
    // from the front would end in 16 instead.
    EXPECT_EQ(add({20, 20, 20, 20, 20}).back(), 17);
    EXPECT_EQ(add({17, 17, 17, 17, 16, 16}).size(), 6u); // six parts: nothing added
    // The new part is billable as its project, and gets a description only when described per project.
    const std::vector<SplitPart> added =
        Editing::addProject({editedPart("beta", 50), editedPart(std::nullopt, 50)}, QStringLiteral("acme"), std::nullopt, *catalog);
    EXPECT_TRUE(added.back().isBillable);
    EXPECT_FALSE(added.back().description.has_value());
    const std::vector<SplitPart> described = Editing::addProject(
        {editedPart("beta", 50, false, QStringLiteral("x")), editedPart(std::nullopt, 50)}, std::nullopt, std::nullopt, *catalog);
    // One described part is enough for the new one to start with an empty text. The optional has
    // to hold a value to equal QString(), so std::nullopt would fail here.
    EXPECT_EQ(described.back().description, QString());
    EXPECT_FALSE(described.back().isBillable);

    // The parts that stay are scaled back up to 100: 33 and 33 become 50 and 50, and a single one
    // becomes 100. An index past the end leaves the list as it was.
    EXPECT_EQ(Editing::percents(Editing::removePart(withPercents({34, 33, 33}), 0)), (std::vector<qint64>{50, 50}));
    EXPECT_EQ(Editing::percents(Editing::removePart(withPercents({50, 50}), 1)), (std::vector<qint64>{100}));
    EXPECT_EQ(Editing::percents(Editing::removePart(withPercents({50, 50}), 7)), (std::vector<qint64>{50, 50}));

    EXPECT_EQ(Editing::percents(Editing::setPercent(withPercents({34, 33, 33}), 0, 99)), (std::vector<qint64>{98, 1, 1}));
    EXPECT_EQ(Editing::percents(Editing::setPercent(withPercents({34, 33, 33}), 0, 0)).front(), 1);
    // 1:15 of a two-hour entry: 62.5 rounds to 63.
    EXPECT_EQ(Editing::percents(Editing::setDuration(withPercents({50, 50}), 0, 4500, 7200)),
              (std::vector<qint64>{63, 37}));
    // An entry of zero length gives no usable ratio, and the share ends at the minimum of 1.
    EXPECT_EQ(Editing::percents(Editing::setDuration(withPercents({50, 50}), 0, 4500, 0)).front(), 1);
    // A length that isn't finite changes nothing. Starting from 40 and 60 makes that visible,
    // since a reset to even shares would give 50 and 50.
    EXPECT_EQ(Editing::percents(Editing::setDuration(withPercents({40, 60}), 0, std::nan(""), 7200)),
              (std::vector<qint64>{40, 60}));
    EXPECT_EQ(Editing::percents(Editing::setDuration(withPercents({40, 60}), 0,
                                                     std::numeric_limits<double>::infinity(), 7200)),
              (std::vector<qint64>{40, 60}));

    EXPECT_EQ(Editing::percents(Editing::splitEqually(withPercents({50, 25, 25}))), (std::vector<qint64>{34, 33, 33}));
    EXPECT_TRUE(Editing::canSplitEqually(withPercents({50, 25, 25})));
    // 34, 33, 33 is as even as three whole percents can be, so there is nothing to equalise
    // although the values differ.
    EXPECT_FALSE(Editing::canSplitEqually(withPercents({34, 33, 33})));
}

TEST(SplitEditingTest, ChoosingProjectsAndTakenPairs)
{
    const auto catalog = acmeAndBeta();
    // Both parts are on Beta but carry different flags, so a flag taken from the part can be told
    // from one taken from the project.
    const std::vector<SplitPart> parts{editedPart("beta", 50, false), editedPart("beta", 50, true)};
    EXPECT_TRUE(Editing::chooseProject(parts, 0, QStringLiteral("acme"), std::nullopt, parts[0], *catalog)[0].isBillable);
    // "No project" keeps the flag the part had when its picker opened.
    EXPECT_TRUE(Editing::chooseProject(parts, 1, std::nullopt, std::nullopt, parts[1], *catalog)[1].isBillable);
    EXPECT_FALSE(Editing::chooseProject(parts, 0, QStringLiteral("beta"), std::nullopt, parts[0], *catalog)[0].isBillable);

    // otherParts drops the part at the given index, so a part's present choice doesn't block its
    // own picker. With std::nullopt it keeps them all.
    const std::vector<SplitPart> acmeBeta{editedPart("acme", 50), editedPart("beta", 50)};
    // The add picker: both projects' own rows are taken, their tasks are not.
    EXPECT_TRUE(Editing::isTaken(Editing::otherParts(acmeBeta, std::nullopt), QStringLiteral("acme"), std::nullopt));
    // Project and task are compared as a pair, so a task of Acme is free while the only Acme part
    // has no task.
    EXPECT_FALSE(Editing::isTaken(acmeBeta, QStringLiteral("acme"), QStringLiteral("design")));
    EXPECT_FALSE(Editing::isTaken(acmeBeta, std::nullopt, std::nullopt));
    // The Acme part's own picker: only Beta's row is taken.
    EXPECT_FALSE(Editing::isTaken(Editing::otherParts(acmeBeta, 0), QStringLiteral("acme"), std::nullopt));
    EXPECT_TRUE(Editing::isTaken(Editing::otherParts(acmeBeta, 0), QStringLiteral("beta"), std::nullopt));
}

TEST(SplitEditingTest, DescriptionsAndPrompts)
{
    const auto catalog = acmeAndBeta();
    // The trimmed text goes to the part with the most percent, index 1 with 40. The others get an
    // empty string rather than std::nullopt, so they too count as described per project.
    const std::vector<SplitPart> perProject =
        QuorvelKit::SplitMath::describeLargest(withPercents({30, 40, 30}), QStringLiteral("  Release  "));
    EXPECT_EQ(perProject[1].description, QStringLiteral("Release"));
    EXPECT_EQ(perProject[0].description, QString());
    EXPECT_EQ(perProject[2].description, QString());
    const std::vector<SplitPart> three{editedPart("acme", 34, false, QStringLiteral("Review")),
                                       editedPart("beta", 33, false, QString()),
                                       editedPart(std::nullopt, 33, false, QStringLiteral(" Deploy "))};
    // Empty descriptions are skipped, which avoids a doubled separator, and each text is trimmed
    // before joining.
    EXPECT_EQ(QuorvelKit::SplitMath::joinDescriptions(three), QStringLiteral("Review; Deploy"));
    EXPECT_EQ(Editing::descriptionPrompt(three[0], *catalog), QStringLiteral("What did you do on Acme?"));
    EXPECT_EQ(Editing::descriptionPrompt(three[2], *catalog), QStringLiteral("What did you do on this part?"));
    // An id that the catalog lacks gets the same wording as a part without a project.
    EXPECT_EQ(Editing::descriptionPrompt(editedPart("gone", 1), *catalog), QStringLiteral("What did you do on this part?"));
    // Index 9 is past the end: reading gives an empty text, and writing returns the parts
    // unchanged.
    EXPECT_EQ(Editing::partDescription(three, 9), QString());
    EXPECT_EQ(Editing::setPartDescription(three, 9, QStringLiteral("x")), three);
    EXPECT_EQ(Editing::setPartDescription(three, 1, QStringLiteral("x"))[1].description, QStringLiteral("x"));
}

TEST(SplitBarTest, PressesDragsAndDoubleClicks)
{
    AcmeAndBetaTracker workspace;
    Quorvel::SplitBarModel bar;
    bar.setTracker(workspace.tracker.get());
    // At a width of 400 one percent is 4 units wide. The positions below convert to percents this
    // way.
    bar.setWidth(400);
    QSignalSpy chosen(&bar, &Quorvel::SplitBarModel::percentsChosen);
    // Reads the newest emission, so at least one must have happened before it is called.
    auto last = [&] { return percentsOf(chosen.last().at(0).toList()); };

    bar.setParts(withPercents({50, 50}));
    // The only divider is at 200, and the drag takes it although the press is at 130. 130 / 4 =
    // 32.5, which is rounded to a step of 5 when the flag is false and gives 35.
    bar.dragChanged(130, 130, false);
    EXPECT_EQ(last(), (std::vector<qint64>{35, 65}));
    EXPECT_EQ(bar.dragging(), 0);
    bar.dragEnded();
    EXPECT_EQ(bar.dragging(), -1);
    // With the flag set the step is a single percent, so 32.5 becomes 33.
    bar.dragChanged(130, 130, true);
    EXPECT_EQ(last(), (std::vector<qint64>{33, 67}));
    bar.dragEnded();

    bar.setParts(withPercents({30, 30, 40}));
    bar.dragChanged(80, 80, false); // 20 %: the first divider
    EXPECT_EQ(last(), (std::vector<qint64>{20, 40, 40}));
    bar.dragEnded();
    // The bar reports new percents but keeps the parts it was given. The drag above chose 20, 40,
    // 40, yet the dividers are still at 30 and 60 because setParts wasn't called.
    bar.dragChanged(180, 180, false); // 45 %: as far from 30 as from 60, the first wins
    EXPECT_EQ(bar.dragging(), 0);
    bar.dragEnded();
    // Far right: the first divider stops at 99 of its pair; the third part never moves.
    bar.setParts(withPercents({30, 30, 40}));
    // 1000 would be 250 percent. The first two parts hold 60 together, so the left one stops at 59
    // and leaves 1; this limit overrides the step of 5.
    bar.dragChanged(120, 1000, false);
    EXPECT_EQ(last(), (std::vector<qint64>{59, 1, 40}));
    // One drag keeps its divider when passing the other one.
    bar.dragChanged(120, 300, false);
    // 300 is 75 percent, beyond the second divider at 60. Without a dragEnded in between, this
    // still belongs to the drag that began at 120.
    EXPECT_EQ(bar.dragging(), 0);
    bar.dragEnded();
    bar.setParts(withPercents({50, 50}));
    bar.dragChanged(200, 5000, false);
    EXPECT_EQ(last(), (std::vector<qint64>{99, 1}));
    bar.dragEnded();

    bar.setParts(withPercents({30, 15, 55}));
    // The dividers are at 120 and 180. A double click evens out the two parts beside the nearest
    // one: 15 + 55 = 70 gives 35 each.
    bar.doubleClicked(180);
    EXPECT_EQ(last(), (std::vector<qint64>{30, 35, 35}));
    bar.setParts(withPercents({30, 15, 55}));
    // 100 is nearest to the divider at 120. 30 + 15 = 45 is odd, and the left part gets the extra
    // percent.
    bar.doubleClicked(100);
    EXPECT_EQ(last(), (std::vector<qint64>{23, 22, 55}));
    EXPECT_EQ(bar.dragging(), -1);

    // One part: no divider, nothing moves.
    bar.setParts(withPercents({100}));
    // The spy still holds the earlier emissions, so silence is shown by an unchanged count.
    const qsizetype before = chosen.size();
    bar.dragChanged(10, 10, false);
    bar.doubleClicked(10);
    bar.increment(0);
    EXPECT_EQ(chosen.size(), before);
}

TEST(SplitBarTest, AccessibilityAndTexts)
{
    AcmeAndBetaTracker workspace;
    Quorvel::SplitBarModel bar;
    bar.setTracker(workspace.tracker.get());
    bar.setWidth(400);
    QSignalSpy chosen(&bar, &Quorvel::SplitBarModel::percentsChosen);
    bar.setParts({editedPart("acme", 98), editedPart("beta", 2)});
    // One step is 5 percent, as the move from 50 to 45 below shows. From 98 it is cut at 99, so
    // the neighbour keeps 1.
    bar.increment(0);
    EXPECT_EQ(percentsOf(chosen.last().at(0).toList()), (std::vector<qint64>{99, 1}));
    bar.setParts({editedPart("acme", 50), editedPart("beta", 50)});
    bar.decrement(0);
    EXPECT_EQ(percentsOf(chosen.last().at(0).toList()), (std::vector<qint64>{45, 55}));

    bar.setParts({editedPart("acme", 40), editedPart("beta", 60)});
    // The texts use the names found in the tracker's catalog, and x is 40 percent of 400.
    const QVariantMap divider = bar.dividers().at(0).toMap();
    EXPECT_EQ(divider.value("label").toString(), QStringLiteral("Divider between Acme and Beta"));
    EXPECT_EQ(divider.value("value").toString(), QStringLiteral("Acme 40%, Beta 60%"));
    EXPECT_EQ(divider.value("badge").toString(), QStringLiteral("40 · 60"));
    EXPECT_EQ(divider.value("x").toDouble(), 160);

    // The segments are 68, 72, 28 and 232 wide. The name appears at 72 but not at 68, and the
    // percent at 68 but not at 28.
    bar.setParts({editedPart("acme", 17), editedPart("beta", 18), editedPart(std::nullopt, 7), editedPart("acme", 58)});
    const QVariantList segments = bar.segments();
    const struct {
        bool name;
        bool percent;
    } expected[] = {{false, true}, {true, true}, {false, false}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].toMap().value("showsName").toBool(), expected[i].name);
        EXPECT_EQ(segments[i].toMap().value("showsPercent").toBool(), expected[i].percent);
    }
    EXPECT_EQ(segments[2].toMap().value("name").toString(), QStringLiteral("No project"));
    // A segment starts where the one before it ends: 17 * 4 = 68.
    EXPECT_EQ(segments[1].toMap().value("x").toDouble(), 68);
}

TEST(PartFieldsTest, CommitRules)
{
    // Only the digits of the text count, so 12.5 reads as 125 and -7 as 7; the result isn't
    // limited to 100 at this step. There is nothing to commit when no digit is left, when the
    // number doesn't fit, or when it equals the current value.
    const struct {
        const char* text;
        int value;
        std::optional<int> expected;
    } percents[] = {
        {"12.5", 40, 125}, {"abc", 40, std::nullopt}, {"99999999999", 40, std::nullopt},
        {"40", 40, std::nullopt}, {" -7 ", 40, 7}, {"", 40, std::nullopt},
    };
    for (const auto& c : percents) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PartFields::percentCommit(QString::fromUtf8(c.text), c.value), c.expected);
    }
    EXPECT_EQ(PartFields::durationCommit(QStringLiteral("1:15")), 4500.0);
    EXPECT_EQ(PartFields::durationCommit(QStringLiteral("soon")), std::nullopt);
    EXPECT_EQ(PartFields::durationText(4500), QStringLiteral("1h 15m"));
    EXPECT_EQ(PartFields::durationText(2700), QStringLiteral("45m"));
    // The text drops started minutes, so 59 seconds show as 0m. This differs from partSeconds,
    // which rounds to the nearest minute.
    EXPECT_EQ(PartFields::durationText(59), QStringLiteral("0m"));
    EXPECT_EQ(PartFields::durationTip(true), QStringLiteral("The timer is running; set the share in percent."));

    // The field goes back to its value after every commit; arrows step from the value.
    Quorvel::PercentFieldModel field;
    field.setValue(42);
    QSignalSpy committed(&field, &Quorvel::PercentFieldModel::committed);
    field.setText(QStringLiteral("letters"));
    // Text without digits emits nothing, and the field shows its value again.
    field.commit();
    EXPECT_EQ(committed.size(), 0);
    EXPECT_EQ(field.text(), QStringLiteral("42"));
    field.step(1);
    EXPECT_EQ(committed.last().at(0).toInt(), 43);

    Quorvel::PartDurationModel duration;
    duration.setSeconds(4500);
    EXPECT_EQ(duration.shownText(), QStringLiteral("1h 15m"));
    QSignalSpy typed(&duration, &Quorvel::PartDurationModel::committed);
    // Typed text is shown as it stands until commit(), which discards it and returns to the text
    // made from the seconds.
    duration.type(QStringLiteral("nonsense"));
    EXPECT_EQ(duration.shownText(), QStringLiteral("nonsense"));
    duration.commit();
    EXPECT_EQ(typed.size(), 0);
    EXPECT_EQ(duration.shownText(), QStringLiteral("1h 15m"));
    // 1:15 equals the 4500 seconds already set and is still emitted, unlike an unchanged percent.
    duration.type(QStringLiteral("1:15"));
    duration.commit();
    EXPECT_EQ(typed.last().at(0).toDouble(), 4500);
}

TEST(PartFieldsTest, ErrorKeys)
{
    namespace Errors = Quorvel::SplitEditor;
    EXPECT_EQ(Errors::partErrorKey(2, QuorvelKit::EntryRules::descriptionRequiredMessage).first,
              QStringLiteral("shares[2].description"));
    // An error about the task is filed under the part's projectId key, not under a key of its own.
    EXPECT_EQ(Errors::partErrorKey(2, QuorvelKit::EntryRules::taskRequiredMessage).first,
              QStringLiteral("shares[2].projectId"));
    // Part 0 has two errors, and only the task's message is in the result. Index 6 would be a
    // seventh part, while addProject stops at six, so its message is left out.
    const std::map<QString, QString> fields{{"shares[0].taskId", "task"},
                                            {"shares[0].description", "description"},
                                            {"shares[6].projectId", "far"}};
    const std::map<std::size_t, QString> messages = Errors::partMessages(fields);
    EXPECT_EQ(messages, (std::map<std::size_t, QString>{{0, "task"}}));
    EXPECT_EQ(Errors::errorKeys().size(), 19);
}
