#include "Support/Performance.h"

#include <QLoggingCategory>

#include <atomic>
#include <mutex>

namespace QuorvelKit::Performance {

namespace {

Q_LOGGING_CATEGORY(performanceLog, "com.quorvelhq.performance", QtWarningMsg)

std::mutex recorderMutex;
Recorder& recorder()
{
    static Recorder r;
    return r;
}
std::atomic<quint64> nextID{1};

void emitPhase(const QString& phase, const QString& name, quint64 id, const QString& message)
{
    qCDebug(performanceLog).noquote() << phase << name << id << message;
    std::lock_guard lock(recorderMutex);
    if (recorder()) recorder()(phase, name, id, message);
}

} // namespace

void setRecorder(Recorder r)
{
    std::lock_guard lock(recorderMutex);
    recorder() = std::move(r);
}

IntervalState beginInterval(const QString& name)
{
    IntervalState state{name, nextID.fetch_add(1), std::make_shared<std::atomic<bool>>(false)};
    emitPhase(QStringLiteral("begin"), name, state.id, {});
    return state;
}

void endInterval(const QString& name, const IntervalState& state)
{
    const bool already = state.ended && state.ended->exchange(true);
    emitPhase(QStringLiteral("end"), name, state.id,
              already ? QStringLiteral("[Error] Interval already ended") : QString());
}

} // namespace QuorvelKit::Performance
