#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Changes the user's full name and time zone, sent as given.
struct ProfileRequest {
    QString fullName;
    QString timeZone; // an IANA zone identifier

    static constexpr auto fields()
    {
        using S = ProfileRequest;
        return std::tuple{field("fullName", &S::fullName),
                          field("timeZone", &S::timeZone)};
    }
    QUORVEL_RECORD(ProfileRequest)
};

} // namespace QuorvelAPI
