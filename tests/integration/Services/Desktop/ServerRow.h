#pragma once

// One of the stand-in's stored entries, as the desktop tests compare them.

#include <QString>

#include <tuple>

namespace QuorvelTest {

// (id or description, project, start, stop) of an entry on the server.
using ServerRow = std::tuple<QString, QString, QString, QString>;

} // namespace QuorvelTest
