#pragma once

#include <QDate>
#include <QString>

namespace QuorvelStandin {

class StandinServer;

// The small workspace a demo account starts with, so that every screen has
// something to show at once: two clients, four projects with their colours
// (one billable, one with tasks), four tags, and the weekdays of the two
// weeks up to `today` tracked, a few entries a day, in the user's zone.
void seedDemoWorkspace(StandinServer& server, const QString& email, const QString& workspaceId, QDate today);

} // namespace QuorvelStandin
