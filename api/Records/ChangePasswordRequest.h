/*
 * Carries the old and new password as plain strings. Neither can be absent, only empty, and
 * nothing here compares them.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Changes the signed-in user's password.
struct ChangePasswordRequest {
    QString currentPassword;
    QString newPassword;

    static constexpr auto fields()
    {
        using S = ChangePasswordRequest;
        return std::tuple{field("currentPassword", &S::currentPassword),
                          field("newPassword", &S::newPassword)};
    }
    QUORVEL_RECORD(ChangePasswordRequest)
};

} // namespace QuorvelAPI
