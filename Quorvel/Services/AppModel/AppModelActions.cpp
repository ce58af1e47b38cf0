// The app model's everyday actions: the timer actions every screen uses, the
// handling of changes the server refused and of changes live sync announced,
// and the refresh runs.

#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppAccount.h"
#include "Services/AppModel/AppModelOptions.h"

#include "Entries/EntryChange.h"
#include "Entries/EntryDetails.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Support/Async.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::Tracker;

namespace {

const QString startFailed = QStringLiteral("Couldn't start the timer.");
const QString stopFailed = QStringLiteral("Couldn't stop the timer.");

// A stop this far behind the model's now was asked for a moment of its own.
constexpr qint64 pastStopMicros = 1'000'000;

} // namespace

void AppModel::showFailure(std::exception_ptr error, const QString& fallback)
{
    QString text = QuorvelKit::errorDescription(error);
    if (text.isEmpty()) text = fallback;
    m_notices->show(text, Notice::Kind::error);
}

// ---- Timer actions ----

QCoro::Task<bool> AppModel::startTimer(QuorvelKit::EntryDetails details)
{
    askKeyringAgain();
    const QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return false;
    QPointer<AppModel> self(this);
    std::exception_ptr failure;
    try {
        co_await tracker->startTimer(std::move(details), now());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    if (self) showFailure(failure, startFailed);
    co_return false;
}

QCoro::Task<bool> AppModel::stopTimer(Instant at)
{
    askKeyringAgain();
    const QPointer<Tracker> tracker = this->tracker();
    if (!tracker) co_return false;
    QPointer<AppModel> self(this);
    const Tracker::StopOutcome outcome = co_await tracker->stopTimer(at);
    if (std::holds_alternative<Tracker::StopOutcome::Stopped>(outcome.value)) co_return true;
    if (!self) co_return false;

    if (const auto* failed = std::get_if<Tracker::StopOutcome::Failed>(&outcome.value)) {
        showFailure(failed->error, stopFailed);
        co_return false;
    }
    const auto& needs = std::get<Tracker::StopOutcome::NeedsDetails>(outcome.value);
    m_notices->show(QStringLiteral("Add the details this workspace requires to stop the timer."),
                    Notice::Kind::error);
    EntryEditing editing;
    editing.entry = needs.entry;
    editing.stopping = true;
    // Against the model's own clock, the one `at` was read from: a stop
    // asked for "now" never becomes a stale stop time, however far the
    // device's clock is off.
    if (static_cast<__int128>(now().micros) - at.micros > pastStopMicros) editing.stopAt = at;
    setEditing(std::move(editing));
    co_return false;
}

QCoro::Task<void> AppModel::toggleTimer()
{
    const std::optional<TimeEntryResponse> running = tracker() ? tracker()->running() : std::nullopt;
    if (running)
        co_await stopTimer(now());
    else
        co_await startTimer(QuorvelKit::EntryDetails{});
}

QCoro::Task<void> AppModel::continueLastEntry()
{
    const QPointer<Tracker> tracker = this->tracker();
    std::optional<TimeEntryResponse> picked;
    if (tracker) {
        for (const TimeEntryResponse& entry : tracker->entries()) {
            if (!entry.stop) continue;
            // Of equal starts the first listed stays.
            if (!picked || entry.start > picked->start) picked = entry;
        }
    }
    if (!picked) {
        m_notices->show(QStringLiteral("There is no entry to continue yet."), Notice::Kind::error);
        co_return;
    }

    QPointer<AppModel> self(this);
    const QString description = picked->description;
    std::exception_ptr failure;
    try {
        co_await tracker->continueEntry(std::move(*picked));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showFailure(failure, startFailed);
        co_return;
    }
    m_notices->show(QStringLiteral("Continuing ")
                        + QuorvelKit::ShownText::quoted(description.isEmpty() ? QStringLiteral("No description") : description),
                    Notice::Kind::success);
}

// ---- What the account's services report ----

void AppModel::handleRejection(const QuorvelKit::EntryChange& change, std::exception_ptr error, bool waits)
{
    Q_UNUSED(change);
    // A waiting submitter (a stop of the timer) says it in its own words.
    if (!waits)
        m_notices->show(QStringLiteral("A change couldn't be saved: ") + QuorvelKit::errorDescription(error),
                        Notice::Kind::error);
    requestRefresh(false, true);
}

void AppModel::handleSyncChange(const QString& topic, const std::optional<QString>& userId)
{
    if (topic == QLatin1String("entries")) {
        // Without a user on either side the change counts as the user's own.
        const std::optional<QString> signedIn = m_me ? std::optional<QString>(m_me->id) : std::nullopt;
        requestRefresh(false, userId == signedIn);
    } else if (topic == QLatin1String("catalog")) {
        requestRefresh(false, true);
    } else if (topic == QLatin1String("billing") || topic == QLatin1String("team")) {
        requestRefresh(false, false);
    } else if (topic == QLatin1String("settings")) {
        requestRefresh(true, true);
    } else if (topic == QLatin1String("me")) {
        requestRefresh(true, false);
    } else if (topic == QLatin1String("agentActivity")) {
        setAgentActivityRevision(m_agentActivityRevision + 1);
    } else if (topic == QLatin1String("agentProposals")) {
        setAgentProposalsRevision(m_agentProposalsRevision + 1);
    }
}

// ---- Refresh ----

void AppModel::requestRefresh(bool account, bool tracker) { m_account->requestRefresh(account, tracker); }

QCoro::Task<void> AppModel::refreshNow() { return m_account->refreshNow(); }

QCoro::Task<void> AppModel::refreshIfStale()
{
    // The user came back to the app.
    askKeyringAgain();
    return m_account->refreshIfStale();
}

} // namespace Quorvel
