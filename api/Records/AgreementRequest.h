/*
 * Carries the editable terms of an agreement, with only the name held as a plain value. Kind,
 * startsOn and billsOverage are optional here but plain in AgreementResponse, so copying a request
 * into a response type must decide what an absent value becomes.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/AgreementKind.h"
#include "Records/AgreementPeriod.h"

namespace QuorvelAPI {

// The body that creates or changes an agreement of a project.
struct AgreementRequest {
    QString name;
    std::optional<AgreementKind> kind;
    std::optional<double> amount;
    std::optional<double> hours;
    std::optional<AgreementPeriod> period;
    std::optional<QString> startsOn;             // day as text
    std::optional<QString> endsOn;               // day as text
    // Three states: absent, false and true. Test has_value() first, since an absent value is not
    // the same as false.
    std::optional<bool> billsOverage;
    // An absent list and an empty list are different values.
    std::optional<std::vector<QString>> taskIds; // tasks the agreement covers
    std::optional<bool> createTask;

    static constexpr auto fields()
    {
        using S = AgreementRequest;
        return std::tuple{field("name", &S::name),
                          field("kind", &S::kind),
                          field("amount", &S::amount),
                          field("hours", &S::hours),
                          field("period", &S::period),
                          field("startsOn", &S::startsOn),
                          field("endsOn", &S::endsOn),
                          field("billsOverage", &S::billsOverage),
                          field("taskIds", &S::taskIds),
                          field("createTask", &S::createTask)};
    }
    QUORVEL_RECORD(AgreementRequest)
};

} // namespace QuorvelAPI
