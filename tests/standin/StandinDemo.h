#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace QuorvelStandin {

class StandinServer;

// The small workspace a demo account starts with, so that every screen has
// something to show at once: two clients, four projects with their colours
// (one billable, one with tasks), four tags, and the weekdays of the two
// weeks up to `now` tracked, a few entries a day, in the user's zone; none
// later than `now`, and the current week never empty (on the first day of
// the user's week the day's entries fit into the hours before now).
void seedDemoWorkspace(StandinServer& server, const QString& email, const QString& workspaceId, const QDateTime& now);

// The size of a workspace after years of use.
struct LargeWorkspace {
    int entries = 20000;
    int days = 3 * 365;
    int projects = 300;
    int clients = 50;
    int tags = 100;
};

// A workspace of that size, the same on every run for the same `now`: the
// clients, the projects (most with a client, every tenth with two tasks) and
// the tags, and the entries spread evenly over the days up to `now`, a
// working day's worth each day from 07:00 in the user's zone, none later
// than `now`, each with a project and two tags. As in the demo, the current
// week is never empty: on the first day of the user's week the day's
// entries fit into the hours before now.
void seedLargeWorkspace(StandinServer& server, const QString& email, const QString& workspaceId,
                        const LargeWorkspace& size, const QDateTime& now);

} // namespace QuorvelStandin
