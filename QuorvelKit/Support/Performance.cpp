/*
 * Sends begin, end and event marks to a logging category and to a recorder hook when one is set.
 * Marks appear only while the category's debug output is on, but an interval gets its id and
 * shared ended flag regardless, so one begun while it was off can still be ended correctly later.
 * The free functions forward to one shared signposter.
 */
#include "Support/Performance.h"

#include <QMutex>

#include <atomic>
#include <memory>

namespace QuorvelKit::Performance {

namespace {

std::atomic<int> made{0};
// Starts at 1, since events carry the id 0.
std::atomic<quint64> nextId{1};

QMutex recorderLock;
std::shared_ptr<const std::function<void(const Mark&)>> recorderHook;

void record(const Mark& mark)
{
    // The pointer is copied under the lock and called outside it: a recorder may call
    // `setRecorder` without deadlock, and a function replaced meanwhile lives until its call
    // returns.
    std::shared_ptr<const std::function<void(const Mark&)>> hook;
    {
        QMutexLocker locker(&recorderLock);
        hook = recorderHook;
    }
    if (hook) (*hook)(mark);
}

} // namespace

const QLoggingCategory& category()
{
    // QtInfoMsg is the lowest level enabled by default, so debug output starts off.
    static const QLoggingCategory performance("com.quorvelhq.performance", QtInfoMsg);
    return performance;
}

void setRecorder(std::function<void(const Mark&)> recorder)
{
    // An empty function is stored as null, which `record` skips.
    auto hook = recorder ? std::make_shared<const std::function<void(const Mark&)>>(std::move(recorder)) : nullptr;
    QMutexLocker locker(&recorderLock);
    recorderHook = std::move(hook);
}

Signposter::Signposter() { made.fetch_add(1, std::memory_order_relaxed); }

int Signposter::madeCount() { return made.load(std::memory_order_relaxed); }

Signposter& signposter()
{
    static Signposter shared;
    return shared;
}

quint64 Signposter::makeIntervalId() { return nextId.fetch_add(1, std::memory_order_relaxed); }

bool Signposter::isEnabled() const { return category().isDebugEnabled(); }

IntervalState Signposter::beginInterval(const char* name)
{
    IntervalState state{.name = name, .id = makeIntervalId(), .ended = std::make_shared<std::atomic<bool>>(false)};
    if (isEnabled()) {
        qCDebug(category, "begin \"%s\" id=%llu", name, static_cast<unsigned long long>(state.id));
        record(Mark{.kind = Mark::Kind::begin, .name = name, .id = state.id, .message = {}});
    }
    return state;
}

void Signposter::endInterval(const IntervalState& state)
{
    // The exchange comes before the enabled test, so an end made while marks are off still counts.
    // Of two racing ends exactly one sees false. A default-made state has no flag and counts as
    // already ended.
    const bool already = !state.ended || state.ended->exchange(true);
    if (!isEnabled()) return;
    const QString message = already ? QStringLiteral("[Error] Interval already ended") : QString();
    qCDebug(category).noquote().nospace() << "end \"" << state.name << "\" id=" << state.id
                                          << (already ? " " + message : QString());
    record(Mark{.kind = Mark::Kind::end, .name = state.name, .id = state.id, .message = message});
}

void Signposter::emitEvent(const char* name)
{
    if (!isEnabled()) return;
    qCDebug(category, "event \"%s\"", name);
    record(Mark{.kind = Mark::Kind::event, .name = name, .id = 0, .message = {}});
}

void Signposter::emitEvent(const char* name, const QString& message)
{
    if (!isEnabled()) return;
    qCDebug(category).noquote().nospace() << "event \"" << name << "\" " << message;
    record(Mark{.kind = Mark::Kind::event, .name = name, .id = 0, .message = message});
}

void event(const char* name) { signposter().emitEvent(name); }

void event(const char* name, const QString& message) { signposter().emitEvent(name, message); }

IntervalState beginInterval(const char* name) { return signposter().beginInterval(name); }

// The name argument is ignored; the mark uses the name stored in the state.
void endInterval(const char*, const IntervalState& state) { signposter().endInterval(state); }

} // namespace QuorvelKit::Performance
