#pragma once

// Sets a tracker's observed state directly, for tests of what it shows over
// a given state. The tracker's own operations are the only other way in.

#include "Workspace/Tracker.h"

namespace QuorvelTest {

struct TrackerProbe {
    QuorvelKit::Tracker& tracker;

    void setSettings(std::optional<QuorvelAPI::WorkspaceSettingsResponse> settings)
    {
        tracker.setSettings(std::move(settings));
    }
    void setWeeksLoaded(qint64 weeksLoaded) { tracker.setWeeksLoaded(weeksLoaded); }
    void setState(QuorvelKit::Tracker::LoadState state) { tracker.setState(std::move(state)); }
    void setIsLoadingMore(bool isLoadingMore) { tracker.setIsLoadingMore(isLoadingMore); }
    void setCalendarDays(std::vector<QuorvelKit::DayKey> days) { tracker.setCalendarDays(std::move(days)); }
    // The server's lists, one at a time; neither counts as a local change.
    void setServerEntries(QuorvelKit::Tracker::EntryList entries)
    {
        QuorvelKit::ServerEntries server = tracker.m_server;
        server.entries = std::move(entries);
        tracker.setServer(std::move(server));
    }
    void setServerRunning(std::optional<QuorvelAPI::TimeEntryResponse> running)
    {
        QuorvelKit::ServerEntries server = tracker.m_server;
        server.running = std::move(running);
        tracker.setServer(std::move(server));
    }
};

inline TrackerProbe probe(QuorvelKit::Tracker& tracker) { return TrackerProbe{tracker}; }

} // namespace QuorvelTest
