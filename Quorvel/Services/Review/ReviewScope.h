#pragma once

#include "Time/DayKey.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Quorvel {

// The days a day review covers, in the order its opener gave them. The main
// window only holds it and hands it to the review screen.
struct ReviewScope {
    std::vector<QuorvelKit::DayKey> days;

    // The days' texts joined with ",": the same days in another order are
    // another scope.
    QString id() const
    {
        QStringList texts;
        for (const QuorvelKit::DayKey& day : days) texts.append(day.description());
        return texts.join(u',');
    }

    friend bool operator==(const ReviewScope&, const ReviewScope&) = default;
};

} // namespace Quorvel
