#pragma once

#include "Coding/Instant.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class AppModel;

// What the calendar screen keeps across section switches: the moment its
// shown days are anchored to (none at first: today). Main thread only.
class CalendarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window keeps one per user and workspace.")
    Q_PROPERTY(bool hasAnchor READ hasAnchor NOTIFY anchorChanged)

public:
    explicit CalendarState(QObject* parent = nullptr);
    ~CalendarState() override;

    const std::optional<QuorvelAPI::Instant>& anchor() const { return m_anchor; }
    void setAnchor(std::optional<QuorvelAPI::Instant> anchor);
    bool hasAnchor() const { return m_anchor.has_value(); }

signals:
    void anchorChanged();

private:
    std::optional<QuorvelAPI::Instant> m_anchor;
};

// The calendar state kept for the signed-in user and the tracker's workspace
// (AppModel::keptStates, "CalendarState|" + user + "|" + workspace).
std::shared_ptr<CalendarState> calendarState(AppModel& app, const QString& workspaceId);
std::shared_ptr<CalendarState> calendarState(AppModel& app, const QuorvelKit::Tracker& tracker);

} // namespace Quorvel
