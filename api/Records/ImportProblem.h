#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A problem the server found at one line of an imported file.
struct ImportProblem {
    qint32 line{};
    QString message;

    static constexpr auto fields()
    {
        using S = ImportProblem;
        return std::tuple{field("line", &S::line), field("message", &S::message)};
    }
    QUORVEL_RECORD(ImportProblem)
};

} // namespace QuorvelAPI
