#pragma once

#include "Workspace/Tracker.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace Quorvel {

// Registers the core's tracker for QML, so models type their `tracker`
// inputs `QuorvelKit::Tracker*` and views hand it down as they get it (the
// app model's `tracker`). Views never make one.
struct TrackerForeign {
    Q_GADGET
    QML_FOREIGN(QuorvelKit::Tracker)
    QML_NAMED_ELEMENT(Tracker)
    QML_UNCREATABLE("The app model makes the tracker of the current workspace.")
};

} // namespace Quorvel
