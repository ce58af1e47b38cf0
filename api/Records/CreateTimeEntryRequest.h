/*
 * Builds the body of a new entry by putting an id in front of the fields of an existing
 * TimeEntryRequest. The struct repeats those fields instead of nesting the other record, so they
 * sit at the same level as the id, and `with` does the copying.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/TimeEntryRequest.h"

namespace QuorvelAPI {

// The body that creates an entry: the id the client chose, then the nine
// fields of TimeEntryRequest under the same keys.
struct CreateTimeEntryRequest {
    std::optional<QString> id;
    std::optional<QString> description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::optional<std::vector<QString>> tagIds;
    std::optional<bool> isBillable;
    std::optional<std::vector<TimeShareRequest>> shares;
    std::optional<bool> describeParts;
    std::optional<Instant> start;
    std::optional<Instant> stop;

    static constexpr auto fields()
    {
        using S = CreateTimeEntryRequest;
        return std::tuple{field("id", &S::id),
                          field("description", &S::description),
                          field("projectId", &S::projectId),
                          field("taskId", &S::taskId),
                          field("tagIds", &S::tagIds),
                          field("isBillable", &S::isBillable),
                          field("shares", &S::shares),
                          field("describeParts", &S::describeParts),
                          field("start", &S::start),
                          field("stop", &S::stop)};
    }
    QUORVEL_RECORD(CreateTimeEntryRequest)

    // The creation of `body` under `id`, field by field.
    static CreateTimeEntryRequest with(QString id, const TimeEntryRequest& body)
    {
        // Ten entries here must equal the nine of TimeEntryRequest plus the id. A tenth field
        // there alone would make it 10 against 11 and stop the build. Only counts are compared, so
        // a field added to both structs must also be added to the list below.
        static_assert(std::tuple_size_v<decltype(fields())> ==
                          std::tuple_size_v<decltype(TimeEntryRequest::fields())> + 1,
                      "every field of TimeEntryRequest is copied here");
        // Designated initializers must follow the declaration order of the members. The id is
        // moved and always present, even when the string is empty; the body is const and copied,
        // so its absent fields stay absent.
        return CreateTimeEntryRequest{.id = std::move(id),
                                      .description = body.description,
                                      .projectId = body.projectId,
                                      .taskId = body.taskId,
                                      .tagIds = body.tagIds,
                                      .isBillable = body.isBillable,
                                      .shares = body.shares,
                                      .describeParts = body.describeParts,
                                      .start = body.start,
                                      .stop = body.stop};
    }
};

} // namespace QuorvelAPI
