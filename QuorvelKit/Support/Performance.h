#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace QuorvelKit {

// Named performance intervals, logged under the category
// "com.quorvelhq.performance" (off by default). Tests install a recorder.
namespace Performance {

// What beginning an interval returns; ending it twice is reported.
struct IntervalState {
    QString name;
    quint64 id = 0;
    std::shared_ptr<std::atomic<bool>> ended;
};

// Receives "begin"/"end" with the interval's name, id and message.
using Recorder = std::function<void(const QString& phase, const QString& name, quint64 id, const QString& message)>;
void setRecorder(Recorder recorder);

IntervalState beginInterval(const QString& name);
// Ends the interval; a second end emits "[Error] Interval already ended".
void endInterval(const QString& name, const IntervalState& state);

// Runs `operation` inside an interval that ends on return and on throw.
template <typename F>
auto measure(const QString& name, F&& operation)
{
    struct Guard {
        QString name;
        IntervalState state;
        ~Guard() { endInterval(name, state); }
    } guard{name, beginInterval(name)};
    return std::forward<F>(operation)();
}

} // namespace Performance

} // namespace QuorvelKit
