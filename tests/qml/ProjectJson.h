#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace QuorvelTest {

// A project as the server sends it: no tasks and no client, billed as
// tracked, and the user may manage it.
inline QJsonObject projectJson(const char* id, const char* name, const char* color, bool billable = true)
{
    return QJsonObject{{"id", id},           {"name", name},       {"color", color},      {"isPrivate", false},
                       {"isBillable", billable}, {"separateBilledTime", false},         {"trackedSeconds", 0},
                       {"tasks", QJsonArray{}}, {"canManage", true}, {"billingMode", "asTracked"}};
}

} // namespace QuorvelTest
