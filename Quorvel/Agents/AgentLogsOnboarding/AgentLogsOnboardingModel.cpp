/*
 * Drives the sheet that introduces the agent logs in three steps: what was found, linking
 * repositories to projects, and what is left to review. `start` loads the days in the background
 * and ends in `loaded`, which computes the findings and a first guess for each repository. The
 * user's picks gather in `m_choices` and reach the split advisor only in `save`. The rows are
 * rebuilt from findings, choices and catalog together, so a change to one of them has to be
 * followed by `updateRows`. The review count runs apart from this and follows the desktop's,
 * advisor's and tracker's signals.
 */
#include "Agents/AgentLogsOnboarding/AgentLogsOnboardingModel.h"

#include "AgentLogs/AgentLogFormat.h"
#include "Agents/AgentLogsOnboarding/ShareBarModel.h"
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Kit/ActionModel.h"
#include "Kit/ActivityPalette.h"
#include "Kit/Brand.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Splitting/SplitSuggestion.h"
#include "Splitting/UntrackedActivity.h"
#include "Time/AppClock.h"
#include "Time/Durations.h"
#include "Workspace/Tracker.h"

#include <QCoroTask>

#include <algorithm>

namespace Quorvel {

using QuorvelKit::ActivityRepository;
using QuorvelKit::DayKey;

// The quoted names are what the QML delegate binds to. The row's id goes out as "rowId" because
// `id` is reserved in QML.
OnboardingRepositoryList::OnboardingRepositoryList(QObject* parent)
    : IdListModel({role<&OnboardingRepositoryRow::id>("rowId"), role<&OnboardingRepositoryRow::key>("repositoryKey"),
                   role<&OnboardingRepositoryRow::choiceKey>("choiceKey"),
                   role<&OnboardingRepositoryRow::name>("name"), role<&OnboardingRepositoryRow::origin>("origin"),
                   role<&OnboardingRepositoryRow::identity>("identity"),
                   role<&OnboardingRepositoryRow::attention>("attention"),
                   role<&OnboardingRepositoryRow::barWidth>("barWidth"), role<&OnboardingRepositoryRow::dot>("dot"),
                   role<&OnboardingRepositoryRow::choice>("choice"), role<&OnboardingRepositoryRow::last>("last")},
                  parent)
{
}

namespace {

// Shares its place in `m_choices` with project ids, so code that takes a choice for a project must
// rule this value out first.
const QString ignoreChoice = QStringLiteral("ignore");

// Loads the week and the two weeks, then reports back; a sheet closed
// meanwhile (the model gone) drops the result.
QCoro::Task<void> startTask(QPointer<AgentLogsOnboardingModel> sheet, QPointer<Desktop> desktop,
                            QPointer<QuorvelKit::Tracker> tracker, std::vector<DayKey> week,
                            std::vector<DayKey> twoWeeks)
{
    // The arguments are taken by value because they must live in the coroutine's frame across the
    // waits. The `QPointer`s turn null when their objects go, so each is tested again after a
    // wait.
    try {
        if (desktop && tracker) co_await desktop->loadDays(std::move(week), tracker);
        // The sheet may have closed during the first load; the two weeks are then not fetched at
        // all.
        if (!sheet) co_return;
        if (desktop && desktop->splits() && tracker) co_await desktop->splits()->refresh(std::move(twoWeeks), tracker.get());
    } catch (...) {
        // The findings count what is there.
        logFailure("Loading the agent logs' weeks", std::current_exception());
    }
    // Reached after a failure too, so the sheet still gets findings from the days that are there
    // instead of waiting on.
    if (sheet) sheet->loaded();
}

} // namespace

AgentLogsOnboardingModel::AgentLogsOnboardingModel(QObject* parent) : QObject(parent) {}

AgentLogsOnboardingModel::~AgentLogsOnboardingModel() = default;

Desktop* AgentLogsOnboardingModel::desktop() const { return m_desktop; }

QuorvelKit::Tracker* AgentLogsOnboardingModel::tracker() const { return m_tracker; }

// Changes of the desktop or its advisor recount only the review. The findings are a snapshot,
// computed when a load ends, and don't follow these signals.
void AgentLogsOnboardingModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    // The previous desktop's watches go before the new one's are made, and also when the new
    // desktop is null.
    m_watches.reset();
    if (m_desktop) {
        const auto recount = [this] { updateReview(); };
        m_watches.track(m_desktop, &Desktop::reviewedChanged, this, recount);
        if (SplitAdvisor* splits = m_desktop->splits()) {
            m_watches.track(splits, &SplitAdvisor::keptDaysChanged, this, recount);
            m_watches.track(splits, &SplitAdvisor::chosenChanged, this, recount);
            m_watches.track(splits, &SplitAdvisor::dismissedChanged, this, recount);
            m_watches.track(splits, &SplitAdvisor::putOffChanged, this, recount);
            m_watches.track(splits, &SplitAdvisor::rulesChanged, this, recount);
        }
    }
    updateReview();
    emit desktopChanged();
}

void AgentLogsOnboardingModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    m_trackerConnections.track(m_tracker, &QuorvelKit::Tracker::serverEntriesChanged, this,
                               &AgentLogsOnboardingModel::updateReview);
    m_trackerConnections.track(m_tracker, &QuorvelKit::Tracker::visibleChanged, this,
                               &AgentLogsOnboardingModel::updateReview);
    // The rows' dots take their colours from the tracker's catalog, so another tracker can
    // recolour them even with the same findings.
    updateRows();
    updateReview();
    emit trackerChanged();
}

void AgentLogsOnboardingModel::setStep(Step step)
{
    if (m_step == step) return;
    m_step = step;
    // Counted before `stepChanged` goes out, so that whoever shows the review step on that signal
    // reads a current count.
    if (m_step == Step::review) updateReview();
    emit stepChanged();
}

QString AgentLogsOnboardingModel::stepName() const
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a step is added.
    switch (m_step) {
    case Step::found: return QStringLiteral("found");
    case Step::link: return QStringLiteral("link");
    case Step::review: break;
    }
    return QStringLiteral("review");
}

QString AgentLogsOnboardingModel::stepLabel() const
{
    return QStringLiteral("Step %1 of 3").arg(stepNumber());
}

// Each list of days in this model starts from this time, so setting `m_clock` moves the whole
// sheet to another day.
AgentLogsOnboardingModel::Instant AgentLogsOnboardingModel::now() const
{
    return m_clock ? m_clock() : QuorvelKit::AppClock::now();
}

namespace {

// The last `count` days, oldest first and ending today: a count of 7 runs `n` from -6 to 0.
// `count` must be at least 1, as `computeFindings` reads the first element. The steps go through
// the user's calendar, not through blocks of 24 hours, which would drift when the clocks change.
std::vector<DayKey> lastDays(const QuorvelKit::UserTime& time, QuorvelAPI::Instant now, int count)
{
    const DayKey today = time.dayKey(now);
    std::vector<DayKey> days;
    for (int n = -(count - 1); n <= 0; ++n) days.push_back(time.addingDays(n, today));
    return days;
}

} // namespace

std::vector<DayKey> AgentLogsOnboardingModel::days() const
{
    if (!m_tracker) return {};
    return lastDays(m_tracker->time(), now(), weekDays);
}

std::vector<DayKey> AgentLogsOnboardingModel::repositoryDays() const
{
    if (!m_tracker) return {};
    return lastDays(m_tracker->time(), now(), repositoryDayCount);
}

QString AgentLogsOnboardingModel::loadingText()
{
    return QStringLiteral("Reading the last %1 days of ").arg(weekDays) + QuorvelKit::AgentLogFormat::labelList()
        + QStringLiteral(" logs\u2026");
}

QString AgentLogsOnboardingModel::eyebrow() { return QStringLiteral("Last %1 days").arg(weekDays); }

// The figure and the first case of `headlineSentence` test the same value and must agree, because
// that sentence only reads well with the figure before it.
bool AgentLogsOnboardingModel::showsFigure() const { return m_findings && m_findings->elsewhere.otherProjects > 0; }

QString AgentLogsOnboardingModel::figure() const
{
    return showsFigure() ? QuorvelKit::Durations::short_(m_findings->elsewhere.otherProjects) : QString();
}

QString AgentLogsOnboardingModel::headlineSentence(const Findings& findings)
{
    // The cases run from the strongest finding to none, and the first that holds wins.
    if (findings.elsewhere.otherProjects > 0)
        return QStringLiteral("of tracked time went to other projects than the one on the timer.");
    // Each sentence holds of the logs: tracked time that overlapped agent work
    // only on its own project went to no other project, though no split is
    // offered for it; agent work outside any repository is still agent work.
    if (findings.elsewhere.entries > 0 || findings.elsewhere.unlinked > 0 || findings.overlaps)
        return QStringLiteral("No tracked time went to another project.");
    // The repositories come from the longer span, so agent work older than the week also ends
    // here. The sentence still holds, as it speaks only of overlap within the week.
    if (!findings.repositories.empty() || findings.agentWork)
        return QStringLiteral("No tracked time overlaps agent work in the last %1 days.").arg(weekDays);
    return QStringLiteral("No agent work in the logs in the last %1 days.").arg(weekDays);
}

QString AgentLogsOnboardingModel::headline() const { return m_findings ? headlineSentence(*m_findings) : QString(); }

QString AgentLogsOnboardingModel::shareCaption() const
{
    return showsShareBar() ? ShareBarModel::caption(otherProjects(), unlinked(), tracked()) : QString();
}

QString AgentLogsOnboardingModel::entriesCaption(qint64 entries)
{
    return entries == 1 ? QStringLiteral("entry with a split to offer") : QStringLiteral("entries with a split to offer");
}

QVariantList AgentLogsOnboardingModel::tiles() const
{
    // Before the findings are in, empty ones stand in for them, so the same three tiles appear
    // with zeros.
    const Findings f = m_findings.value_or(Findings{});
    const auto tile = [](const char* symbol, const QString& value, const QString& caption) {
        return QVariantMap{{QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("caption"), caption}};
    };
    return {tile("rectangle.split.2x1", QString::number(f.elsewhere.entries), entriesCaption(f.elsewhere.entries)),
            tile("link", QuorvelKit::Durations::short_(f.elsewhere.unlinked),
                 QStringLiteral("in repositories without a project yet")),
            tile("clock.badge.questionmark", QuorvelKit::Durations::short_(f.untracked),
                 QStringLiteral("of agent work with no timer running"))};
}

// Has to match what `primary` does: with repositories it goes on to the link step, without them it
// closes the sheet.
QString AgentLogsOnboardingModel::primaryTitle() const
{
    return m_findings && !m_findings->repositories.empty() ? QStringLiteral("Next") : QStringLiteral("Done");
}

QString AgentLogsOnboardingModel::linkIntro()
{
    return QStringLiteral("Agent work in the last %1 days, most first. Guesses come from repository names and past "
                          "entries. Links sync to your account.")
        .arg(repositoryDayCount);
}

QVariantList AgentLogsOnboardingModel::projectChoices() const
{
    const auto item = [](const QString& value, const QString& text) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("text"), text}};
    };
    // The empty value stands for "No Project"; `choose` turns it into an empty optional. Archived
    // projects are left out below, so no new link can be picked to one.
    QVariantList items{item({}, QStringLiteral("No Project")), item(ignoreChoice, QStringLiteral("Ignore Repository")),
                       QVariantMap{{QStringLiteral("divider"), true}}};
    if (m_tracker)
        for (const auto& project : m_tracker->catalog().projects())
            if (!project.archivedAt) items.append(item(project.id, project.name));
    return items;
}

void AgentLogsOnboardingModel::start()
{
    // The lambda is no coroutine itself: it hands copies to `startTask`, whose frame then owns
    // them. The two lists of days are fixed at this moment, before the task runs.
    runInBackground("Loading the agent logs' weeks",
                    [sheet = QPointer<AgentLogsOnboardingModel>(this), desktop = m_desktop, tracker = m_tracker,
                     week = days(), twoWeeks = repositoryDays()]() {
                        return startTask(sheet, desktop, tracker, week, twoWeeks);
                    });
}

void AgentLogsOnboardingModel::loaded() { computeFindings(); }

void AgentLogsOnboardingModel::computeFindings()
{
    // Without a desktop, advisor or tracker the earlier findings stay as they are and no signal
    // goes out.
    if (!m_desktop || !m_desktop->splits() || !m_tracker) return;
    SplitAdvisor& splits = *m_desktop->splits();
    QuorvelKit::Tracker& tracker = *m_tracker;
    const QuorvelKit::UserTime& time = tracker.time();
    // Read once, so that every step below agrees on which day is today, even if midnight passes
    // meanwhile.
    const Instant at = now();

    // 1-2: the kept days and the matcher.
    const std::map<DayKey, QuorvelKit::ActivityDay> kept = splits.checkContextNow();
    // Used by reference in the placement below and again for the guesses, so it has to live to the
    // end of the method.
    const QuorvelKit::RepositoryLinks::Matcher matcher = splits.links().matcher(tracker.catalog().projects());

    // 3: the week's entries that began in it.
    const std::vector<DayKey> week = lastDays(time, at, weekDays);
    const std::vector<DayKey> twoWeeks = lastDays(time, at, repositoryDayCount);
    const auto allEntries = tracker.entriesOnDay(week);
    const Instant weekStart = time.startOfDay(week.front());
    // An entry that began at 23:00 on the evening before the first day stays in `allEntries` but
    // is dropped here, so its time counts neither as tracked nor as spent elsewhere.
    std::vector<QuorvelAPI::TimeEntryResponse> entries;
    for (const auto& entry : allEntries)
        if (entry.start >= weekStart) entries.push_back(entry);

    // 4: the week's activity, oldest first.
    std::vector<QuorvelKit::ActivityDay> activity;
    // Days the advisor keeps nothing for are passed over; the order stays that of `week`.
    for (const DayKey& day : week)
        if (const auto found = kept.find(day); found != kept.end()) activity.push_back(found->second);

    // 5: elsewhere.
    const QuorvelKit::SplitSuggestion::Placement place = [&matcher](const QuorvelKit::AttentionSegment& segment) {
        return matcher.place(segment.repository, segment.branches);
    };
    const QuorvelKit::SplitSuggestion::Build build = &QuorvelKit::SplitSuggestion::build;
    Findings found;
    found.elsewhere = QuorvelKit::ActivityFindings::elsewhere(entries, activity, place, build);

    // Whether the agents worked in the week and whether a finished entry
    // overlaps that work: what the headline's sentences say.
    for (const QuorvelKit::ActivityDay& day : activity) {
        for (const QuorvelKit::AttentionSegment& segment : day.attention) {
            // A segment without length is no work. Left in, one at 10:00 exactly would pass the
            // overlap test below against an entry from 09:00 to 11:00.
            if (!(segment.range.duration() > 0)) continue;
            found.agentWork = true;
            // Touching is not overlapping: an entry that stops at 10:00 and a segment that starts
            // at 10:00 don't count, while a stop at 10:05 does. A running entry has no stop and is
            // not considered.
            found.overlaps = found.overlaps || std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
                                 return entry.stop && entry.start < segment.range.end && *entry.stop > segment.range.start;
                             });
        }
    }

    // 6: untracked, over the unfiltered entries; locked days are skipped.
    const auto locked = [&tracker](const DayKey& day) { return tracker.isDayLocked(day); };
    // Takes all the entries because one that runs past midnight into the week still covers agent
    // work there; without it that time would look untracked.
    for (const UntrackedBlock& block :
         splits.untrackedBlocks(week, allEntries, time, tracker.catalog().projects(), {}, locked, at))
        found.untracked += block.stretch.range.end.secondsSince(block.stretch.range.start);

    // 7: the two weeks' repositories.
    std::vector<QuorvelKit::ActivityDay> repositoryActivity;
    for (const DayKey& day : twoWeeks)
        if (const auto k = kept.find(day); k != kept.end()) repositoryActivity.push_back(k->second);
    found.repositories = QuorvelKit::ActivityFindings::repositories(repositoryActivity);

    // 8: a guess for every repository without a choice.
    for (const auto& listed : found.repositories) {
        const QString key = choiceKey(listed.repository);
        // Tests for the key, not for a value, so a repository the user set to "No Project" keeps
        // that empty choice when the findings are computed again.
        if (!m_choices.contains(key)) m_choices.emplace(key, matcher.guess(listed.repository));
    }

    // 9: the finished entries' length.
    for (const auto& entry : entries)
        if (entry.stop) found.tracked += entry.stop->secondsSince(entry.start);

    // 10.
    m_findings = std::move(found);
    // The rows read both the new findings and the new guesses, so they are built after these and
    // before the signals.
    updateRows();
    emit findingsChanged();
    emit choicesChanged();
}

// Repositories with the same identity share one choice. One without an identity falls back to its
// key: it is listed and can be given a choice, but `links` and `ignored` pass it over.
QString AgentLogsOnboardingModel::choiceKey(const ActivityRepository& repository) const
{
    return repository.identity.value_or(repository.key);
}

void AgentLogsOnboardingModel::setChoices(Choices choices)
{
    m_choices = std::move(choices);
    updateRows();
    emit choicesChanged();
}

// An empty value is stored as an empty optional instead of removing the key, which would let the
// next findings put a guess back.
void AgentLogsOnboardingModel::choose(const QString& key, const QString& value)
{
    m_choices[key] = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    updateRows();
    emit choicesChanged();
}

// The links `save` would still have to make. A repository already linked to "a" is left out while
// its choice is "a" and returned once the choice is "b". Rows without a project, ignored or
// without an identity never appear.
std::vector<std::pair<ActivityRepository, QString>> AgentLogsOnboardingModel::links() const
{
    std::vector<std::pair<ActivityRepository, QString>> found;
    if (!m_findings) return found;
    const std::map<QString, QString> chosen =
        m_desktop && m_desktop->splits() ? m_desktop->splits()->chosen() : std::map<QString, QString>{};
    for (const auto& listed : m_findings->repositories) {
        const auto& identity = listed.repository.identity;
        if (!identity) continue;
        const auto choice = m_choices.find(*identity);
        if (choice == m_choices.end() || !choice->second || *choice->second == ignoreChoice) continue;
        const auto linked = chosen.find(*identity);
        if (linked != chosen.end() && linked->second == *choice->second) continue;
        found.emplace_back(listed.repository, *choice->second);
    }
    return found;
}

std::vector<ActivityRepository> AgentLogsOnboardingModel::ignored() const
{
    std::vector<ActivityRepository> found;
    if (!m_findings) return found;
    for (const auto& listed : m_findings->repositories) {
        const auto& identity = listed.repository.identity;
        if (!identity) continue;
        const auto choice = m_choices.find(*identity);
        // An empty optional never equals a string, so "No Project" needs no test of its own here.
        if (choice != m_choices.end() && choice->second == ignoreChoice) found.push_back(listed.repository);
    }
    return found;
}

// With something to ignore the title covers both kinds: 2 links and 1 ignored give "Save 3
// Repositories". With links only, 1 gives "Link 1 Repository". With neither, the button just goes
// on as "Next".
QString AgentLogsOnboardingModel::saveTitle(qint64 links, qint64 ignored)
{
    const qint64 all = links + ignored;
    if (ignored > 0)
        return all == 1 ? QStringLiteral("Save 1 Repository") : QStringLiteral("Save %1 Repositories").arg(all);
    if (links == 0) return QStringLiteral("Next");
    return links == 1 ? QStringLiteral("Link 1 Repository") : QStringLiteral("Link %1 Repositories").arg(links);
}

QString AgentLogsOnboardingModel::saveTitle() const { return saveTitle(qint64(links().size()), qint64(ignored().size())); }

void AgentLogsOnboardingModel::primary()
{
    // The button does nothing until the findings are in, although its title already reads "Done".
    if (!m_findings) return;
    if (m_findings->repositories.empty())
        close();
    else
        setStep(Step::link);
}

void AgentLogsOnboardingModel::back() { setStep(Step::found); }

void AgentLogsOnboardingModel::save()
{
    if (m_desktop && m_desktop->splits()) {
        SplitAdvisor& splits = *m_desktop->splits();
        // `links` is worked out once, before the first repository is linked, so the list doesn't
        // shrink while it is walked.
        for (const auto& [repository, projectId] : links()) splits.linkRepository(repository, projectId);
        const auto ignoring = ignored();
        // Only ignoring leads to a reload of the week; saving links alone starts none.
        for (const auto& repository : ignoring) splits.ignoreRepository(repository);
        // Not reported to the sheet.
        if (!ignoring.empty())
            runInBackground("Reloading the agent logs' week",
                            [desktop = m_desktop, week = days(), tracker = m_tracker]() -> QCoro::Task<void> {
                                if (desktop && tracker) co_await desktop->loadDays(week, tracker);
                            });
    }
    // Moves on without waiting for the reload. The count shown first may therefore change as the
    // watched signals arrive.
    setStep(Step::review);
}

void AgentLogsOnboardingModel::close()
{
    if (m_desktop) m_desktop->setOnboarding(false);
}

void AgentLogsOnboardingModel::reviewLastWeek()
{
    close();
    // The day review's recent days: the seven days from six days ago to today.
    if (m_desktop && m_tracker) m_desktop->openDayReview(days());
}

// With a week of 7 days, 1 gives "1 suggestion from the last 7 days" and 3 gives "3 suggestions
// from the last 7 days". Zero and negative counts give the sentence for nothing to review.
QString AgentLogsOnboardingModel::reviewHeading(qint64 count)
{
    if (count <= 0) return QStringLiteral("Nothing to review from the last %1 days").arg(weekDays);
    return QStringLiteral("%1 %2 from the last %3 days")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("suggestion") : QStringLiteral("suggestions"))
        .arg(weekDays);
}

QString AgentLogsOnboardingModel::reviewButtonTitle() const
{
    return m_reviewCount > 0 ? QStringLiteral("Review Last Week (%1)").arg(m_reviewCount) : QString();
}

QVariantList AgentLogsOnboardingModel::ways()
{
    const auto way = [](const char* symbol, const char* title, const char* caption) {
        return QVariantMap{{QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("title"), QString::fromUtf8(title)},
                           {QStringLiteral("caption"), QString::fromUtf8(caption)}};
    };
    // These are fixed words: the 60% and the two prompts are not read from the advisor, so a
    // change to its limits has to be made here by hand.
    return {way("tray.full", "Where suggestions wait",
                "In the day's review. Open it from the menu bar, a day's header in the list or calendar, or the card "
                "above the timer the next morning."),
            way("bell", "When the app interrupts",
                "Only when the timer stops, and only for splits where the logs cover at least 60% of the time with "
                "two or more prompts per project."),
            way("waveform.path", "Reading a suggestion",
                "Ticks are prompts, bars are agent attention, hatched is time the logs don't cover.")};
}

// Many signals lead here, often without a difference, so `reviewChanged` goes out only when the
// count or the summary has changed. Without a desktop or tracker both fall back to zero and empty.
void AgentLogsOnboardingModel::updateReview()
{
    int count = 0;
    QString summary;
    if (m_desktop && m_tracker) {
        const auto items = m_desktop->reviewItems(days(), *m_tracker);
        count = int(items.size());
        if (count > 0) summary = m_desktop->dayReviewService().summaryText(items);
    }
    // The count alone isn't enough: one suggestion may go and another come, leaving the number the
    // same but the summary different.
    if (count == m_reviewCount && summary == m_reviewSummary) return;
    m_reviewCount = count;
    m_reviewSummary = summary;
    emit reviewChanged();
}

QVariant AgentLogsOnboardingModel::branchRulesValue() const
{
    // An invalid value tells QML that no repository is open in the rules editor.
    if (!m_branchRules) return {};
    QVariantMap value = BranchRulesEditorModel::repositoryValue(*m_branchRules);
    // The row's project, picked and not saved yet, is the other branches' in
    // the editor and in its preview.
    const auto choice = m_choices.find(choiceKey(*m_branchRules));
    if (choice != m_choices.end() && choice->second && *choice->second != ignoreChoice)
        value.insert(QStringLiteral("projectId"), *choice->second);
    return value;
}

void AgentLogsOnboardingModel::editBranchRules(const QString& choiceKey)
{
    if (!m_findings) return;
    // Matches by identity only, so a repository that is listed under its bare key doesn't open the
    // editor. The repository is copied, which keeps the open editor independent of later findings.
    for (const auto& listed : m_findings->repositories)
        if (listed.repository.identity == choiceKey) {
            m_branchRules = listed.repository;
            emit branchRulesChanged();
            return;
        }
}

void AgentLogsOnboardingModel::closeBranchRules()
{
    if (!m_branchRules) return;
    m_branchRules.reset();
    emit branchRulesChanged();
    // Links may have changed while the editor was open, so the rows take over what the advisor now
    // holds.
    refreshChoices();
}

// Where a repository has a saved link, that link replaces the row's choice: a row on "a" whose
// saved project is now "b" moves to "b". Choices for repositories without a saved link stay as
// picked.
void AgentLogsOnboardingModel::refreshChoices()
{
    if (!m_desktop || !m_desktop->splits()) return;
    bool changed = false;
    for (const auto& [identity, projectId] : m_desktop->splits()->chosen()) {
        const auto entry = m_choices.find(identity);
        // Only keys that already have a choice are updated; linked repositories without one are
        // not added.
        if (entry == m_choices.end() || entry->second == projectId) continue;
        entry->second = projectId;
        changed = true;
    }
    if (!changed) return;
    updateRows();
    emit choicesChanged();
}

void AgentLogsOnboardingModel::updateRows()
{
    std::vector<OnboardingRepositoryRow> rows;
    if (m_findings) {
        double largest = 0;
        for (const auto& listed : m_findings->repositories) largest = std::max(largest, listed.attention);
        // Keeps the division below from being zero by zero when no repository has attention; each
        // bar then gets the smallest width.
        if (!(largest > 0)) largest = 1;
        for (const auto& listed : m_findings->repositories) {
            const ActivityRepository& r = listed.repository;
            OnboardingRepositoryRow row;
            row.choiceKey = choiceKey(r);
            row.id = row.choiceKey;
            row.key = r.key;
            row.name = r.name;
            row.origin = r.origin.value_or(QString());
            row.identity = r.identity.value_or(QString());
            row.attention = QuorvelKit::Durations::short_(listed.attention);
            // Widths are relative to the busiest repository, which gets 120. Against 7200 seconds,
            // 1800 give 30, while 60 would give 1 and are raised to 4 so the bar stays visible.
            row.barWidth = std::max(4.0, 120.0 * listed.attention / largest);
            const auto choice = m_choices.find(row.choiceKey);
            // No choice yet and a chosen "No Project" look the same in the row: both are the empty
            // string.
            row.choice = choice != m_choices.end() ? choice->second.value_or(QString()) : QString();
            const QuorvelAPI::ProjectResponse* project =
                m_tracker && !row.choice.isEmpty() && row.choice != ignoreChoice
                    ? m_tracker->catalog().project(row.choice)
                    : nullptr;
            // Without a project, or with one the catalog doesn't know, the colour comes from the
            // repository's key, so it doesn't depend on the row's position.
            row.dot = project ? colorFromHex(project->color) : repositoryColor(r.key);
            rows.push_back(std::move(row));
        }
        // Marked after the loop, when the final row is known; an empty list has no row to mark.
        if (!rows.empty()) rows.back().last = true;
    }
    // Also runs without findings and then empties the list.
    m_rows.setRows(std::move(rows));
}

} // namespace Quorvel

#include "moc_AgentLogsOnboardingModel.cpp"
