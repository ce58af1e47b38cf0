#pragma once

#include <QHashFunctions>
#include <QString>

namespace QuorvelKit::AgentProposals {

// One of the server's findings about a proposal: a blocking message or a
// warning, shown unchanged.
struct Issue {
    QString message;
    bool blocking = false;

    friend bool operator==(const Issue&, const Issue&) = default;
    friend size_t qHash(const Issue& i, size_t seed = 0) { return qHashMulti(seed, i.message, i.blocking); }
};

} // namespace QuorvelKit::AgentProposals
