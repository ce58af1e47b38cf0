/*
 * Finds the agent sessions whose summary differs from what was last sent, sends them in batches
 * and remembers a digest for each. An upload first settles from when to look, then asks the
 * session source, compares digests, sends, and records each answer before the next batch goes out.
 * The scan time moves forward only at the end, so an upload that fails midway looks at the same
 * period again and skips what was already recorded. The state is read and changed in jobs on the
 * executor, while the awaits between them leave room for other jobs.
 */
#include "ActivityUpload/ActivityUploader.h"

#include "Activity/AgentSessionUpload.h"
#include "AgentLogs/ActivityLedger.h"
#include "Coding/Codec.h"
#include "Support/PrivateFiles.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <exception>
#include <unordered_map>

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(QuorvelKit::ActivityUploader::State)

} // namespace QuorvelAPI

namespace QuorvelKit {

using QuorvelAPI::Instant;

std::optional<ActivityUploader::State> ActivityUploader::State::fromStored(const QByteArray& json)
{
    try {
        return QuorvelAPI::json::decodeBody<State>(json, QuorvelAPI::CodingOptions::localDocument());
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray ActivityUploader::State::toStored() const
{
    return QuorvelAPI::json::encodeBody(*this, QuorvelAPI::CodingOptions::localDocument());
}

// The actor's state: touched only by jobs on the executor.
struct ActivityUploader::Inner {
    std::optional<QString> file;
    State state;

    void save() const
    {
        if (!file) return;
        QByteArray bytes;
        try {
            bytes = state.toStored();
        } catch (...) {
            return;
        }
        try {
            makePrivateFolder(QFileInfo(*file).absolutePath());
        } catch (const std::filesystem::filesystem_error&) {
            return;
        }
        // The new text goes to a temporary file that replaces the old one on commit, so a write
        // that fails leaves the earlier state in place. Permissions are narrowed before any
        // content is written.
        QSaveFile out(*file);
        if (!out.open(QIODevice::WriteOnly)) return;
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(bytes);
        out.commit();
    }

    void load()
    {
        // Reset first, so that a missing or unreadable file leaves a fresh state and not a
        // mixture.
        state = State{};
        if (!file) return;
        QFile in(*file);
        if (!in.open(QIODevice::ReadOnly)) return;
        if (std::optional<State> read = State::fromStored(in.readAll())) state = std::move(*read);
    }

    void forget()
    {
        state = State{};
        if (file) QFile::remove(*file);
    }

    // Records the digests of values the server took or refused.
    void record(const std::vector<AgentSessionUpload>& values, const std::vector<QString>& digests)
    {
        for (size_t i = 0; i < values.size(); ++i) state.sent[values[i].sessionID] = digests[i];
        save();
    }
};

ActivityUploader::ActivityUploader(std::optional<QString> file, SerialExecutor::Mode mode)
    : m_file(file), m_inner(std::make_shared<Inner>()), m_executor(mode)
{
    // Loading is posted before any other job, and the later jobs count on finding the loaded
    // state. The member above took its own copy of the path, so moving the parameter here does not
    // empty it.
    m_executor.post([inner = m_inner, file = std::move(file)] {
        inner->file = file;
        inner->load();
    });
}

ActivityUploader::~ActivityUploader() = default;

std::optional<QString> ActivityUploader::fileURL()
{
    const std::optional<QString> ledger = ActivityLedger::defaultDirectory();
    if (!ledger) return std::nullopt;
    // For a ledger folder "/data/ledger" this gives "/data/AgentActivityUploads.json".
    return QFileInfo(*ledger).dir().filePath(QStringLiteral("AgentActivityUploads.json"));
}

QCoro::Task<void> ActivityUploader::forget()
{
    QFuture<void> done = m_executor.run([inner = m_inner] { inner->forget(); });
    co_await done;
}

QCoro::Task<void> ActivityUploader::save()
{
    QFuture<void> done = m_executor.run([inner = m_inner] { inner->save(); });
    co_await done;
}

QCoro::Task<ActivityUploader::State> ActivityUploader::state()
{
    QFuture<State> copy = m_executor.run([inner = m_inner] { return inner->state; });
    co_return co_await copy;
}

namespace {

struct Prepared {
    std::vector<AgentSessionUpload> values; // changed, oldest first
    std::vector<QString> digests;           // one per value
};

// The start of the first run, or the first touch for a session without runs. Both lists are in
// time order, so the front is the earliest.
std::optional<qint64> sortKey(const AgentSessionUpload& value)
{
    if (!value.runs.empty()) return value.runs.front().start;
    if (!value.touches.empty()) return value.touches.front();
    return std::nullopt;
}

} // namespace

QCoro::Task<ActivityUploader::Counts> ActivityUploader::upload(Instant syncedSince, bool titles,
                                                                QSet<AgentSource> sources,
                                                                IgnoredRepositories ignoring, Instant now,
                                                                SessionSource sessions, BatchSender send)
{
    // The frame keeps the actor's state alive, not `this`: the executor is
    // only reached through `inner`-holding jobs posted before any await.
    const std::shared_ptr<Inner> inner = m_inner;
    SerialExecutor& executor = m_executor;

    // Ordered copies of the unordered sets: std::includes below needs sorted ranges, and the state
    // stores std::set.
    const std::set<AgentSource> given(sources.begin(), sources.end());
    const std::set<QString> hashes(ignoring.hashes.begin(), ignoring.hashes.end());

    QFuture<Instant> started = executor.run([inner, syncedSince, titles, given, hashes, now] {
        State& s = inner->state;
        // Another start setting, title choice or parser version can change any summary, so the
        // digests are dropped as well and every session found counts as changed.
        if (!s.syncedSince || *s.syncedSince != syncedSince || s.titles != titles ||
            s.parserVersion != AgentSessionUpload::currentParserVersion) {
            s = State{.syncedSince = syncedSince, .titles = titles,
                      .parserVersion = AgentSessionUpload::currentParserVersion};
        }
        const std::set<AgentSource> previous =
            s.sources ? *s.sources : std::set<AgentSource>(AgentSources::allCases.begin(), AgentSources::allCases.end());
        // A source that was not read before may have old sessions, so the scan must go back the
        // full period. Going from {claude} to {claude, codex} resets the time; going back to
        // {claude} keeps it, since nothing new has to be found.
        if (!std::includes(previous.begin(), previous.end(), given.begin(), given.end())) s.scannedAt.reset();
        s.sources = given;
        // Any change of the ignored set alters the summaries of older sessions, so these have to
        // be found again. The digests stay, and sessions that come out the same are not sent
        // twice.
        if (s.ignored.value_or(std::set<QString>{}) != hashes) s.scannedAt.reset();
        s.ignored = hashes;
        // After a scan at 12:00:00 the next one starts at 11:59:00. Sessions seen twice because of
        // the overlap drop out by their digest.
        if (s.scannedAt) return s.scannedAt->addingSeconds(-overlap).value_or(*s.scannedAt);
        return now.addingSeconds(-lookback).value_or(now);
    });
    const Instant start = co_await started;

    // Tasks are bound to locals before they are awaited (GCC 12 destroyed
    // temporaries of co_await expressions twice).
    QCoro::Task<std::vector<Session>> collecting = sessions(start);
    std::vector<Session> found = co_await std::move(collecting);

    QFuture<Prepared> preparing = executor.run([inner, found = std::move(found), titles, ignoring, now] {
        State& s = inner->state;
        std::unordered_map<QString, bool> ignoredByKey;
        std::vector<std::pair<AgentSessionUpload, QString>> changed;
        for (const Session& pair : found) {
            bool ignored = false;
            // The answer is kept per repository key, so many sessions of one repository cost one
            // lookup. A session without a repository identity is never ignored.
            if (pair.repository.identity && !ignoring.hashes.isEmpty()) {
                auto known = ignoredByKey.find(pair.repository.key);
                if (known == ignoredByKey.end())
                    known = ignoredByKey.emplace(pair.repository.key, ignoring.contains(*pair.repository.identity)).first;
                ignored = known->second;
            }
            // The server knows a repository only by its hash for this
            // account; the remote or path it stands for never leaves.
            ActivityRepository sent = pair.repository;
            if (sent.identity)
                sent.identity = ignoring.account.isEmpty() ? std::nullopt
                                                           : std::optional(ignoring.hash(*sent.identity));
            AgentSessionUpload value = AgentSessionUpload::init(pair.session, sent, titles, ignored);
            // With no activity left there is nothing to send. Forgetting the digest makes the
            // session count as changed if activity appears again later.
            if (value.touches.empty() && value.runs.empty()) {
                s.sent.erase(value.sessionID);
                continue;
            }
            QString digest = value.digest();
            const auto recorded = s.sent.find(value.sessionID);
            // Refused sessions have a digest here too, so they are not offered again until their
            // summary changes.
            if (recorded != s.sent.end() && recorded->second == digest) continue;
            changed.emplace_back(std::move(value), std::move(digest));
        }
        // Sessions with the same start keep the order in which the source gave them.
        std::stable_sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) {
            return sortKey(a.first) < sortKey(b.first);
        });
        Prepared prepared;
        for (auto& [value, digest] : changed) {
            prepared.values.push_back(std::move(value));
            prepared.digests.push_back(std::move(digest));
        }
        // With nothing to send the scan is already complete, so its time is saved here; the caller
        // then returns before the sending loop.
        if (prepared.values.empty()) {
            s.scannedAt = now;
            inner->save();
        }
        return prepared;
    });
    const Prepared prepared = co_await preparing;
    if (prepared.values.empty()) co_return Counts{};

    Counts counts;
    const qsizetype total = qsizetype(prepared.values.size());
    // 250 changed sessions go out as 100, 100 and 50.
    for (qsizetype from = 0; from < total; from += batchSize) {
        const qsizetype to = std::min(total, from + batchSize);
        std::vector<AgentSessionUpload> batch(prepared.values.begin() + from, prepared.values.begin() + to);
        std::vector<QString> digests(prepared.digests.begin() + from, prepared.digests.begin() + to);

        // A flag carries the refusal out of the handler, because co_await is not allowed inside a
        // catch block. Any other error leaves the upload here, before this batch is recorded.
        bool rejected = false;
        QCoro::Task<void> sending = send(batch);
        try {
            co_await std::move(sending);
        } catch (const ActivityUploadRejected&) {
            rejected = true;
        }
        // A refused batch of one already names the bad session, so sending it again would tell
        // nothing new.
        if (!rejected || batch.size() == 1) {
            if (rejected) ++counts.refused;
            else counts.accepted += qint64(batch.size());
            // Written to the file after each batch, so a later failure does not cause these
            // sessions to be sent again.
            QFuture<void> recorded = executor.run([inner, batch, digests] { inner->record(batch, digests); });
            co_await recorded;
            continue;
        }
        // A refused batch: one at a time, so one bad session costs only itself.
        for (size_t i = 0; i < batch.size(); ++i) {
            std::vector<AgentSessionUpload> single{batch[i]};
            std::vector<QString> singleDigest{digests[i]};
            bool refused = false;
            QCoro::Task<void> sendingOne = send(single);
            try {
                co_await std::move(sendingOne);
            } catch (const ActivityUploadRejected&) {
                refused = true;
            }
            if (refused) ++counts.refused;
            else ++counts.accepted;
            QFuture<void> recorded =
                executor.run([inner, single, singleDigest] { inner->record(single, singleDigest); });
            co_await recorded;
        }
    }

    QFuture<void> finished = executor.run([inner, now] {
        // The time passed in by the caller, not the time of finishing: activity logged while the
        // upload ran falls after it and is found by the next scan.
        inner->state.scannedAt = now;
        inner->save();
    });
    co_await finished;
    co_return counts;
}

} // namespace QuorvelKit
