#pragma once

// A split advisor over real desktop settings, a real activity watcher (with
// a stream that delivers nothing by itself), a store in memory or on disk,
// a clock the test moves and a days loader the test answers.

#include "FolderEventStream.h"
#include "LoginItem.h"
#include "Services/ActivityWatcher/ActivityWatcher.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/UserDefaults.h"
#include "Time/UserTime.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

namespace QuorvelTest {

using QuorvelAPI::Instant;
using QuorvelKit::DayKey;

inline QuorvelKit::UserTime utcTime(qint64 weekStart = 1, bool hour12 = false)
{
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("UTC")), weekStart, hour12,
                                QuorvelKit::Durations::Format::hms);
}

inline QuorvelKit::UserTime zoneTime(const char* zone)
{
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QString::fromLatin1(zone)), 1, false,
                                QuorvelKit::Durations::Format::hms);
}

// 2026-03-05 plus `day` days, at hour:minute UTC.
inline Instant march(qint64 day, qint64 hour = 12, qint64 minute = 0)
{
    const DayKey key = DayKey{2026, 3, 5}.plusDays(day - 5);
    return utcTime().dateAtTime(key, hour, minute);
}

inline DayKey marchDay(qint64 day) { return DayKey{2026, 3, 5}.plusDays(day - 5); }

// A day with nothing on it but its key.
inline QuorvelKit::ActivityDay emptyDay(DayKey day)
{
    QuorvelKit::ActivityDay activity;
    activity.day = day;
    return activity;
}

// A stream that starts and delivers nothing; the test hands batches to the
// watcher itself, and may stop it as the system would (`stopped`).
struct QuietStream final : QuorvelPlatform::FolderEventStream {
    bool start(const QStringList&, std::chrono::milliseconds, Batch, FolderFilter, Stopped given) override
    {
        stopped = std::move(given);
        return true;
    }
    void stop() override { stopped = {}; }
    Stopped stopped;
};

// Answers the advisor's days requests: with an empty day per requested day,
// with a failure, or once the test opens the gate.
struct FakeLoader {
    struct Log {
        std::vector<std::vector<DayKey>> calls;
        bool fail = false;
        std::shared_ptr<QPromise<void>> gate; // set: requests wait for it
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();

    Quorvel::SplitAdvisor::DaysLoader loader() const
    {
        return [log = log](std::vector<DayKey> days, QuorvelKit::UserTime, QSet<QuorvelKit::AgentSource>,
                           QuorvelKit::IgnoredRepositories, QString, std::optional<QString>,
                           QuorvelKit::CancelToken) -> QCoro::Task<std::vector<QuorvelKit::ActivityDay>> {
            log->calls.push_back(days);
            if (log->gate) {
                QFuture<void> opened = log->gate->future();
                co_await opened;
            }
            if (log->fail) throw std::runtime_error("the logs could not be read");
            std::vector<QuorvelKit::ActivityDay> answer;
            for (const DayKey& day : days) answer.push_back(emptyDay(day));
            co_return answer;
        };
    }

    void closeGate()
    {
        log->gate = std::make_shared<QPromise<void>>();
        log->gate->start();
    }
    void openGate()
    {
        const auto gate = std::exchange(log->gate, {});
        gate->finish();
    }
};

struct AdvisorFixture {
    std::shared_ptr<QuorvelKit::UserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    std::unique_ptr<Quorvel::DesktopSettings> settings;
    QTemporaryDir home;
    std::unique_ptr<Quorvel::ActivityWatcher> watcher;
    QuietStream* stream = nullptr; // the watcher's
    Instant clock = march(5);
    FakeLoader loader;
    std::unique_ptr<Quorvel::SplitAdvisor> advisor;

    AdvisorFixture()
    {
        settings = std::make_unique<Quorvel::DesktopSettings>(
            defaults, [] {}, std::make_shared<QuorvelPlatform::MemoryLoginItem>());
        settings->setUseAgentLogs(true);
        settings->setActivitySources({QuorvelKit::AgentSource::claude});
    }

    // A watcher over the home folder, watching once `watching`.
    void addWatcher(bool watching = true)
    {
        Quorvel::ActivityWatcher::Seams seams;
        auto quiet = std::make_unique<QuietStream>();
        stream = quiet.get();
        seams.stream = std::move(quiet);
        seams.now = [this] { return clock; };
        seams.schedule = [](double, std::function<void()> work) { work(); };
        seams.throttle = 0;
        watcher = std::make_unique<Quorvel::ActivityWatcher>(std::move(seams));
        if (watching) {
            QDir().mkpath(home.filePath(QStringLiteral(".claude")));
            watcher->watch({QuorvelKit::AgentSource::claude}, home.path());
        }
    }
    // One step of the watcher's revision.
    void logChanged() { watcher->handle({}, true); }

    Quorvel::SplitAdvisor& make(Quorvel::SplitAdvisor::Seams seams = {})
    {
        if (!seams.load) seams.load = loader.loader();
        if (!seams.now) seams.now = [this] { return clock; };
        if (seams.home.isEmpty()) seams.home = home.path();
        advisor.reset();
        advisor = std::make_unique<Quorvel::SplitAdvisor>(settings.get(), watcher.get(), defaults, clock,
                                                          std::move(seams));
        return *advisor;
    }

    void advance(double seconds) { clock = *clock.addingSeconds(seconds); }
};

} // namespace QuorvelTest
