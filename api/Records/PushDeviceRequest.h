/*
 * Carries a device's push settings, pairing each member with its key text in fields().
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A device's push registration.
struct PushDeviceRequest {
    bool sandbox{};
    // Separately optional from the entry id below; this type does not enforce that both come
    // together.
    std::optional<QString> liveActivityToken;
    std::optional<QString> liveActivityEntryId;

    static constexpr auto fields()
    {
        using S = PushDeviceRequest;
        return std::tuple{field("sandbox", &S::sandbox),
                          field("liveActivityToken", &S::liveActivityToken),
                          field("liveActivityEntryId", &S::liveActivityEntryId)};
    }
    QUORVEL_RECORD(PushDeviceRequest)
};

} // namespace QuorvelAPI
