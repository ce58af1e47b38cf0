#pragma once

#include "Coding/Record.h"
#include "Records/AgreementKind.h"
#include "Records/AgreementPeriod.h"

namespace QuorvelAPI {

// An agreement of a project: a fixed price or a retainer.
struct AgreementResponse {
    QString id;
    QString projectId;
    QString name;
    AgreementKind kind{};
    std::optional<double> amount;
    std::optional<double> hours;
    std::optional<AgreementPeriod> period;
    QString startsOn;              // day as text
    std::optional<QString> endsOn; // day as text; none = no last day
    bool billsOverage{};
    std::vector<QString> taskIds;  // tasks the agreement covers
    bool isOver{};                 // as the server judges it

    static constexpr auto fields()
    {
        using S = AgreementResponse;
        return std::tuple{field("id", &S::id),
                          field("projectId", &S::projectId),
                          field("name", &S::name),
                          field("kind", &S::kind),
                          field("amount", &S::amount),
                          field("hours", &S::hours),
                          field("period", &S::period),
                          field("startsOn", &S::startsOn),
                          field("endsOn", &S::endsOn),
                          field("billsOverage", &S::billsOverage),
                          field("taskIds", &S::taskIds),
                          field("isOver", &S::isOver)};
    }
    QUORVEL_RECORD(AgreementResponse)
};

} // namespace QuorvelAPI
