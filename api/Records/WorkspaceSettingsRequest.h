/*
 * Holds a settings change in which name and currency are plain members and the rest are optional,
 * so a request that alters one rule still carries both texts.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Changes a workspace's settings; only name and currency are required.
struct WorkspaceSettingsRequest {
    // A default-built request has an empty name and currency, so fill in both before sending.
    QString name;
    QString currency;
    std::optional<double> defaultHourlyRate;
    std::optional<QString> defaultHourlyRateFrom;
    // Three states matter for these flags: true, false and not set. WorkspaceSettingsResponse has
    // plain bools for the same rules, so copying from it sets every flag.
    std::optional<bool> onlyAdminsCreateProjects;
    std::optional<bool> onlyAdminsCreateTags;
    std::optional<QString> lockedBefore;
    std::optional<bool> requireDescription;
    std::optional<bool> requireProject;
    std::optional<bool> requireTask;
    std::optional<bool> requireTag;

    static constexpr auto fields()
    {
        using S = WorkspaceSettingsRequest;
        return std::tuple{field("name", &S::name),
                          field("currency", &S::currency),
                          field("defaultHourlyRate", &S::defaultHourlyRate),
                          field("defaultHourlyRateFrom", &S::defaultHourlyRateFrom),
                          field("onlyAdminsCreateProjects", &S::onlyAdminsCreateProjects),
                          field("onlyAdminsCreateTags", &S::onlyAdminsCreateTags),
                          field("lockedBefore", &S::lockedBefore),
                          field("requireDescription", &S::requireDescription),
                          field("requireProject", &S::requireProject),
                          field("requireTask", &S::requireTask),
                          field("requireTag", &S::requireTag)};
    }
    QUORVEL_RECORD(WorkspaceSettingsRequest)
};

} // namespace QuorvelAPI
