#pragma once

#include "Activity/AgentSource.h"
#include "Coding/Instant.h"
#include "Support/PlistValue.h"
#include "Support/TextSet.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// One timed record of a session; a touch is a prompt by which the user
// addressed the agent.
struct AgentEvent {
    QuorvelAPI::Instant date;
    bool isTouch = false;

    friend bool operator==(const AgentEvent&, const AgentEvent&) = default;
};

// One agent session as parsed from its log. `id` ("claude:…", "codex:…",
// "copilot:…") is its identity.
struct AgentSession {
    QString id;
    AgentSource source = AgentSource::claude;
    std::optional<QString> parentID;
    QString cwd;   // empty while the log has not named one
    QString title; // empty while none is known
    TextSet branches;
    std::vector<AgentEvent> events;

    // Approximate memory cost for the bounded caches.
    qint64 cacheCost() const;

    // The stored form: a dictionary with "id", "source", "parentID" (when
    // present), "cwd", "title", "branches", and the events as two flat
    // lists, "dates" (seconds since 2001) and "touches" (positions in
    // "dates" of the touches, ascending).
    PlistValue toStored() const;
    // None when a required key is missing, a value is not of its kind, or
    // the source is not one of the three names.
    static std::optional<AgentSession> fromStored(const PlistValue& stored);
};

// All fields, texts as Unicode text.
bool operator==(const AgentSession& a, const AgentSession& b);

} // namespace QuorvelKit
