/*
 * Carries one project's figures as plain data: the totals stand in members of their own, the split
 * lies in a list of agreements plus one value for the rest. fields() pairs each member with its
 * key text, and a member left out of that tuple has no key.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/AgreementProfitability.h"
#include "Records/OutsideAgreements.h"

namespace QuorvelAPI {

// One project's time, revenue, labor cost and profit, split by its agreements.
struct ProjectProfitability {
    QString projectId;
    QString name;
    QString color;
    // Empty when the project names no client, which is not the same as an empty text.
    std::optional<QString> clientId;
    bool isArchived{};
    qint64 trackedSeconds{};
    double revenue{};
    double laborCost{};
    double profit{};
    std::vector<AgreementProfitability> agreements;
    // Held by value, so it exists even when agreements is empty.
    OutsideAgreements outside;

    static constexpr auto fields()
    {
        using S = ProjectProfitability;
        return std::tuple{field("projectId", &S::projectId),
                          field("name", &S::name),
                          field("color", &S::color),
                          field("clientId", &S::clientId),
                          field("isArchived", &S::isArchived),
                          field("trackedSeconds", &S::trackedSeconds),
                          field("revenue", &S::revenue),
                          field("laborCost", &S::laborCost),
                          field("profit", &S::profit),
                          field("agreements", &S::agreements),
                          field("outside", &S::outside)};
    }
    QUORVEL_RECORD(ProjectProfitability)
};

} // namespace QuorvelAPI
