#pragma once

#include "Activity/ActivityDay.h"
#include "Coding/Instant.h"
#include "Entries/SplitPart.h"
#include "Splitting/SplitSuggestion.h"
#include "Time/DateInterval.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// How the split of an entry goes stale while agents keep working: one of its
// projects goes quiet while the others carry on, or a project outside the
// split joins. Pure functions over the activity behind the entry.
namespace QuorvelKit::SplitDrift {

inline constexpr double quietSeconds = 1800;  // idle time of a quiet part; the window of the others' work
inline constexpr double othersSeconds = 600;  // the least work of the others in that window
inline constexpr double joinSeconds = 900;    // the least time of a joining project; the window's second half

// The change, always at a whole minute.
struct Drift {
    // These parts went quiet at `at`, in the order of the entry's parts.
    struct Quiet {
        std::vector<QString> ids;
        QuorvelAPI::Instant at;
        friend bool operator==(const Quiet&, const Quiet&) = default;
    };
    // This project, not part of the split, joined at `at`.
    struct Joined {
        QString id;
        QuorvelAPI::Instant at;
        friend bool operator==(const Joined&, const Joined&) = default;
    };
    std::variant<Quiet, Joined> value;

    static Drift quiet(std::vector<QString> ids, QuorvelAPI::Instant at) { return Drift{Quiet{std::move(ids), at}}; }
    static Drift joined(QString id, QuorvelAPI::Instant at) { return Drift{Joined{std::move(id), at}}; }

    QuorvelAPI::Instant moment() const
    {
        return std::visit([](const auto& drift) { return drift.at; }, value);
    }

    friend bool operator==(const Drift&, const Drift&) = default;
};

// Agent time on a project.
using ProjectRange = std::pair<QString, DateInterval>;

// The drift of an entry split over `partIds` (repeats count once) from
// `start` to `end`, held as current since `since`; none while the split holds.
std::optional<Drift> drift(const std::vector<QString>& partIds, QuorvelAPI::Instant start, QuorvelAPI::Instant since,
                           QuorvelAPI::Instant end, const std::vector<ActivityDay>& days,
                           const SplitSuggestion::Placement& place);

// The parts that hold from the drift's moment on.
std::vector<SplitPart> applying(const std::vector<SplitPart>& parts, const Drift& drift,
                                const std::function<bool(const QString&)>& isBillable);

// Seconds of the ranges on projects in `projects` inside `window`.
double activeSeconds(const QSet<QString>& projects, const DateInterval& window,
                     const std::vector<ProjectRange>& ranges);

// `moment` on the nearest whole minute, only when that lies strictly inside
// `interval`.
std::optional<QuorvelAPI::Instant> roundedMoment(QuorvelAPI::Instant moment, const DateInterval& interval);

} // namespace QuorvelKit::SplitDrift
