#pragma once

#include <QString>

#include <optional>

namespace QuorvelPlatform {

// The computer's name as the system shows it to the user.
class ComputerName {
public:
    virtual ~ComputerName() = default;
    // No value when the system gives none.
    virtual std::optional<QString> localizedName() const = 0;
};

} // namespace QuorvelPlatform
