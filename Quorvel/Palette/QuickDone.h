#pragma once

#include "Coding/Instant.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace Quorvel {

// The palette's last committed change: what was done in the user's words,
// when it was recorded, and the operation that takes it back (which holds
// everything it needs). Fixed when made.
struct QuickDone {
    QString summary;
    QuorvelAPI::Instant at;
    std::function<QCoro::Task<void>()> undo;
};

} // namespace Quorvel
