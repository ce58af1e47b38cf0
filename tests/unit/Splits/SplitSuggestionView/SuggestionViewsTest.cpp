/*
 * Drives the models behind the split and earlier-start suggestions and checks the titles, figures,
 * help texts and signals they produce. A model is given a tracker, whose catalog supplies the
 * project names and whose time settings decide how clock times are written, and then a suggestion
 * or offer wrapped in a QVariant, the form in which QML hands values over. The tests then read its
 * getters or trigger its actions. Where a running entry matters, the model's clock is replaced by
 * a lambda over a local variable, so time moves only when a test changes it.
 */
#include "Kit/SplitActionTitle.h"
#include "Services/AppModel/TimeStretch.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Splits/SplitSuggestionView/AgentLogsOfferModel.h"
#include "Splits/SplitSuggestionView/DriftChipModel.h"
#include "Splits/SplitSuggestionView/EarlierStartChipModel.h"
#include "Splits/SplitSuggestionView/OfferCardModel.h"
#include "Splits/SplitSuggestionView/SplitSuggestionBannerModel.h"
#include "Splits/SplitSuggestionView/SplitSuggestionChipModel.h"
#include "Splits/SplitSuggestionView/StretchListModel.h"
#include "Timer/Editor/EntryEditorModel.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/CalendarPieces.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace SuggestionViewsTests {

using namespace CalendarTest;
using namespace QuorvelTest::CalendarPieces;
using namespace std::chrono_literals;

namespace {

// Members are built in the order they are declared: the tracker needs the outbox and the outbox
// needs the store. They are destroyed in reverse, so the fixture's tracker goes before the outbox
// it points to.
class SuggestionViewsTest : public ::testing::Test {
protected:
    // Gives a tracker filled with the fixture catalog's projects. Further trackers made in a test
    // use the same store and outbox but have their projects set separately, which is what the
    // tests on switching trackers rely on.
    std::unique_ptr<QuorvelKit::Tracker> makeTracker(bool hour12 = false)
    {
        auto tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            utc(hour12));
        tracker->catalog().setProjects(catalog()->projects());
        return tracker;
    }

    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<QuorvelKit::Tracker> tracker = makeTracker();
};

// The key is built from the name, so two names make two repositories. The identity flag decides
// whether the banner offers branch rules for it.
SplitSuggestion::Target sourceRepoTarget(const QString& name, bool withIdentity = false)
{
    return SplitSuggestion::Target::repository(
        QuorvelKit::ActivityRepository(QStringLiteral("/src/") + name, name, std::nullopt, withIdentity));
}

// A part without a "figure" entry gives an empty string, so it shows up as a wrong list and not as
// a missing item.
QStringList figures(const QVariantList& parts)
{
    QStringList list;
    for (const QVariant& p : parts) list.append(p.toMap().value("figure").toString());
    return list;
}

} // namespace

TEST_F(SuggestionViewsTest, SplitActionTitles)
{
    // Two stretches have one cut between them, so the title can name its time. With four there are
    // three cuts and the title counts entries instead; a suggestion by percent has no cut to name
    // and is just "Split".
    const SplitSuggestion two = byTime({{"acme", at(9), at(14, 5)}, {"web", at(14, 5), at(15)}});
    EXPECT_EQ(Quorvel::splitActionTitle(two, utc()), QStringLiteral("Split at 14:05"));
    EXPECT_EQ(Quorvel::splitActionTitle(two, utc(true)), QStringLiteral("Split at 2:05 pm"));
    const SplitSuggestion four = byTime({{"acme", at(9), at(10)},
                                         {"web", at(10), at(11)},
                                         {"acme", at(11), at(12)},
                                         {"web", at(12), at(13)}});
    EXPECT_EQ(Quorvel::splitActionTitle(four, utc()), QStringLiteral("Split into 4 Entries"));
    EXPECT_EQ(Quorvel::splitActionTitle(byPercent({part("acme", 50), part("web", 50)}, at(9), at(10)), utc()),
              QStringLiteral("Split"));
}

TEST_F(SuggestionViewsTest, ChipFiguresLabelsAndHover)
{
    // With no stop set, the length runs to this clock. 29m40s rounds to 30 minutes, shared as 15
    // and 15. One minute later 30m40s rounds to 31, which does not halve evenly, and the first
    // part shows the extra minute. The figures thus still add up to the rounded total.
    QuorvelAPI::Instant now = at(9, 29, 40);
    Quorvel::SplitSuggestionChipModel chip;
    chip.setClock([&] { return now; });
    chip.setTracker(tracker.get());
    chip.setTime(QVariant::fromValue(tracker->time()));
    chip.setSuggestion(QVariant::fromValue(byPercent({part("acme", 50), part("web", 50)}, at(9), at(10))));
    chip.setStart(QVariant::fromValue(qint64(at(9).micros)));
    chip.setStop(QVariant());
    EXPECT_EQ(figures(chip.parts()), (QStringList{"0:15", "0:15"}));
    now = at(9, 30, 40);
    EXPECT_EQ(figures(chip.parts()), (QStringList{"0:16", "0:15"}));
    EXPECT_EQ(chip.accessibleLabel(), QStringLiteral("Split as agents worked: Acme 0:16, Website 0:15"));
    // An end before the start counts as nothing.
    chip.setStop(QVariant::fromValue(qint64(at(8).micros)));
    EXPECT_EQ(figures(chip.parts()), (QStringList{"0:00", "0:00"}));
    // With stretches the face is the action title; the spoken label still lists the parts.
    chip.setStop(QVariant::fromValue(qint64(at(10).micros)));
    // The stretches last 40 and 20 minutes, yet the spoken label gives 0:30 to each: its figures
    // follow the parts' shares of the hour, not the stretches. A project the catalog does not have
    // is spoken as "a project".
    SplitSuggestion cut = byTime({{"acme", at(9), at(9, 40)}, {"gone", at(9, 40), at(10)}});
    chip.setSuggestion(QVariant::fromValue(cut));
    EXPECT_TRUE(chip.showsTitle());
    EXPECT_EQ(chip.title(), QStringLiteral("Split at 09:40"));
    EXPECT_EQ(chip.accessibleLabel(), QStringLiteral("Split at 09:40, as agents worked: Acme 0:30, a project 0:30"));

    // Passing over in less than the rest opens nothing; resting opens; leaving closes at once.
    chip.setHoverDelay(1000ms);
    // Leaves after 20 ms of a 1000 ms delay, then waits past the full delay. Checking sooner would
    // not tell a dropped opening from one still pending.
    chip.setHovering(true);
    QTest::qWait(20);
    chip.setHovering(false);
    QTest::qWait(1200);
    EXPECT_FALSE(chip.showsEvidence());
    chip.setHoverDelay(10ms);
    chip.setHovering(true);
    // The opening comes from a timer, so the event loop has to run before it can be seen; closing
    // needs no such wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chip.showsEvidence(); }, 5000));
    chip.setHovering(false);
    EXPECT_FALSE(chip.showsEvidence());
}

TEST_F(SuggestionViewsTest, ChipFollowsTheTrackersProjects)
{
    // A rename or recolour reaches the chip's face and spoken label without
    // a new suggestion, and a new tracker's projects replace the old ones.
    Quorvel::SplitSuggestionChipModel chip;
    chip.setTracker(tracker.get());
    chip.setTime(QVariant::fromValue(tracker->time()));
    chip.setSuggestion(QVariant::fromValue(byPercent({part("acme", 50), part("web", 50)}, at(9), at(10))));
    chip.setStart(QVariant::fromValue(qint64(at(9).micros)));
    chip.setStop(QVariant::fromValue(qint64(at(10).micros)));
    ASSERT_EQ(chip.accessibleLabel(), QStringLiteral("Split as agents worked: Acme 0:30, Website 0:30"));

    // Connected after the setup, so the signals from the setters above are not counted. Inside
    // this test the name hides the figures() helper.
    QSignalSpy figures(&chip, &Quorvel::SplitSuggestionChipModel::figuresChanged);
    auto projects = tracker->catalog().projects();
    // The new name contains markup characters, and the label is expected to carry them unchanged:
    // the model hands out the plain name without escaping or stripping it.
    for (auto& project : projects)
        if (project.id == QStringLiteral("acme")) project.name = QStringLiteral("<b>Acme Ltd</b>");
    tracker->catalog().setProjects(projects);
    EXPECT_GE(figures.size(), 1);
    EXPECT_EQ(chip.accessibleLabel(), QStringLiteral("Split as agents worked: <b>Acme Ltd</b> 0:30, Website 0:30"));

    auto other = makeTracker();
    other->catalog().setProjects({});
    // The switch itself may emit the signal, so the spy is cleared after it. A signal counted
    // after that could only come from the old tracker's catalog.
    chip.setTracker(other.get());
    figures.clear();
    tracker->catalog().setProjects({});
    EXPECT_EQ(figures.size(), 0); // the old tracker no longer reaches the chip
    // The chip does not own its tracker; once that is destroyed, the chip reports null and not a
    // dangling pointer.
    other.reset();
    EXPECT_EQ(chip.tracker(), nullptr);
}

TEST_F(SuggestionViewsTest, StretchListRows)
{
    Quorvel::StretchListModel list;
    QuorvelAPI::Instant now = at(15, 30);
    list.setClock([&] { return now; });
    list.setTracker(tracker.get());
    // The outer edges shown come from the entry, not from these spans. The first row starts at the
    // entry's 08:55 and not at 09:00, so it is 5:10:00 long; the last runs from 14:05 to the
    // clock's 15:30, past its own end at 15:00, which makes 1:25:00.
    const std::vector<Quorvel::TimeStretch> stretches{{QStringLiteral("acme"), span(at(9), at(14, 5)), std::nullopt},
                                                      {QStringLiteral("gone"), span(at(14, 5), at(15)), std::nullopt}};
    // As the entry editor hands them through QML: its stretches untouched,
    // its start and, while it runs, an invalid end.
    list.setProperty("stretches", QVariant::fromValue(stretches));
    list.setProperty("start", QDateTime::fromMSecsSinceEpoch(at(8, 55).flooredMillis()));
    list.setProperty("end", QDateTime());
    ASSERT_EQ(list.count(), 2);
    const QVariantMap first = list.row(0);
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Acme"));
    EXPECT_EQ(first.value("times").toString(), QStringLiteral("08:55 \u2013 14:05"));
    EXPECT_EQ(first.value("length").toString(), QStringLiteral("5:10:00"));
    const QVariantMap last = list.row(1);
    EXPECT_EQ(last.value("name").toString(), QStringLiteral("Project"));
    EXPECT_EQ(last.value("color").value<QColor>(), list.secondary());
    EXPECT_EQ(last.value("times").toString(), QStringLiteral("14:05 \u2013 now"));
    EXPECT_EQ(last.value("length").toString(), QStringLiteral("1:25:00"));
    // No setter is called here: the length is worked out from the clock when the row is read.
    now = at(15, 30, 1);
    EXPECT_EQ(list.row(1).value("length").toString(), QStringLiteral("1:25:01"));

    auto twelve = makeTracker(true);
    list.setTracker(twelve.get());
    EXPECT_EQ(list.row(1).value("times").toString(), QStringLiteral("2:05 pm \u2013 now"));

    // A finished entry: the last row ends at the entry's end.
    list.setTracker(tracker.get());
    list.setProperty("end", QDateTime::fromMSecsSinceEpoch(at(15).flooredMillis()));
    // Once an end is set the clock, still at 15:30:01, no longer counts: 14:05 to 15:00 is 55
    // minutes.
    EXPECT_EQ(list.row(1).value("times").toString(), QStringLiteral("14:05 \u2013 15:00"));
    EXPECT_EQ(list.row(1).value("length").toString(), QStringLiteral("0:55:00"));
}

// The entry editor, the list's host, binds its own properties to the list's
// inputs: each pair is of one type, so what the editor holds is what the
// list reads.
TEST(StretchListHost, TheEditorsPropertiesAreOfTheTypesTheListTakes)
{
    const QMetaObject& host = Quorvel::EntryEditorModel::staticMetaObject;
    const QMetaObject& list = Quorvel::StretchListModel::staticMetaObject;
    // Property names are plain strings here, so a rename in either class is noticed only when this
    // test runs. The static meta-objects are enough to check them; no editor or list has to be
    // built.
    const std::pair<const char*, const char*> bindings[] = {
        {"stretchList", "stretches"}, {"startValue", "start"}, {"endValue", "end"}};
    for (const auto& [from, to] : bindings) {
        const int read = host.indexOfProperty(from);
        const int written = list.indexOfProperty(to);
        // indexOfProperty() gives -1 for an unknown name, so the test stops here before that index
        // is used to look up a property.
        ASSERT_GE(read, 0) << from;
        ASSERT_GE(written, 0) << to;
        EXPECT_EQ(host.property(read).metaType(), list.property(written).metaType()) << from << " → " << to;
        EXPECT_TRUE(list.property(written).isWritable()) << to;
    }
}

TEST_F(SuggestionViewsTest, BannerTextsAndButtons)
{
    Quorvel::SplitSuggestionBannerModel banner;
    banner.setTracker(tracker.get());
    // The shares are set by hand to 60 and 40, so the button for shares and the button for the cut
    // at 10:15 have clearly different titles.
    SplitSuggestion s = byTime({{"acme", at(9), at(10, 15)}, {"web", at(10, 15), at(11)}});
    s.parts[0].percent = 60;
    s.parts[1].percent = 40;
    banner.setSuggestion(QVariant::fromValue(s));
    banner.setHasSeparate(true);
    EXPECT_EQ(banner.title(), QStringLiteral("Agents worked on 2 projects in this time"));
    EXPECT_TRUE(banner.showsTwoButtons());
    EXPECT_EQ(banner.sharesTitle(), QStringLiteral("Split 60 · 40"));
    EXPECT_EQ(banner.separateTitle(), QStringLiteral("Split at 10:15"));
    EXPECT_TRUE(banner.sharesEnabled());
    EXPECT_EQ(banner.workMovedNote(), QStringLiteral("The work moved to Website at 10:15."));
    // A spy records only what is emitted after it is created, so both have to exist before the
    // actions run.
    QSignalSpy applied(&banner, &Quorvel::SplitSuggestionBannerModel::applied);
    QSignalSpy separated(&banner, &Quorvel::SplitSuggestionBannerModel::separated);
    banner.applyShares();
    banner.separate();
    ASSERT_EQ(applied.size(), 1);
    ASSERT_EQ(separated.size(), 1);
    // The two actions hand over different things: the shares as split parts, the separate entries
    // as time stretches, two of each here.
    EXPECT_EQ(applied[0][0].value<std::vector<QuorvelKit::SplitPart>>().size(), 2u);
    EXPECT_EQ(separated[0][0].value<std::vector<Quorvel::TimeStretch>>().size(), 2u);

    // Three and four stretches.
    banner.setSuggestion(QVariant::fromValue(
        byTime({{"acme", at(9), at(10, 15)}, {"web", at(10, 15), at(14, 30)}, {"acme", at(14, 30), at(15)}})));
    EXPECT_EQ(banner.workMovedNote(), QStringLiteral("The work moved at 10:15 and 14:30."));
    banner.setSuggestion(QVariant::fromValue(byTime({{"acme", at(9), at(10, 15)},
                                                     {"web", at(10, 15), at(11)},
                                                     {"acme", at(11), at(14, 30)},
                                                     {"web", at(14, 30), at(15)}})));
    EXPECT_EQ(banner.workMovedNote(), QStringLiteral("The work moved at 10:15, 11:00 and 14:30."));

    // A repository on no project: places, disabled buttons, "Choose Project".
    SplitSuggestion unlinked = s;
    // With its 20 percent the other two go to 40 each, which keeps the sum at 100. The row shows
    // 3900 + 720 = 4620 s as 1h 17m, while the help text splits the same time into 1h 05m in
    // sessions and 12m the logs miss.
    SplitSuggestion::Part api;
    api.target = sourceRepoTarget(QStringLiteral("api-server"));
    api.percent = 20;
    api.attention = 3900;
    api.unattributed = 720;
    unlinked.parts[0].percent = 40;
    unlinked.parts.push_back(api);
    unlinked.prompts = {{api.target, at(9)}, {api.target, at(9)}, {api.target, at(9)}};
    unlinked.stretches->push_back({api.target, span(at(10, 30), at(11))});
    banner.setSuggestion(QVariant::fromValue(unlinked));
    EXPECT_EQ(banner.title(), QStringLiteral("Agents worked in 3 places in this time"));
    EXPECT_FALSE(banner.sharesEnabled());
    EXPECT_FALSE(banner.separateEnabled());
    EXPECT_EQ(banner.sharesHelp(), QStringLiteral("Choose a project for each repository first."));
    EXPECT_EQ(banner.separateHelp(), QStringLiteral("Choose a project for each repository first."));
    const QVariantMap row = banner.rows().at(2).toMap();
    EXPECT_EQ(row.value("control").toString(), QStringLiteral("link"));
    EXPECT_EQ(row.value("durationText").toString(), QStringLiteral("· 1h 17m"));
    EXPECT_EQ(banner.partHelp(2), QStringLiteral("1h 05m in agent sessions there (3 prompts), and 12m the logs don't "
                                                 "account for (hatched)"));
    // A part without unaccounted time gets the short help with no mention of hatching, and a
    // single prompt is written in the singular.
    unlinked.prompts = {{unlinked.parts[0].target, at(9)}};
    banner.setSuggestion(QVariant::fromValue(unlinked));
    EXPECT_EQ(banner.partHelp(0), QStringLiteral("Time in agent sessions there, 1 prompt"));
    // The first click already left one signal in the spy, so the count is compared with what it
    // was before. The model itself refuses to apply shares while a repository has no project, even
    // if it is called directly.
    const qsizetype before = applied.size();
    banner.applyShares();
    EXPECT_EQ(applied.size(), before);

    // Without separate entries: the one "Split" and no note. A project row
    // offers branch rules only for a repository with an identity.
    banner.setHasSeparate(false);
    // With only one way to split there is nothing to tell apart, so the button drops the
    // percentages.
    EXPECT_FALSE(banner.showsTwoButtons());
    EXPECT_EQ(banner.sharesTitle(), QStringLiteral("Split"));
    EXPECT_EQ(banner.workMovedNote(), QString());
    EXPECT_EQ(banner.rows().at(0).toMap().value("control").toString(), QString());
    SplitSuggestion branched = s;
    // The repository is made with an identity; without any repository the same row had an empty
    // control just above.
    branched.parts[0].repositories = {*sourceRepoTarget(QStringLiteral("site"), true).repositoryValue()};
    banner.setSuggestion(QVariant::fromValue(branched));
    EXPECT_EQ(banner.rows().at(0).toMap().value("control").toString(), QStringLiteral("branch"));
    EXPECT_EQ(banner.rows().at(0).toMap().value("branchLabel").toString(),
              QStringLiteral("Different Projects by Branch in site"));
    // A project the catalog lacks is "Project" in its row, "a project" in the note.
    banner.setHasSeparate(true);
    banner.setSuggestion(QVariant::fromValue(byTime({{"acme", at(9), at(10, 15)}, {"gone", at(10, 15), at(11)}})));
    EXPECT_EQ(banner.rows().at(1).toMap().value("name").toString(), QStringLiteral("Project"));
    EXPECT_EQ(banner.workMovedNote(), QStringLiteral("The work moved to a project at 10:15."));
}

TEST_F(SuggestionViewsTest, CardTitlesAndEarlierStartTexts)
{
    // An empty description falls back to "This time". A given one is quoted as it is, with its
    // leading space kept.
    EXPECT_EQ(Quorvel::OfferCardModel::splitTitle(QString()), QStringLiteral("This time went to more than one project"));
    EXPECT_EQ(Quorvel::OfferCardModel::splitTitle(QStringLiteral(" Fix login")),
              QStringLiteral("\u201C Fix login\u201D went to more than one project"));

    Quorvel::EarlierStartChipModel chip;
    chip.setTracker(tracker.get());
    // The entry began at 10:00 without a project, and agents were already in Acme from 09:40.
    // Accepting would therefore move the start and also set the project, so the title names both.
    Quorvel::EarlierStart offer{entry("e1", "", std::nullopt, at(10), std::nullopt), at(9, 40), QStringLiteral("acme")};
    chip.setOffer(QVariant::fromValue(offer));
    EXPECT_EQ(chip.title(), QStringLiteral("Start Acme at 09:40?"));
    EXPECT_EQ(chip.agentsText(), QString());
    EXPECT_EQ(chip.help(), QStringLiteral("Agents were working in Acme from 09:40 with nothing tracked. Click to start "
                                          "the timer at 09:40 on Acme."));
    EXPECT_EQ(chip.accessibleLabel(), QStringLiteral("Start Acme at 09:40"));
    // An entry that already has another project keeps it: the title offers only the time, and Acme
    // moves to a separate line about the agents.
    offer.entry.projectId = QStringLiteral("web");
    chip.setOffer(QVariant::fromValue(offer));
    EXPECT_EQ(chip.title(), QStringLiteral("Start at 09:40?"));
    EXPECT_EQ(chip.agentsText(), QStringLiteral("Agents were in Acme since 09:40"));
    EXPECT_EQ(chip.help(), QStringLiteral("Agents were working in Acme from 09:40 with nothing tracked. Click to start "
                                          "the timer at 09:40; its project stays as it is."));
    // Without a name in the catalog there is nothing to say about where the agents were, so that
    // line is empty and the help leaves the place out.
    offer.projectId = QStringLiteral("gone");
    chip.setOffer(QVariant::fromValue(offer));
    EXPECT_EQ(chip.title(), QStringLiteral("Start at 09:40?"));
    EXPECT_EQ(chip.agentsText(), QString());
    EXPECT_EQ(chip.help(), QStringLiteral("Agents were working from 09:40 with nothing tracked. Click to start the "
                                          "timer at 09:40; its project stays as it is."));
}

TEST_F(SuggestionViewsTest, AgentLogsOfferedOnce)
{
    // A temporary folder stands in for the home directory, so log folders on the machine running
    // the test cannot change the result, and the settings are kept in memory.
    QTemporaryDir home;
    auto defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    Quorvel::DesktopSettings settings(defaults, [] {});
    EXPECT_FALSE(Quorvel::AgentLogsOffer::isOffered(&settings, home.path()));
    // An empty sessions folder is enough for the offer to appear; no log has to be in it.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".codex/sessions")));
    EXPECT_TRUE(Quorvel::AgentLogsOffer::isOffered(&settings, home.path()));
    // Declining is a decision too: the offer goes away although the folder is still there.
    settings.setUseAgentLogs(false);
    EXPECT_TRUE(settings.agentLogsDecided());
    EXPECT_FALSE(Quorvel::AgentLogsOffer::isOffered(&settings, home.path()));
    EXPECT_TRUE(Quorvel::AgentLogsOffer::text().contains(QStringLiteral("Claude Code, Codex and GitHub Copilot CLI logs "
                                                                        "on this computer")));
}

TEST_F(SuggestionViewsTest, DriftChipHelpJoinsStatementAndQuestion)
{
    Quorvel::DriftChipModel chip;
    chip.setTracker(tracker.get());
    // The entry started at 09:00 and Acme joined at 10:15. Both the help and the action use the
    // later time, because the share is to be added from then on and not for the whole entry.
    Quorvel::DriftOffer offer{entry("e1", "", std::nullopt, at(9), std::nullopt),
                              QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("acme"), at(10, 15)), QString()};
    chip.setOffer(QVariant::fromValue(offer));
    EXPECT_EQ(chip.help(), QStringLiteral("Agents have been in Acme since 10:15. Add Acme to the split from then?"));
    EXPECT_EQ(chip.actionTitle(), QStringLiteral("Add Acme from 10:15"));
}

} // namespace SuggestionViewsTests
