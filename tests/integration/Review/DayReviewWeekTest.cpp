// A week of review items over the fixture agent logs and the stand-in's
// entries: gathered twice, the same list, and the second time from the
// advisor's caches alone.
#include "Services/Review/DayReview.h"

#include "AgentLogs/AgentActivityLoader.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Time/CalendarLayout.h"
#include "integration/Workspace/TrackerHarness.h"
#include "support/AdvisorFixture.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace TrackerTesting;
using QuorvelKit::DayKey;
namespace Performance = QuorvelKit::Performance;

namespace {

// Counts the "Split suggestion" intervals begun while it lives.
class SuggestionMarks {
public:
    // The recorder captures this object's address, so the object must stay where it is until the
    // destructor removes the recorder. The cast is needed because the category is handed out as
    // const, while setEnabled changes it.
    SuggestionMarks()
    {
        const_cast<QLoggingCategory&>(Performance::category()).setEnabled(QtDebugMsg, true);
        Performance::setRecorder([this](const Performance::Mark& mark) {
            // Only the begin mark is counted, so an interval with a begin and an end adds one and
            // not two.
            if (mark.kind == Performance::Mark::Kind::begin
                && QString::fromLatin1(mark.name) == QLatin1String(QuorvelKit::PerformanceNames::splitSuggestion))
                ++m_count;
        });
    }
    // Removes the recorder before the counter it writes to is gone. The category is left switched
    // off, whatever its state was before. As the recorder is shared by the whole program, two of
    // these objects must not live at the same time.
    ~SuggestionMarks()
    {
        Performance::setRecorder({});
        const_cast<QLoggingCategory&>(Performance::category()).setEnabled(QtDebugMsg, false);
    }
    int count() const { return m_count; }

private:
    // Atomic, so that the count stays right when marks arrive from different threads.
    std::atomic<int> m_count = 0;
};

// The entry as the server sends it, with a stop time, no project and empty lists of tags and
// shares.
QJsonObject stoppedEntry(const QString& id, const QString& description, Instant start, Instant stop)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("tagIds"), QJsonArray()},
                       {QStringLiteral("isBillable"), false},
                       {QStringLiteral("shares"), QJsonArray()},
                       {QStringLiteral("start"), isoText(start)},
                       {QStringLiteral("stop"), isoText(stop)}};
}

// Only the day of March 2025 varies. Using UTC keeps the instants the same on machines in other
// time zones.
Instant utcAt(int day, int hour, int minute)
{
    return Instant::fromMillis(QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
}

class DayReviewWeek : public TrackerHarness {};

} // namespace

TEST_F(DayReviewWeek, AWeekGathersTheSameItemsTwiceAndTheSecondTimeFromTheCaches)
{
    // The fixture logs hold agent work on 1 March 2025 from 09:29 to 09:40.
    server.timeEntries().put(workspace, stoppedEntry(QStringLiteral("e1"), QStringLiteral("Review"), utcAt(1, 9, 0),
                                                     utcAt(1, 9, 35)));
    server.timeEntries().put(workspace, stoppedEntry(QStringLiteral("e2"), QStringLiteral("Standup"), utcAt(1, 11, 0),
                                                     utcAt(1, 11, 30)));
    openTracker();
    const QuorvelKit::UserTime time = tracker->time();
    const std::vector<DayKey> week = QuorvelKit::CalendarLayout::weekDays(DayKey{2025, 3, 1}, time);
    // The range ends at the start of the day after the week, so the last day is fetched whole.
    run(tracker->fetchEntries(time.startOfDay(week.front()), time.startOfDay(time.addingDays(1, week.back()))));
    ASSERT_EQ(tracker->entriesOnDay(week).size(), 2u);

    QuorvelTest::AdvisorFixture fixture;
    Quorvel::SplitAdvisor::Seams seams;
    // Shared, because the function below keeps its own reference and is moved into the advisor,
    // which may call it at any time later.
    auto loader = std::make_shared<QuorvelKit::AgentActivityLoader>(std::nullopt);
    // Stands in for the normal loading: the directory argument is left unnamed and ignored, and
    // the fixture logs' directory is passed in its place.
    seams.load = [loader](std::vector<DayKey> days, QuorvelKit::UserTime userTime, QSet<QuorvelKit::AgentSource> sources,
                          QuorvelKit::IgnoredRepositories ignoring, QString home, std::optional<QString>,
                          QuorvelKit::CancelToken token) {
        return loader->days(std::move(days), std::move(userTime), std::move(sources), std::move(ignoring),
                            std::move(home), QuorvelTest::fixturesDir() + QStringLiteral("/agentlogs"), std::move(token));
    };
    fixture.settings->setActivitySources(
        {QuorvelKit::AgentSource::claude, QuorvelKit::AgentSource::codex, QuorvelKit::AgentSource::copilot});
    // Noon on 3 March, after the day with the agent work, and the same instant that gather passes
    // as the current time. Settings and clock are set before the advisor is made.
    fixture.clock = utcAt(3, 12, 0);
    Quorvel::SplitAdvisor& advisor = fixture.make(std::move(seams));
    // Loads the week's activity up front; isKept then confirms that the day with the work is held
    // before anything is gathered.
    run(advisor.refresh(week, tracker.get()));
    ASSERT_TRUE(advisor.isKept(DayKey{2025, 3, 1}));

    // Takes the same week, entries, projects and time on each call, so between the two runs only
    // what the advisor has kept can differ.
    const auto gather = [&] {
        return Quorvel::DayReview::items(week, tracker->entriesOnDay(week), time, tracker->catalog().projects(), {},
                                         utcAt(3, 12, 0), advisor, *tracker);
    };
    std::vector<Quorvel::ReviewItem> first;
    {
        // The inner scope ends this counter before the next one begins, since each destructor
        // removes the recorder.
        SuggestionMarks marks;
        first = gather();
        // Guards the check for 0 below: if the engine were not run even the first time, that check
        // would prove nothing.
        EXPECT_GE(marks.count(), 1) << "the first gathering asks the engine";
    }
    SuggestionMarks marks;
    const std::vector<Quorvel::ReviewItem> second = gather();
    EXPECT_EQ(marks.count(), 0) << "the second gathering runs no engine";
    EXPECT_EQ(second, first);
    EXPECT_EQ(Quorvel::DayReview::summaryText(second), Quorvel::DayReview::summaryText(first));
}
