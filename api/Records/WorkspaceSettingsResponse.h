/*
 * Holds the settings as reported, with the same keys as WorkspaceSettingsRequest except
 * defaultHourlyRateFrom, which exists only in the request.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A workspace's settings and entry rules.
struct WorkspaceSettingsResponse {
    QString name;
    QString currency;
    // No value means that no default rate is given, which differs from a rate of 0.0; test it
    // before use.
    std::optional<double> defaultHourlyRate;
    // The flags start as false, so a default-built object imposes no rule. Unlike in the request,
    // "not set" cannot be told from false here.
    bool onlyAdminsCreateProjects{};
    bool onlyAdminsCreateTags{};
    std::optional<QString> lockedBefore; // day text; entries before it are locked for members
    bool requireDescription{};
    bool requireProject{};
    bool requireTask{};
    bool requireTag{};

    static constexpr auto fields()
    {
        using S = WorkspaceSettingsResponse;
        return std::tuple{field("name", &S::name),
                          field("currency", &S::currency),
                          field("defaultHourlyRate", &S::defaultHourlyRate),
                          field("onlyAdminsCreateProjects", &S::onlyAdminsCreateProjects),
                          field("onlyAdminsCreateTags", &S::onlyAdminsCreateTags),
                          field("lockedBefore", &S::lockedBefore),
                          field("requireDescription", &S::requireDescription),
                          field("requireProject", &S::requireProject),
                          field("requireTask", &S::requireTask),
                          field("requireTag", &S::requireTag)};
    }
    QUORVEL_RECORD(WorkspaceSettingsResponse)
};

} // namespace QuorvelAPI
