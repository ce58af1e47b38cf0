#pragma once

#include "CalendarView/CalendarMode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace QuorvelKit {
class Tracker;
class UserDefaults;
} // namespace QuorvelKit

namespace Quorvel {

class AppModel;
class CalendarState;
class Desktop;

// The calendar screen's model: made by the main window with the app model,
// the desktop controller, the workspace's tracker and the kept calendar
// state. Its mode lives in the user defaults under "calendarMode" ("day" or
// "week"; anything else reads as week); the rest of its view state starts
// afresh with each screen: no load or activity error, not loading activity,
// no snapshot mode, snapshot activity on.
class CalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window makes it with its tracker and state.")
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(QString activityError READ activityErrorText NOTIFY activityErrorChanged)
    Q_PROPERTY(bool loadingActivity READ loadingActivity NOTIFY loadingActivityChanged)

public:
    static inline const QString modeKey = QStringLiteral("calendarMode");

    CalendarViewModel(AppModel* model, Desktop* desktop, QuorvelKit::Tracker* tracker, CalendarState* state,
                      QObject* parent = nullptr);
    ~CalendarViewModel() override;

    AppModel* model() const;
    Desktop* desktop() const;
    QuorvelKit::Tracker* tracker() const;
    CalendarState* state() const;

    // The stored mode; writing it stores it.
    CalendarMode savedMode() const { return m_savedMode; }
    void setSavedMode(CalendarMode mode);
    QString modeText() const { return calendarModeText(m_savedMode); }
    void setModeText(const QString& text);

    const std::optional<QString>& loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    const std::optional<QString>& activityError() const { return m_activityError; }
    QString activityErrorText() const { return m_activityError.value_or(QString()); }
    bool loadingActivity() const { return m_loadingActivity; }
    const std::optional<CalendarMode>& snapshotMode() const { return m_snapshotMode; }
    bool snapshotActivity() const { return m_snapshotActivity; }

    // The mode stored in `defaults`: week unless "day" exactly.
    static CalendarMode storedMode(const QuorvelKit::UserDefaults& defaults);

signals:
    void modeChanged();
    void loadErrorChanged();
    void activityErrorChanged();
    void loadingActivityChanged();

private:
    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<CalendarState> m_state;
    CalendarMode m_savedMode = CalendarMode::week;
    std::optional<QString> m_loadError;
    std::optional<QString> m_activityError;
    bool m_loadingActivity = false;
    std::optional<CalendarMode> m_snapshotMode;
    bool m_snapshotActivity = true;
};

} // namespace Quorvel
