#pragma once

#include <QString>

namespace Quorvel {

// Which stretch of time a day review covers. The main window only holds it
// and hands it to the review screen.
struct ReviewScope {
    QString id;
    friend bool operator==(const ReviewScope&, const ReviewScope&) = default;
};

} // namespace Quorvel
