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
    // Whether the system waits for the user to allow it (never on Linux).
    virtual bool requiresApproval() const { return false; }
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
    bool requiresApproval() const override { return approvalNeeded; }

    bool enabled = false;
    bool approvalNeeded = false;
    std::optional<QString> failure;
};

} // namespace QuorvelPlatform
