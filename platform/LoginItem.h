#pragma once

#include <QString>

#include <optional>

namespace QuorvelPlatform {

// Opening the app when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Turns it on or off; the failure's description when that fails.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
    // Whether the app opens at login now.
    virtual bool status() const = 0;
};

// Kept in memory: tests say whether a change fails.
class MemoryLoginItem final : public LoginItem {
public:
    std::optional<QString> setEnabled(bool wanted) override
    {
        if (failure) return failure;
        enabled = wanted;
        return std::nullopt;
    }
    bool status() const override { return enabled; }

    bool enabled = false;
    std::optional<QString> failure;
};

} // namespace QuorvelPlatform
