#pragma once

#include "Activity/ActivityDay.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Services/ActivitySync/ActivitySyncAdvisor.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Splitting/RepositoryLinks.h"
#include "Splitting/SplitDrift.h"
#include "Splitting/SplitSuggestion.h"
#include "Support/CancelToken.h"
#include "Time/DayKey.h"
#include "Time/UserTime.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace QuorvelKit {
class Catalog;
class Tracker;
class UserDefaults;
struct SplitPart;
} // namespace QuorvelKit

namespace Quorvel {

class ActivityWatcher;
class DesktopSettings;
struct EntryEditing;
struct ReviewItem;

// The one advisor that turns the agents' activity into advice about the
// user's entries. It keeps the agent activity of the days that screens ask
// for, the user's links of repositories to projects, branch rules, ignored
// repositories, dismissals and put-offs (stored in the user defaults, queued
// for the server until it accepts them), and the engine's matcher.
//
// Observed fields notify through their own signals: a whole-value assignment
// only on a real change, except `keptDays` and `offer`, which notify on every
// assignment. `inputs` counts every change of what the engine reads; the
// cached answers are thrown away when it moves. The desktop settings'
// agent-log choices and the watcher's revision are read observed: their
// changes reach the advisor's own signals. Main thread only.
class SplitAdvisor : public QObject, public ActivitySyncAdvisor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The desktop controller makes its split advisor.")
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
    Q_PROPERTY(qint64 settingsRevision READ settingsRevision NOTIFY settingsRevisionChanged)
    Q_PROPERTY(qint64 watcherRevision READ watcherRevision NOTIFY watcherRevisionChanged)
    Q_PROPERTY(bool hasOffer READ hasOffer NOTIFY offerChanged)
    Q_PROPERTY(QString offerEntryId READ offerEntryId NOTIFY offerChanged)
    Q_PROPERTY(bool hasDriftOffer READ hasDriftOffer NOTIFY driftOfferChanged)
    Q_PROPERTY(QString driftOfferEntryId READ driftOfferEntryId NOTIFY driftOfferChanged)
    Q_PROPERTY(QStringList keptDayNames READ keptDayNames NOTIFY keptDaysChanged)
    Q_PROPERTY(QVariantMap chosenLinks READ chosenLinks NOTIFY chosenChanged)
    Q_PROPERTY(QStringList noProjectIdentities READ noProjectIdentities NOTIFY noProjectChanged)
    Q_PROPERTY(QVariantMap repositoryNames READ repositoryNames NOTIFY namesChanged)
    Q_PROPERTY(QString account READ accountText NOTIFY accountChanged)
    Q_PROPERTY(QStringList ignoredHashList READ ignoredHashList NOTIFY ignoredHashesChanged)
    Q_PROPERTY(QVariantMap ignoredRepositoryNames READ ignoredRepositoryNames NOTIFY ignoredNamesChanged)
    Q_PROPERTY(QVariantMap learnedLinks READ learnedLinks NOTIFY learnedChanged)
    Q_PROPERTY(QStringList dismissedIds READ dismissedIds NOTIFY dismissedChanged)
    Q_PROPERTY(QStringList dismissedUntrackedIds READ dismissedUntrackedIds NOTIFY dismissedUntrackedChanged)
    Q_PROPERTY(QStringList putOffIds READ putOffIds NOTIFY putOffChanged)
    Q_PROPERTY(qint64 answers READ answers NOTIFY answersChanged)
    Q_PROPERTY(qint64 inputs READ inputs NOTIFY inputsChanged)

public:
    using Context = SplitAdvisorKeys::Context;
    using Request = SplitAdvisorKeys::Request;
    using WorkedKey = SplitAdvisorKeys::WorkedKey;
    using DriftKey = SplitAdvisorKeys::DriftKey;
    using Statement = SplitAdvisorKeys::Statement;
    using UnsentLink = Quorvel::UnsentLink;
    using DayKey = QuorvelKit::DayKey;
    using Instant = QuorvelAPI::Instant;
    using ActivityDay = QuorvelKit::ActivityDay;
    using Projects = std::vector<QuorvelAPI::ProjectResponse>;
    using Entries = std::vector<QuorvelAPI::TimeEntryResponse>;
    using EntriesProvider = std::function<Entries()>;

    // The activity loader's days: days, time settings, agents, ignored
    // repositories, home folder, fixture root, cancellation.
    using DaysLoader = std::function<QCoro::Task<std::vector<ActivityDay>>(
        std::vector<DayKey>, QuorvelKit::UserTime, QSet<QuorvelKit::AgentSource>, QuorvelKit::IgnoredRepositories,
        QString, std::optional<QString>, QuorvelKit::CancelToken)>;

    // Waits on a monotonic clock; may throw CancellationError once the token
    // is cancelled.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, QuorvelKit::CancelToken)>;

    struct Seams {
        DaysLoader load;                        // the shared activity loader when none
        std::function<Instant()> now;           // the app clock when none
        QString home;                           // the user's home folder when empty
        QuorvelKit::SplitSuggestion::Build build; // SplitSuggestion::build when none
        Sleep sleep;                            // QuorvelKit::sleep when none
    };

    // A cached suggestion and the key it was worked out for.
    struct Worked {
        WorkedKey key;
        std::optional<QuorvelKit::SplitSuggestion> suggestion;
    };
    // A cached drift and the key it was worked out for.
    struct Drifted {
        DriftKey key;
        std::optional<QuorvelKit::SplitDrift::Drift> drift;
    };
    // What the engine's matcher was built from.
    struct WorkedFrom {
        qint64 inputs = 0;
        Projects projects;
        QuorvelKit::UserTime time;
        QuorvelKit::RepositoryLinks::Matcher matcher;
    };

    static constexpr int maxKeptDays = 128;
    static constexpr int maxStoredIds = 500;
    static constexpr double reloadAfterSeconds = 120;
    static constexpr int maxStatements = 20;
    static constexpr int offerLooks = 20;
    static constexpr std::chrono::milliseconds offerLookWait{250};

    // A repository's link as the desktop keeps it for Undo: a project with
    // its branch rules (possibly none), or no project. Absent: not linked,
    // placed automatically.
    struct LinkChoice {
        struct Project {
            QString projectId;
            std::vector<QuorvelKit::BranchRule> rules;
            friend bool operator==(const Project&, const Project&) = default;
        };
        struct NoProject {
            friend bool operator==(const NoProject&, const NoProject&) = default;
        };
        std::variant<Project, NoProject> value;

        static LinkChoice project(QString projectId, std::vector<QuorvelKit::BranchRule> rules = {})
        {
            return LinkChoice{Project{std::move(projectId), std::move(rules)}};
        }
        static LinkChoice noProject() { return LinkChoice{NoProject{}}; }
        const Project* projectValue() const { return std::get_if<Project>(&value); }
        friend bool operator==(const LinkChoice&, const LinkChoice&) = default;
    };

    // Inert: no settings (suggestions off), nothing stored.
    explicit SplitAdvisor(QObject* parent = nullptr);
    // Reads its state back from `defaults` and carries over the old form of
    // the links. `watcher` may be null (reloads then go by age).
    SplitAdvisor(DesktopSettings* settings, ActivityWatcher* watcher,
                 std::shared_ptr<QuorvelKit::UserDefaults> defaults, Instant now, Seams seams = {},
                 QObject* parent = nullptr);
    ~SplitAdvisor() override;

    // ---- Context ----

    // Split suggestions are on: agent logs are used and some agent is chosen.
    bool isEnabled() const override;
    // The agents whose logs are read.
    std::set<QuorvelKit::AgentSource> sources() const;
    qint64 settingsRevision() const;
    // The watcher's revision; 0 without a watcher.
    qint64 watcherRevision() const;
    // The current account's ignored repositories (empty without an account).
    QuorvelKit::IgnoredRepositories ignoring() const override;
    // Builds the current context; another one than the held one drops the
    // kept days, their load times, revisions and stamps, the learned links
    // and both offers.
    Context checkContext(const QuorvelKit::UserTime& time);
    // The links as they stand, without a context check.
    QuorvelKit::RepositoryLinks currentLinks() const;
    // The context check with the time settings of the last context change
    // (the device's zone before any); answers the kept days.
    const std::map<DayKey, ActivityDay>& checkContextNow();
    // The identity of a screen's loading task for `days`.
    Request request(const std::vector<DayKey>& days, const QuorvelKit::UserTime& time) const;

    // ---- Loading ----

    // Loads the days that need loading through the loader and keeps them.
    // Never fails; a failed, cancelled or outdated load keeps nothing.
    QCoro::Task<void> refresh(std::vector<DayKey> days, QuorvelKit::Tracker* tracker,
                              QuorvelKit::CancelToken cancel = {});
    // The agents' activity of the days, read through the advisor's loader
    // under its home folder, without keeping it (the calendar's lanes).
    // Throws the load's error, CancellationError once cancelled.
    QCoro::Task<std::vector<ActivityDay>> loadDays(std::vector<DayKey> days, QuorvelKit::UserTime time,
                                                   QSet<QuorvelKit::AgentSource> sources,
                                                   QuorvelKit::IgnoredRepositories ignoring,
                                                   QuorvelKit::CancelToken cancel = {}) const;
    // Stores the days, drops the least recently used beyond 128 and relearns
    // the links from `entries`. `revision`: the watcher revision read when
    // their load started (the current one when none).
    void keepDays(const std::vector<ActivityDay>& days, const EntriesProvider& entries,
                  const QuorvelKit::UserTime& time, std::optional<qint64> revision = std::nullopt);
    // Whether a day's activity must be loaded, today being `today`.
    bool needsReload(const DayKey& day, const DayKey& today) const;
    // Stamps each day as used, in order.
    void touchDays(const std::vector<DayKey>& days);
    bool isKept(const DayKey& day) const { return m_keptDays.count(day) > 0; }
    // The day of each entry's start and of its stop (now while it runs).
    static std::vector<DayKey> entryDays(const Entries& entries, const QuorvelKit::UserTime& time, Instant now);

    // ---- Engine inputs ----

    // The links of repositories to projects as the engine reads them, after
    // the context check with the last time seen (a changed context has
    // dropped the learned links of the old one).
    QuorvelKit::RepositoryLinks links();
    // The engine's matcher for the current links and projects, kept while
    // neither they nor the time settings change; a new one empties the
    // answer caches.
    const QuorvelKit::RepositoryLinks::Matcher& refreshInputs(const QuorvelKit::UserTime& time,
                                                             const Projects& projects);
    // One suggestion from the kept days of the interval's first and last day.
    std::optional<QuorvelKit::SplitSuggestion> computeSuggestion(Instant start, Instant stop,
                                                                 const std::optional<QString>& projectId,
                                                                 const QuorvelKit::UserTime& time,
                                                                 const QuorvelKit::RepositoryLinks::Matcher& matcher);
    // The project of a segment's placement, or none.
    static std::optional<QString> placeSegment(const QuorvelKit::AttentionSegment& segment,
                                               const QuorvelKit::RepositoryLinks::Matcher& matcher);
    // Links learned from `entries` and the kept days.
    std::map<QString, QString> learnLinks(const EntriesProvider& entries) const;
    // Each part as project "/" task "/" percent, joined by ",".
    static QString partsKey(const std::vector<QuorvelKit::SplitPart>& parts);
    // The projects' names ("a project" for one the catalog lacks): "A",
    // "A and B", "A, B and C"; empty for none.
    static QString projectNamesText(const std::vector<QString>& projectIds, const QuorvelKit::Catalog& catalog);

    // ---- Stored state ----

    void saveLinks() override;
    // Stores the ignored hashes, the unsent ignores and the names of the
    // hashes that are ignored or queued (`isIgnoredOrQueued`).
    void saveIgnored() override;
    // The hash is ignored, or a change of it waits to be sent.
    bool isIgnoredOrQueued(const QString& hash) const;
    void saveStatements();
    // Dismisses the split suggestions of entries not dismissed before.
    void markDismissed(const std::vector<QString>& entryIds) override;

    std::optional<QString> account() const override { return m_account; }
    // Another account than the one set empties the ignored repositories and
    // the queues of the one before, and stores that.
    void setAccount(std::optional<QString> account);
    void setAccount(const QString& account) override { setAccount(std::optional<QString>(account)); }

    // ---- Repository links and ignored repositories ----

    // Links the repository to the project; keeps the branch rules of a link
    // still queued for it. Nothing without an identity.
    void linkRepository(const QuorvelKit::ActivityRepository& repository, const QString& projectId);
    // Links the repository to the project with exactly these rules (none
    // removes them, and the empty list is queued).
    void setBranchRules(const QuorvelKit::ActivityRepository& repository, const QString& projectId,
                        std::vector<QuorvelKit::BranchRule> rules);
    // A project choice as setBranchRules; no project or absent (automatic)
    // drop the link and its rules and queue the name with the mark or alone.
    void setLink(const QuorvelKit::ActivityRepository& repository, const std::optional<LinkChoice>& choice);
    // The user's own choice for the repository; learned links do not count.
    std::optional<LinkChoice> currentLink(const QuorvelKit::ActivityRepository& repository) const;
    // Ignores the repository's work for the account: the hash, or none
    // without an account or an identity. Its link decisions are forgotten
    // without queuing an unlink.
    std::optional<QString> ignoreRepository(const QuorvelKit::ActivityRepository& repository);
    // Stops ignoring a hash that is ignored or queued as ignored; its name stays.
    void unignoreRepository(const QString& hash);
    // Drops every link decision about the identity, its queued one included.
    void forgetRepository(const QString& identity);
    // Each identity known here (linked, named, learned, queued or in the kept
    // days), under itself and under its hash for the account.
    std::map<QString, QString> localIdentities() const;
    // Links pulled for a repository not seen then are held under its hash;
    // once the kept days show the repository, they move to its identity.
    void adoptHashedLinks();
    // The server's links laid under the unsent ones; stored when the links,
    // rules or no-project marks change. The names are taken at once.
    void applyServerLinks(std::map<QString, QString> links,
                          std::map<QString, std::vector<QuorvelKit::BranchRule>> rules,
                          const std::map<QString, QString>& names, std::set<QString> withoutProject);
    // A repository value for an identity: from the kept days, else from the
    // recorded name, else named after the identity's last "/" piece.
    QuorvelKit::ActivityRepository repository(const QString& identity) const;

    // ---- Unsent choices and put-offs ----

    std::map<QString, bool> unsentIgnores() const override { return m_unsentIgnores; }
    std::map<QString, UnsentLink> unsentLinks() const override { return m_unsentLinks; }
    std::map<QString, QString> unsentDismissals() const override { return m_unsentDismissals; }
    void removeUnsentIgnore(const QString& hash) override;
    void removeUnsentLink(const QString& identity) override;
    void removeUnsentDismissal(const QString& entryId) override;
    void forgetUnsentDismissal(const QString& entryId) override;
    // Clears the entry's offers, dismisses its suggestion and queues that.
    void dismissSuggestion(const QString& entryId, const QString& workspaceId);
    // The server's ignored hashes under the unsent ones; repositories newly
    // ignored lose their links. Nothing without an account.
    void applyPulledIgnores(const std::vector<QString>& hashes) override;
    // The server's links without the ignored repositories, one row per
    // repository (the open workspace's row, else the first), laid under the
    // unsent ones.
    void applyPulledLinks(const std::vector<QuorvelAPI::RepositoryLinkResponse>& links,
                          const std::optional<QString>& workspaceId) override;
    void putOff(const ReviewItem& item);
    void bringBack(const ReviewItem& item);

    // ---- Offers (the least the main window reads) ----

    const std::optional<SplitOffer>& offer() const { return m_offer; }
    // Observers hear of every assignment.
    void setOffer(std::optional<SplitOffer> offer);
    const std::optional<DriftOffer>& driftOffer() const { return m_driftOffer; }
    // Observers hear of a change by the offer's equality.
    void setDriftOffer(std::optional<DriftOffer> offer);

    bool hasOffer() const { return m_offer.has_value(); }
    QString offerEntryId() const { return m_offer ? m_offer->entry.id : QString(); }
    bool hasDriftOffer() const { return m_driftOffer.has_value(); }
    QString driftOfferEntryId() const { return m_driftOffer ? m_driftOffer->entry.id : QString(); }

    // The split suggestion for the entry, or none: none while suggestions
    // are off, for an entry split between projects or dismissed. Kept per
    // entry while its `WorkedKey` stays equal (a running entry: once a minute).
    std::optional<QuorvelKit::SplitSuggestion> suggestion(const QuorvelAPI::TimeEntryResponse& entry,
                                                          const QuorvelKit::UserTime& time, const Projects& projects,
                                                          Instant now);
    // After a stop: waits for the stopped entry to show in the tracker (20
    // looks, 0.25 s apart), loads its days, then sets a drift offer for a
    // split entry (answering none) or a split offer for a strong suggestion
    // whose parts are all projects (answering it).
    QCoro::Task<std::optional<SplitOffer>> computeOffers(QString entryId, QuorvelKit::Tracker* tracker,
                                                        QuorvelKit::CancelToken cancel = {});
    // Clears the offers of that entry; both without an id.
    void clearOffers(const std::optional<QString>& entryId = std::nullopt);
    // Where the work switched: the second of exactly two time stretches.
    static std::optional<std::pair<QString, Instant>> splitOffer(const SplitOffer& offer);

    // ---- Drift, statements and change offers ----

    // The entry's statement: the stored one while its parts hold, else for a
    // running entry a new one from its start (started after launch) or now.
    std::optional<Statement> checkRunningEntry(const QuorvelAPI::TimeEntryResponse& entry, Instant now);
    // Stores it, keeping the 20 newest, and saves the statements.
    void recordStatement(const QString& entryId, Statement statement);
    // The drift of a split entry since its statement, or none.
    std::optional<DriftOffer> drift(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::UserTime& time,
                                    const Projects& projects, Instant now);
    // The running entry's offer: its drift until notified, or, once per run,
    // a switch to the project its work moved to `minimum` seconds ago.
    std::optional<ChangeOffer> changeOffer(const QuorvelAPI::TimeEntryResponse& entry, QuorvelKit::Tracker& tracker,
                                           Instant now, double minimum);
    // The offer was announced.
    void markOffered(const ChangeOffer& offer);
    // Clears the entry's offers; marks its statement answered while its parts
    // are the offer's.
    void answerDrift(const DriftOffer& offer);
    static QString driftStatement(const DriftOffer& offer, const QuorvelKit::Catalog& catalog,
                                  const QuorvelKit::UserTime& time);
    static QString driftQuestion(const DriftOffer& offer, const QuorvelKit::Catalog& catalog);
    static QString driftActionTitle(const DriftOffer& offer, const QuorvelKit::Catalog& catalog,
                                    const QuorvelKit::UserTime& time);

    // ---- Branches and agents now ----

    // The repository's branches in the kept days, most seconds first, equal
    // ones by name.
    std::vector<QString> branches(const QuorvelKit::ActivityRepository& repository) const;
    // Where the agents' attention lay in the `window` seconds up to `now`,
    // most first, equal ones by project id.
    std::vector<QuorvelKit::RepositoryLinks::Placement> agentsNowProjects(const QuorvelKit::UserTime& time,
                                                                          const Projects& projects, Instant now,
                                                                          double window);

    // ---- Untracked work and the editor ----

    // Whether a day may not receive entries.
    using DayLocked = std::function<bool(const DayKey&)>;
    // Whether a moment lies in a period that may not receive entries.
    using DateLocked = std::function<bool(Instant)>;

    // The agent work of the days that neither `entries` nor `otherBusy`
    // covers and that a prompt of the user started, as blocks in the given
    // order of days, each day's by start; locked days, days not kept and
    // dismissed blocks give none; empty while suggestions are off.
    std::vector<UntrackedBlock> untrackedBlocks(const std::vector<DayKey>& days, const Entries& entries,
                                                const QuorvelKit::UserTime& time, const Projects& projects,
                                                const std::vector<QuorvelKit::DateInterval>& otherBusy,
                                                const DayLocked& isLocked, Instant now);
    // Hides the block (and any block starting in its minute) for good.
    void dismissUntracked(const UntrackedBlock& block);
    // The editor's state for a new entry over the block: its range, its
    // first project, and the split of that range as stretches or shares
    // while suggestions are on. Saves nothing.
    EntryEditing editingForUntracked(const UntrackedBlock& block, const QuorvelKit::Tracker& tracker);
    // The editor's state for the entry with its suggested split: stretches
    // when the suggestion splits by time, else its shares. Saves nothing.
    EntryEditing editingForOffer(const QuorvelAPI::TimeEntryResponse& entry,
                                 const std::optional<QuorvelKit::SplitSuggestion>& suggestion,
                                 const QuorvelKit::Catalog& catalog) const;
    // An earlier start for a timer started less than ten minutes ago: the
    // start of the agents' untracked work that ended at most five minutes
    // before it, after the previous entry and within the timer's day, when
    // that gains at least a minute and is not locked.
    std::optional<EarlierStart> earlierStart(const QuorvelAPI::TimeEntryResponse& entry, const Entries& entries,
                                             const QuorvelKit::UserTime& time, const Projects& projects,
                                             const DateLocked& isLocked, Instant now);
    // With no timer running: the agents' untracked work today, since the
    // last stop, that ended at most five minutes ago and gave its leading
    // project at least 900 s.
    std::optional<QuorvelKit::UntrackedActivity::Stretch> recentUntrackedWork(const Entries& entries,
                                                                              const QuorvelKit::UserTime& time,
                                                                              const Projects& projects, Instant now);
    // Each entry from its start to its stop (`now` while it runs), never
    // running backwards.
    static std::vector<QuorvelKit::DateInterval> entryIntervals(const Entries& entries, Instant now);

    // ---- Fields ----

    const std::map<DayKey, ActivityDay>& keptDays() const { return m_keptDays; }
    const std::optional<Context>& cachedContext() const { return m_cachedContext; }
    const std::optional<QuorvelKit::UserTime>& cachedTime() const { return m_cachedTime; }
    const std::map<DayKey, qint64>& used() const { return m_used; }
    qint64 clock() const { return m_clock; }
    const std::map<QString, QString>& chosen() const { return m_chosen; }
    const std::map<QString, std::vector<QuorvelKit::BranchRule>>& rules() const { return m_rules; }
    const std::set<QString>& noProject() const { return m_noProject; }
    const std::map<QString, QString>& names() const { return m_names; }
    const std::set<QString>& ignoredHashes() const { return m_ignoredHashes; }
    const std::map<QString, QString>& ignoredNames() const { return m_ignoredNames; }
    const std::map<QString, QString>& learned() const { return m_learned; }
    const std::set<QString>& dismissed() const { return m_dismissed; }
    const std::set<QString>& offeredSwitches() const { return m_offeredSwitches; }
    const std::map<QString, Statement>& statements() const { return m_statements; }
    qint64 answers() const { return m_answers; }
    const std::set<QString>& dismissedUntracked() const { return m_dismissedUntracked; }
    const std::set<QString>& putOff() const { return m_putOff; }
    Instant launched() const { return m_launched; }
    qint64 inputs() const { return m_inputs; }
    const std::map<QString, Worked>& worked() const { return m_worked; }
    // A new object whenever the matcher is rebuilt.
    const WorkedFrom* workedFrom() const { return m_workedFrom.get(); }
    const std::map<DayKey, Instant>& loadedAt() const { return m_loadedAt; }
    const std::map<DayKey, qint64>& loadedRevision() const { return m_loadedRevision; }
    const std::map<QString, Drifted>& drifts() const { return m_drifts; }

    // Whole-value writers of the observed fields (see the class comment for
    // when they notify and raise `inputs`).
    void setKeptDays(std::map<DayKey, ActivityDay> days);
    void setChosen(std::map<QString, QString> chosen);
    void setRules(std::map<QString, std::vector<QuorvelKit::BranchRule>> rules);
    void setNoProject(std::set<QString> noProject);
    void setNames(std::map<QString, QString> names);
    void setUnsentLinks(std::map<QString, UnsentLink> links);
    void setUnsentDismissals(std::map<QString, QString> dismissals);
    void setIgnoredHashes(std::set<QString> hashes);
    void setIgnoredNames(std::map<QString, QString> names);
    void setUnsentIgnores(std::map<QString, bool> ignores);
    void setLearned(std::map<QString, QString> learned);

    // QML readings of the observed fields.
    QStringList keptDayNames() const;
    QVariantMap chosenLinks() const;
    QStringList noProjectIdentities() const;
    QVariantMap repositoryNames() const;
    QString accountText() const { return m_account.value_or(QString()); }
    QStringList ignoredHashList() const;
    QVariantMap ignoredRepositoryNames() const;
    QVariantMap learnedLinks() const;
    QStringList dismissedIds() const;
    QStringList dismissedUntrackedIds() const;
    QStringList putOffIds() const;

signals:
    void enabledChanged();
    void sourcesChanged();
    void settingsRevisionChanged();
    void watcherRevisionChanged();
    void offerChanged();
    void driftOfferChanged();
    void keptDaysChanged();
    void chosenChanged();
    void rulesChanged();
    void noProjectChanged();
    void namesChanged();
    void unsentLinksChanged();
    void unsentDismissalsChanged();
    void accountChanged();
    void ignoredHashesChanged();
    void ignoredNamesChanged();
    void unsentIgnoresChanged();
    void learnedChanged();
    void dismissedChanged();
    void answersChanged();
    void dismissedUntrackedChanged();
    void putOffChanged();
    void inputsChanged();

private:
    void observeSources();
    void readStored();
    void carryOverOldLinks();
    Context makeContext(const QuorvelKit::UserTime& time) const;
    void raiseInputs();
    Instant now() const;
    // Appends ids to a stored list, keeping its last 500.
    void appendToStoredList(const QString& key, const std::vector<QString>& ids);
    void saveUnsentDismissals();
    // The kept activity of the start's and the end's day (touched), ascending.
    std::vector<ActivityDay> daysOf(Instant start, Instant end, const QuorvelKit::UserTime& time);

    std::shared_ptr<QuorvelKit::UserDefaults> m_defaults;
    QPointer<DesktopSettings> m_settings;
    QPointer<ActivityWatcher> m_watcher;
    Seams m_seams;

    std::map<DayKey, ActivityDay> m_keptDays;
    std::optional<Context> m_cachedContext;
    std::optional<QuorvelKit::UserTime> m_cachedTime;
    std::map<DayKey, qint64> m_used;
    qint64 m_clock = 0;
    std::map<QString, QString> m_chosen;
    std::map<QString, std::vector<QuorvelKit::BranchRule>> m_rules;
    std::set<QString> m_noProject;
    std::map<QString, QString> m_names;
    std::map<QString, UnsentLink> m_unsentLinks;
    std::map<QString, QString> m_unsentDismissals;
    std::optional<QString> m_account;
    std::set<QString> m_ignoredHashes;
    std::map<QString, QString> m_ignoredNames;
    std::map<QString, bool> m_unsentIgnores;
    std::map<QString, QString> m_learned;
    std::set<QString> m_dismissed;
    std::optional<SplitOffer> m_offer;
    std::optional<DriftOffer> m_driftOffer;
    std::set<QString> m_offeredSwitches;
    std::map<QString, Statement> m_statements;
    qint64 m_answers = 0;
    std::set<QString> m_dismissedUntracked;
    std::set<QString> m_putOff;
    Instant m_launched;
    qint64 m_inputs = 0;
    std::map<QString, Worked> m_worked;
    std::shared_ptr<const WorkedFrom> m_workedFrom;
    std::map<DayKey, Instant> m_loadedAt;
    std::map<DayKey, qint64> m_loadedRevision;
    std::map<QString, Drifted> m_drifts;
};

} // namespace Quorvel
