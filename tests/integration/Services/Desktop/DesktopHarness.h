#pragma once

// The desktop controller over the real app model and tracker, signed in on
// the stateful stand-in. Later areas' services and the platform's sources
// are fakes the test drives: the idle seconds, sleep and wake, the
// notification centre, the key grabs, the app's active state, the sound and
// the clock (the harness's `now`, which the app model reads too). The loop's
// period is an hour, so ticks run when a test calls tick() (and once at
// start-up).

#include "integration/Services/AppModel/AppModelHarness.h"

#include "AgentLogs/AgentActivityLoader.h"
#include "AppActivation.h"
#include "Entries/EntryRequest.h"
#include "IdleSource.h"
#include "Kit/Notices/Notices.h"
#include "LoginItem.h"
#include "MemoryHotKeyGrabber.h"
#include "MemoryNotificationCenter.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/HotKeys/HotKeys.h"
#include "Services/Notifier/Notifier.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitApplier/SavedChange.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "SleepWatcher.h"
#include "SoundPlayer.h"
#include "Support/Async.h"
#include "Time/UserTime.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace DesktopTesting {

using namespace AppModelTesting;
using Quorvel::Desktop;
using QuorvelPlatform::NotificationRequest;

class FakeWatcher final : public Quorvel::ActivityWatcherInterface {
public:
    qint64 revision() const override { return rev; }
    bool isWatching() const override { return watchingNow.value_or(!watched.empty()); }
    void watch(const std::set<QuorvelKit::AgentSource>& sources, const QString&) override
    {
        watched = sources;
        ++calls;
    }
    qint64 rev = 0;
    std::set<QuorvelKit::AgentSource> watched;
    std::optional<bool> watchingNow; // as watched when none
    int calls = 0;
};

// Saves through the real tracker: a taken split keeps the entry as it is
// (the change records it), a cut is the entry's two halves, separate
// requests are saved by the real applier, and an undo deletes what was
// added and puts the entry back. Failures are set per call.
class FakeApplier final : public Quorvel::SplitApplierInterface {
public:
    QCoro::Task<Outcome> apply(QuorvelKit::SplitSuggestion, QuorvelAPI::TimeEntryResponse entry,
                               QuorvelKit::Tracker*) override
    {
        applied.append(entry.id);
        if (failApply.contains(entry.id)) throw std::runtime_error("The server said no.");
        if (failLater.contains(entry.id)) {
            // Refused after a turn of the event loop; touches nothing of the applier then.
            co_await QuorvelKit::sleep(std::chrono::milliseconds(1));
            throw std::runtime_error("The server said no.");
        }
        if (needsDetails.contains(entry.id)) co_return NeedsDetails{};
        co_return Quorvel::SavedChange{entry, {}};
    }
    std::optional<Cut> requests(const QuorvelAPI::TimeEntryResponse& entry, QuorvelAPI::Instant moment,
                                const std::vector<QuorvelKit::SplitPart>& parts) const override
    {
        if (parts.empty() || moment <= entry.start || (entry.stop && moment >= *entry.stop)) return std::nullopt;
        QuorvelKit::EntryRequest first = QuorvelKit::EntryRequest::fromEntry(entry);
        first.stop = moment;
        QuorvelKit::EntryRequest second = QuorvelKit::EntryRequest::fromEntry(entry);
        second.details = second.details.applyingParts(parts);
        second.start = moment;
        return Cut{first, second};
    }
    std::optional<QString> missingDetails(const std::vector<QuorvelKit::EntryRequest>&,
                                          const QuorvelKit::Tracker&) const override
    {
        return problem;
    }
    QCoro::Task<Quorvel::SavedChange> saveSeparate(std::vector<QuorvelKit::EntryRequest> requests,
                                                   std::optional<QuorvelAPI::TimeEntryResponse> entry,
                                                   QuorvelKit::Tracker* tracker) override
    {
        return Quorvel::SplitApplier::saveSeparate(std::move(requests), std::move(entry), tracker);
    }
    QString changeSummary(const std::vector<QuorvelKit::SplitSuggestion::Part>&, const Quorvel::SplitOffer&,
                          const QuorvelKit::Catalog&, const QuorvelKit::UserTime&) const override
    {
        return QStringLiteral("Acme until 10:30, then Beta");
    }
    QCoro::Task<void> undo(Quorvel::SavedChange change, QuorvelKit::Tracker* tracker) override
    {
        const int call = undoCalls++;
        if (failUndo.contains(call)) throw std::runtime_error("The undo was refused.");
        QPointer<QuorvelKit::Tracker> held(tracker);
        for (const QString& id : change.added) {
            co_await held->deleteById(id);
            if (!held) co_return;
        }
        if (change.before) {
            const auto current = held->entry(change.before->id);
            co_await held->save(current ? current : change.before, QuorvelKit::EntryRequest::fromEntry(*change.before),
                                QString());
        }
        undone.push_back(change);
    }

    QStringList applied;
    QSet<QString> failApply;
    QSet<QString> failLater;
    QSet<QString> needsDetails;
    std::optional<QString> problem;
    QSet<int> failUndo;
    int undoCalls = 0;
    std::vector<Quorvel::SavedChange> undone;
};

// The day review's items as the test sets them.
class FakeDayReview final : public Quorvel::DayReviewInterface {
public:
    std::vector<Quorvel::ReviewItem> items(const std::vector<QuorvelKit::DayKey>& days,
                                           const std::vector<QuorvelAPI::TimeEntryResponse>&,
                                           const QuorvelKit::UserTime& time, const std::vector<QuorvelAPI::ProjectResponse>&,
                                           const std::vector<QuorvelKit::DateInterval>& spans,
                                           QuorvelAPI::Instant) override
    {
        askedDays.push_back(days);
        askedSpans = spans;
        if (!byDay) return found;
        std::vector<Quorvel::ReviewItem> onDays;
        for (const Quorvel::ReviewItem& item : found)
            if (std::find(days.begin(), days.end(), time.dayKey(item.range().start)) != days.end()) onDays.push_back(item);
        return onDays;
    }
    std::optional<QString> prepare(const Quorvel::ReviewItem& item, const QuorvelKit::Tracker&) const override
    {
        const auto it = blockers.find(item.id());
        return it == blockers.end() ? std::nullopt : std::optional(it->second);
    }
    QString summaryText(const std::vector<Quorvel::ReviewItem>&) const override
    {
        return QStringLiteral("1 split, 2 untracked stretches");
    }

    std::vector<Quorvel::ReviewItem> found;
    // Only the items that start on the days asked for, when set.
    bool byDay = false;
    std::map<QString, QString> blockers;
    std::vector<std::vector<QuorvelKit::DayKey>> askedDays;
    std::vector<QuorvelKit::DateInterval> askedSpans;
};

class FakeSync final : public Quorvel::ActivitySyncInterface {
public:
    void tick(qint64 revision) override { ticks.append(revision); }
    bool uploadWanted() const override { return wanted; }
    void requestUpload() override
    {
        wanted = true;
        ++requests;
    }
    QList<qint64> ticks;
    bool wanted = false;
    int requests = 0;
};

class FakeInbox final : public Quorvel::ProposalInboxInterface {
public:
    void setOnArrival(Arrival given) override { arrival = std::move(given); }
    void refresh(QuorvelAPI::Instant now) override { refreshed.append(now); }
    qint64 pendingInWorkspace(const QuorvelKit::Tracker& tracker) const override
    {
        return qint64(pending(tracker).size());
    }
    bool reviewing() const override { return reviewingNow; }
    void setReviewing(bool value) override { reviewingNow = value; }
    // The waiting proposals of the tracker's workspace, of those the test set.
    std::vector<QuorvelKit::AgentProposal> pending(const QuorvelKit::Tracker& tracker) const override
    {
        std::vector<QuorvelKit::AgentProposal> found;
        for (const auto& proposal : waiting)
            if (proposal.workspaceId == tracker.workspace().id) found.push_back(proposal);
        return found;
    }
    std::vector<QuorvelKit::AgentProposal> waiting;
    Arrival arrival;
    bool reviewingNow = false;
    QList<QuorvelAPI::Instant> refreshed;
};

class FakeQuickEntry final : public Quorvel::QuickEntryInterface {
public:
    explicit FakeQuickEntry(int& toggles) : m_toggles(toggles) {}
    void toggle() override { ++m_toggles; }
    void show() override { ++shows; }
    void undoLast() override { ++undos; }
    int undos = 0;
    int shows = 0;

private:
    int& m_toggles;
};

// The app's active state as the test sets it; windows from Qt.
class TestActivation final : public QuorvelPlatform::AppActivation {
public:
    bool isActive() const override { return active; }
    void activate(unsigned long timestamp) override
    {
        activations.append(timestamp);
        AppActivation::activate(timestamp);
    }
    void raise(QWindow* window, unsigned long timestamp) override
    {
        raised.append(window);
        AppActivation::raise(window, timestamp);
    }
    bool active = false;
    QList<unsigned long> activations;
    QList<QWindow*> raised;
};

class DesktopHarness : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        storeSignIn();
        now = at(9, 0);
    }

    void TearDown() override
    {
        desktop.reset();
        AppModelHarness::TearDown();
    }

    // The user's preferences on the server, laid over the usual ones; before start().
    void setPreferences(const QJsonObject& preferences) { server.account().setPreferences(email, preferences); }

    // Starts the app model (with the entries seeded so far) and then the
    // controller, and lets its first tick run.
    void start(bool live = true)
    {
        model = makeModel();
        startOnline();
        makeDesktop(live);
        if (live) {
            ASSERT_TRUE(runUntil([&] { return desktop->ticks() >= 1; }));
        }
    }

    void makeDesktop(bool live)
    {
        Desktop::Services services;
        services.keep = nullptr;
        auto w = std::make_unique<FakeWatcher>();
        watcher = w.get();
        services.splitAdvisor = realAdvisor(agentLogs.value_or(noAgentLogs.path()));
        splitAdvisor = services.splitAdvisor.get();
        services.activityChanges = std::move(w);
        // The settings read the app's activity sync; the controller's ticks
        // go to the fake, which counts them.
        services.activitySyncModel = Quorvel::makeActivitySync(*model, settings, *services.splitAdvisor);
        auto s = std::make_unique<FakeSync>();
        sync = s.get();
        services.activitySync = std::move(s);
        if (realInbox) {
            services.proposalInbox = Quorvel::makeProposalInbox(*model);
            services.proposals = Quorvel::makeProposalInboxService(*services.proposalInbox);
        } else {
            auto i = std::make_unique<FakeInbox>();
            inbox = i.get();
            services.proposals = std::move(i);
        }
        services.makeNotifier = [this] {
            if (makeCenter) return std::make_unique<Quorvel::Notifier>(makeCenter());
            auto c = std::make_unique<QuorvelPlatform::MemoryNotificationCenter>();
            center = c.get();
            return std::make_unique<Quorvel::Notifier>(std::move(c));
        };
        services.makeHotKeys = [this] {
            if (makeGrabber) return std::make_unique<Quorvel::HotKeys>(makeGrabber());
            auto g = std::make_unique<QuorvelPlatform::MemoryHotKeyGrabber>();
            grabber = g.get();
            for (const auto& refusal : refusals) grabber->refused.append(refusal);
            return std::make_unique<Quorvel::HotKeys>(std::move(g));
        };
        services.makeQuickEntry = [this](Quorvel::Desktop&) {
            auto q = std::make_unique<FakeQuickEntry>(quickEntryToggles);
            quick = q.get();
            return q;
        };
        if (realApplier) {
            services.applier = Quorvel::makeSplitApplierService();
        } else {
            auto ap = std::make_unique<FakeApplier>();
            applier = ap.get();
            services.applier = std::move(ap);
        }
        if (realReview) {
            services.dayReview = Quorvel::makeDayReviewService(*services.splitAdvisor, *model);
        } else {
            auto r = std::make_unique<FakeDayReview>();
            review = r.get();
            services.dayReview = std::move(r);
        }
        services.wallClock = [this] { return wall; };
        services.makeIdleSource = [this] {
            auto source = std::make_unique<QuorvelPlatform::MemoryIdleSource>();
            idle = source.get();
            idle->seconds = 0;
            return source;
        };
        services.makeSleepWatcher = [this] {
            auto s = std::make_unique<QuorvelPlatform::SleepWatcher>();
            sleep = s.get();
            return s;
        };
        if (appActivation)
            services.activation = appActivation;
        else
            services.activation = activation;
        services.sound = sound;
        services.defaults = defaults;
        services.presentTimeAway = [this](Quorvel::TimeAwayPrompt&) { ++presented; };
        services.clock = [this] { return now; };
        services.home = QDir::tempPath();
        services.period = period;
        desktop = std::make_unique<Desktop>(*model, settings, live, std::move(services));
    }

    // The app's split advisor over the harness's settings and clock, reading
    // the agent logs under `root` (claude/, codex/, copilot/) with the shared
    // activity loader.
    std::shared_ptr<Quorvel::SplitAdvisor> realAdvisor(const QString& root)
    {
        Quorvel::SplitAdvisor::Seams seams;
        auto loader = std::make_shared<QuorvelKit::AgentActivityLoader>(std::nullopt);
        seams.load = [this, loader, root](std::vector<QuorvelKit::DayKey> days, QuorvelKit::UserTime time,
                                          QSet<QuorvelKit::AgentSource> sources,
                                          QuorvelKit::IgnoredRepositories ignoring, QString home,
                                          std::optional<QString>, QuorvelKit::CancelToken token) {
            if (agentLogsFailure) return failedAgentLoad(*agentLogsFailure);
            QCoro::Task<std::vector<QuorvelKit::ActivityDay>> load = loader->days(
                std::move(days), std::move(time), std::move(sources), std::move(ignoring), std::move(home), root,
                std::move(token));
            if (agentLogsGate) return gatedAgentLoad(agentLogsGate->future(), std::move(load));
            return load;
        };
        seams.now = [this] { return now; };
        seams.home = QDir::tempPath();
        return std::make_shared<Quorvel::SplitAdvisor>(&settings, agentLogsWatcher, defaults, now, std::move(seams));
    }
    static QCoro::Task<std::vector<QuorvelKit::ActivityDay>> gatedAgentLoad(
        QFuture<void> gate, QCoro::Task<std::vector<QuorvelKit::ActivityDay>> load)
    {
        co_await gate;
        std::vector<QuorvelKit::ActivityDay> days = co_await std::move(load);
        co_return days;
    }
    static QCoro::Task<std::vector<QuorvelKit::ActivityDay>> failedAgentLoad(QString text)
    {
        throw std::runtime_error(text.toStdString());
        co_return {};
    }

    // The running entry seen by the tracker.
    std::optional<TimeEntryResponse> running() const
    {
        return model->tracker() ? model->tracker()->running() : std::nullopt;
    }

    // Starts a timer through the app model now and waits until it runs.
    QString startTimer(const QString& description = {})
    {
        QuorvelKit::EntryDetails details;
        details.description = description;
        EXPECT_TRUE(QuorvelTest::waitFor(model->startTimer(details)));
        const auto entry = running();
        EXPECT_TRUE(entry);
        return entry ? entry->id : QString();
    }

    // Waits until the server's entry has a stop.
    std::optional<QString> serverStop(const QString& id)
    {
        std::optional<QString> stop;
        runUntil([&] {
            for (const QJsonObject& e : server.timeEntries().entries(workspace))
                if (e.value(QStringLiteral("id")).toString() == id && e.contains(QStringLiteral("stop"))) {
                    stop = e.value(QStringLiteral("stop")).toString();
                    return true;
                }
            return false;
        });
        return stop;
    }

    // The notifications added to the centre with this identifier, in order.
    QList<NotificationRequest> added(const QString& identifier) const
    {
        QList<NotificationRequest> found;
        if (!center) return found;
        for (const NotificationRequest& r : center->added)
            if (r.identifier == identifier) found.append(r);
        return found;
    }

    // A wall-clock time of the Monday in the user's zone (the harness's
    // minute 0 is 10:00 there): at(9, 30) is 09:30; `day` counts days after
    // that Monday.
    static Instant at(int hour, int minuteOfHour, int day = 0)
    {
        return minute(day * 1440 + (hour - 10) * 60 + minuteOfHour);
    }
    // The same as a minute of the harness, for seeded entries.
    static int minuteAt(int hour, int minuteOfHour) { return (hour - 10) * 60 + minuteOfHour; }

    std::shared_ptr<QuorvelPlatform::MemoryLoginItem> loginItem = std::make_shared<QuorvelPlatform::MemoryLoginItem>();
    Quorvel::DesktopSettings settings{defaults, [] {}, loginItem};
    std::shared_ptr<TestActivation> activation = std::make_shared<TestActivation>();
    // The app's own activation, over the X server, in place of the test's.
    std::shared_ptr<QuorvelPlatform::AppActivation> appActivation;
    std::shared_ptr<QuorvelPlatform::MemorySoundPlayer> sound = std::make_shared<QuorvelPlatform::MemorySoundPlayer>();
    QList<std::pair<int, QuorvelPlatform::HotKeyGrabber::Modifiers>> refusals;
    // The platform's notification centre in place of the memory one, when set.
    std::function<std::unique_ptr<QuorvelPlatform::NotificationCenter>()> makeCenter;
    // The key grabs of the platform in place of the memory ones, when set.
    std::function<std::unique_ptr<QuorvelPlatform::HotKeyGrabber>()> makeGrabber;
    std::chrono::milliseconds period = std::chrono::hours(1);
    std::unique_ptr<Desktop> desktop;
    FakeWatcher* watcher = nullptr;
    FakeSync* sync = nullptr;
    FakeInbox* inbox = nullptr;
    // The app's own proposals inbox, which loads from the stand-in, in place
    // of the fake (then `inbox` is null).
    bool realInbox = false;
    // The folder of agent logs the app's split advisor reads (an empty one
    // when none is set).
    std::optional<QString> agentLogs;
    QTemporaryDir noAgentLogs;
    // While set, reading those logs fails with this text.
    std::optional<QString> agentLogsFailure;
    // While set, the reads of those logs begun meanwhile answer only once it is finished.
    std::shared_ptr<QPromise<void>> agentLogsGate;
    // The watcher whose revision the real advisor follows, when set.
    Quorvel::ActivityWatcher* agentLogsWatcher = nullptr;
    // The desktop's split advisor: the app's own, over the harness's
    // settings, clock and log folder.
    Quorvel::SplitAdvisor* splitAdvisor = nullptr;
    // The app's own split applier in place of the fake (then `applier` is null).
    bool realApplier = false;
    FakeApplier* applier = nullptr;
    // The app's own day review over the desktop's advisor in place of the
    // fake (then `review` is null).
    bool realReview = false;
    FakeDayReview* review = nullptr;
    FakeQuickEntry* quick = nullptr;
    // The device's clock, which times the undo window.
    Instant wall = Instant::fromMillis(1'900'000'000'000);
    QuorvelPlatform::MemoryNotificationCenter* center = nullptr;
    QuorvelPlatform::MemoryHotKeyGrabber* grabber = nullptr;
    QuorvelPlatform::MemoryIdleSource* idle = nullptr;
    QuorvelPlatform::SleepWatcher* sleep = nullptr;
    int quickEntryToggles = 0;
    int presented = 0;
};

} // namespace DesktopTesting
