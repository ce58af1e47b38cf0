#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

class QTimer;

namespace QuorvelAPI {
struct Instant;
struct TimeEntryResponse;
} // namespace QuorvelAPI

namespace Quorvel {

class ActionRunner;
class AppModel;

// The running timer at the sidebar's foot: the running entry's description,
// its dot (the split parts' colours, or its project's), its elapsed time by
// the app model's clock, a way back to the Timer section and a stop button.
class SidebarTimerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // A tracker is open and has a running entry.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // "none", "project" or "split".
    Q_PROPERTY(QString dot READ dot NOTIFY changed)
    Q_PROPERTY(QString projectColor READ projectColor NOTIFY changed)
    Q_PROPERTY(QStringList splitColors READ splitColors NOTIFY changed)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY elapsedChanged)

public:
    explicit SidebarTimerModel(QObject* parent = nullptr);
    ~SidebarTimerModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);

    bool shown() const { return m_shown; }
    QString description() const { return m_description; }
    QString dot() const { return m_dot; }
    QString projectColor() const { return m_projectColor; }
    QStringList splitColors() const { return m_splitColors; }
    QString elapsed() const { return m_elapsed; }

    // The elapsed text: the app model's clock text once it has one, else the
    // entry's duration up to `now` (the app model's clock) as "h:mm:ss".
    static QString elapsedText(const std::optional<QString>& clockText, const QuorvelAPI::TimeEntryResponse& running,
                               QuorvelAPI::Instant now);

    // The left part: shows the Timer section.
    Q_INVOKABLE void openTimer() const;
    // The stop button: stops the running entry at the app model's now.
    Q_INVOKABLE void stop() const;

signals:
    void modelChanged();
    void changed();
    void elapsedChanged();

private:
    void followTracker();
    void update();
    void updateElapsed();

    QPointer<AppModel> m_model;
    QMetaObject::Connection m_trackerConnection;
    QTimer* m_tick = nullptr;
    bool m_shown = false;
    QString m_description;
    QString m_dot = QStringLiteral("none");
    QString m_projectColor;
    QStringList m_splitColors;
    QString m_elapsed;
    ActionRunner* m_actions;
};

} // namespace Quorvel
