#pragma once

#include <QJsonObject>
#include <QString>

namespace QuorvelStandin {

class StandinServer;

// The stand-in's kept state: users and their tokens, their records and
// workspaces, time entries and the catalog, as one JSON object.
QJsonObject snapshot(StandinServer& server);
void restore(StandinServer& server, const QJsonObject& state);

// Reads a state file written by saveState; an empty object when there is none
// or it does not read.
QJsonObject loadState(const QString& path);
// Writes the file anew by atomic replace, readable by its owner only (it
// holds the demo users' passwords and tokens). False when it failed.
bool saveState(const QString& path, const QJsonObject& state);

} // namespace QuorvelStandin
