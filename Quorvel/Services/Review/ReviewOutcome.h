#pragma once

#include "Services/Review/ReviewItem.h"
#include "Services/SplitApplier/SavedChange.h"

#include <QString>

#include <variant>

namespace Quorvel {

// What the user did with one item of the day review.
struct ReviewOutcome {
    // Saved in one click: the text that says what was saved, and the change.
    struct Taken {
        QString text;
        SavedChange change;
        friend bool operator==(const Taken&, const Taken&) = default;
    };
    // Saved through the editor.
    struct Changed {
        friend bool operator==(const Changed&, const Changed&) = default;
    };
    // Put off.
    struct NotNow {
        friend bool operator==(const NotNow&, const NotNow&) = default;
    };
    using Kind = std::variant<Taken, Changed, NotNow>;

    ReviewItem item;
    Kind kind;

    friend bool operator==(const ReviewOutcome&, const ReviewOutcome&) = default;
};

} // namespace Quorvel
