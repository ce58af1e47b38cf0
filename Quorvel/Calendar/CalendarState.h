#pragma once

#include "Activity/ActivityDay.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class AppModel;

// What the calendar screen keeps across section switches: the day the user
// navigated to (none: today, worked out afresh each time) and the agent
// activity shown. Writing an anchor of the same day stores it without
// notifying; every write of the activity notifies. Main thread only.
class CalendarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window keeps one per user and workspace.")
    Q_PROPERTY(bool hasAnchor READ hasAnchor NOTIFY anchorChanged FINAL)
    Q_PROPERTY(QString anchorText READ anchorText NOTIFY anchorChanged FINAL)

public:
    explicit CalendarState(QObject* parent = nullptr);
    ~CalendarState() override;

    const std::optional<QuorvelKit::DayKey>& anchor() const { return m_anchor; }
    void setAnchor(std::optional<QuorvelKit::DayKey> anchor);
    bool hasAnchor() const { return m_anchor.has_value(); }
    // "yyyy-mm-dd", or "" without an anchor.
    QString anchorText() const { return m_anchor ? m_anchor->description() : QString(); }

    const std::vector<QuorvelKit::ActivityDay>& activity() const { return m_activity; }
    void setActivity(std::vector<QuorvelKit::ActivityDay> activity);

signals:
    void anchorChanged();
    void activityChanged();

private:
    std::optional<QuorvelKit::DayKey> m_anchor;
    std::vector<QuorvelKit::ActivityDay> m_activity;
};

// The calendar state kept for the signed-in user and the tracker's workspace
// (AppModel::keptStates, "CalendarState|" + user + "|" + workspace).
std::shared_ptr<CalendarState> calendarState(AppModel& app, const QString& workspaceId);
std::shared_ptr<CalendarState> calendarState(AppModel& app, const QuorvelKit::Tracker& tracker);

} // namespace Quorvel
