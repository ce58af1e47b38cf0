// Timer and entry changes through the outbox, and the outbox's reports.
#include "Workspace/TrackerChanges.h"

#include "Connection/APIError.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Workspace/EntryRules.h"
#include "Workspace/Tracker.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace QuorvelKit {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;

namespace TrackerChanges {

// The id is made on this side before anything is sent, so startTimer and createEntry can return it
// even when the outbox answers without an entry.
QString newEntryId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The missing stop is what makes the new entry a running one; continuing builds on this too, while
// create takes whatever stop its request holds.
EntryChange start(const QString& workspaceId, EntryDetails details, Instant start, QString id)
{
    return EntryChange::create(
        EntryRequest{.details = std::move(details), .start = start, .stop = std::nullopt, .describeParts = std::nullopt},
        std::move(id), workspaceId);
}

EntryChange stop(const TimeEntryResponse& running, Instant at)
{
    // A stop never lies before the start, so the length cannot be negative. With a start of 10:00
    // and `at` of 09:58, the entry stops at 10:00 with length zero.
    return EntryChange::stop(std::max(at, running.start), running.id, running.workspaceId, running.version);
}

EntryChange update(const TimeEntryResponse& entry, EntryRequest request)
{
    return EntryChange::update(std::move(request), entry.id, entry.workspaceId, entry.version);
}

EntryChange save(const QString& workspaceId, const std::optional<TimeEntryResponse>& existing, EntryRequest request,
                 QString id)
{
    // With an existing entry, both workspaceId and id go unused: the update keeps the entry's own
    // id, workspace and version.
    if (existing) return update(*existing, std::move(request));
    return create(workspaceId, std::move(request), std::move(id));
}

// The new entry goes under the given workspace, which need not be the one the old entry belongs
// to; duplicate keeps the entry's own instead. Only the details are taken over, not the times or
// the version.
EntryChange continuing(const QString& workspaceId, const TimeEntryResponse& entry, Instant now, QString id)
{
    return start(workspaceId, details(entry), now, std::move(id));
}

std::optional<EntryChange> duplicate(const TimeEntryResponse& entry, QString id)
{
    // A copy without a stop would be a second running entry, so there is no change to submit.
    if (!entry.stop) return std::nullopt;
    return EntryChange::create(
        EntryRequest{.details = details(entry), .start = entry.start, .stop = entry.stop, .describeParts = std::nullopt},
        std::move(id), entry.workspaceId);
}

EntryChange remove(const TimeEntryResponse& entry)
{
    return EntryChange::delete_(entry.id, entry.workspaceId, entry.version);
}

EntryChange create(const QString& workspaceId, EntryRequest request, QString id)
{
    return EntryChange::create(std::move(request), std::move(id), workspaceId);
}

EntryChange removeById(const QString& workspaceId, QString id, const std::optional<TimeEntryResponse>& visible)
{
    // Without a visible entry no version is known, and the delete is built with none rather than
    // refused.
    std::optional<QString> version;
    if (visible) version = visible->version;
    return EntryChange::delete_(std::move(id), workspaceId, std::move(version));
}

} // namespace TrackerChanges

// An ordinary function, not a coroutine: without an outbox it throws at the call itself, before
// there is a task to await. Callers that want to handle this error must have the call inside their
// try block, as stopTimer does.
QCoro::Task<std::optional<TimeEntryResponse>> Tracker::submit(EntryChange change) const
{
    if (!m_outbox)
        throw StoreError(QStringLiteral("The change was not saved: this account is no longer open."));
    return m_outbox->submit(std::move(change));
}

// Each operation makes its change and the outbox's task named values before
// it awaits (no temporaries live across the suspension), and touches no
// member after it: the tracker may be gone when the outbox answers.

QCoro::Task<QString> Tracker::startTimer(EntryDetails details, Instant start)
{
    QString id = TrackerChanges::newEntryId();
    // The id is copied into the change, not moved, because it is still needed as the result after
    // the await.
    EntryChange change = TrackerChanges::start(m_workspace.id, std::move(details), start, id);
    auto call = submit(std::move(change));
    co_await std::move(call);
    co_return id;
}

// Reports every result as a StopOutcome instead of throwing. Stopped also covers the case that
// nothing was running; NeedsDetails carries the entry whose fields are to be filled in; Failed
// carries the original exception.
QCoro::Task<Tracker::StopOutcome> Tracker::stopTimer(Instant at)
{
    // Declared outside the try block because the code after it still needs the entry to build
    // NeedsDetails.
    std::optional<TimeEntryResponse> running;
    std::exception_ptr failure;
    try {
        running = this->running();
        if (!running) co_return StopOutcome{StopOutcome::Stopped{}};
        // The rules of this workspace, also for a running entry of another.
        if (const std::optional<EntryRules> current = rules()) {
            // Checked before the change is made, so an entry with missing fields is never
            // submitted. When no rules are known the check is skipped, and a refusal for missing
            // details is recognised further down.
            const auto missing = current->missingFields(details(*running), m_catalog.project(running->projectId));
            if (!missing.empty()) co_return StopOutcome{StopOutcome::NeedsDetails{*running}};
        }
        EntryChange change = TrackerChanges::stop(*running, at);
        auto call = submit(std::move(change));
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return StopOutcome{StopOutcome::Stopped{}};
    // The kept exception is thrown again only to learn its type. An APIError about missing details
    // becomes NeedsDetails, as if the check above had found it; any other error leaves the flag
    // false and ends as Failed.
    bool needsDetails = false;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        needsDetails = running && isMissingDetails(error);
    } catch (...) {
    }
    if (needsDetails) co_return StopOutcome{StopOutcome::NeedsDetails{*running}};
    co_return StopOutcome{StopOutcome::Failed{failure}};
}

QCoro::Task<void> Tracker::updateRunning(std::function<void(EntryRequest&)> edit)
{
    // A copy, so the request and the version sent with it come from the same state of the entry,
    // whatever the tracker's running entry becomes later. With nothing running, edit is not
    // called.
    const std::optional<TimeEntryResponse> running = this->running();
    if (!running) co_return;
    EntryRequest request = EntryRequest::fromEntry(*running);
    if (edit) edit(request);
    co_await update(*running, std::move(request));
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the caller goes on.
QCoro::Task<void> Tracker::update(TimeEntryResponse entry, EntryRequest request)
{
    EntryChange change = TrackerChanges::update(entry, std::move(request));
    auto call = submit(std::move(change));
    co_await std::move(call);
}

QCoro::Task<Tracker::SaveOutcome> Tracker::save(std::optional<TimeEntryResponse> existing, EntryRequest request,
                                                QString newId)
{
    EntryChange change = TrackerChanges::save(m_workspace.id, existing, std::move(request), std::move(newId));
    auto call = submit(std::move(change));
    // An answer with an entry counts as saved, one without as waiting. A failure is neither: it
    // leaves as an exception.
    const std::optional<TimeEntryResponse> answer = co_await std::move(call);
    co_return answer ? SaveOutcome::saved : SaveOutcome::waiting;
}

QCoro::Task<void> Tracker::continueEntry(TimeEntryResponse entry)
{
    EntryChange change = TrackerChanges::continuing(m_workspace.id, entry, now(), TrackerChanges::newEntryId());
    auto call = submit(std::move(change));
    co_await std::move(call);
}

QCoro::Task<void> Tracker::duplicate(TimeEntryResponse entry)
{
    std::optional<EntryChange> change = TrackerChanges::duplicate(entry, TrackerChanges::newEntryId());
    // A running entry is not copied, and the caller gets no error for it.
    if (!change) co_return;
    auto call = submit(std::move(*change));
    co_await std::move(call);
}

QCoro::Task<void> Tracker::delete_(TimeEntryResponse entry)
{
    EntryChange change = TrackerChanges::remove(entry);
    auto call = submit(std::move(change));
    co_await std::move(call);
}

QCoro::Task<QString> Tracker::createEntry(EntryRequest request)
{
    QString id = TrackerChanges::newEntryId();
    EntryChange change = TrackerChanges::create(m_workspace.id, std::move(request), id);
    auto call = submit(std::move(change));
    co_await std::move(call);
    co_return id;
}

QCoro::Task<void> Tracker::deleteById(QString id)
{
    // Looked up before the next line moves the id away, and held as a copy.
    const std::optional<TimeEntryResponse> visible = entry(id);
    EntryChange change = TrackerChanges::removeById(m_workspace.id, std::move(id), visible);
    auto call = submit(std::move(change));
    co_await std::move(call);
}

void Tracker::applySent(const EntryChange& change, const std::optional<TimeEntryResponse>& answer)
{
    const Instant at = now();
    // The server's entries are changed first, because writeSnapshot copies them as soon as it is
    // called.
    changeServer([&](ServerEntries& server) { server.applySent(change, answer, at); });
    // The snapshot keeps the version the server answered: a change made on
    // it at the next start is no conflict with this one.
    writeSnapshot();
}

void Tracker::applyServerEntry(const TimeEntryResponse& entry)
{
    changeServer([&](ServerEntries& server) { server.applyServerEntry(entry); });
    // The task is not awaited. A QCoro task starts at once, so the snapshot is taken before this
    // method returns and only the write is left to finish later.
    writeSnapshot();
}

} // namespace QuorvelKit
