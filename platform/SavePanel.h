#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace QuorvelPlatform {

// The system's question where to save a file: it offers `proposedName`,
// limits the choice to files of `extension` ("csv", "xlsx", "pdf") and lets
// the user make folders. The path chosen, or none when the user cancels.
// The question does not block the event loop: the caller's task waits.
class SavePanel {
public:
    virtual ~SavePanel() = default;
    virtual QCoro::Task<std::optional<QString>> choosePath(QString proposedName, QString extension) = 0;
};

} // namespace QuorvelPlatform
