#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

class Desktop;
class DesktopSettings;

// The timer screen's one-time offer to read the agents' logs.
namespace AgentLogsOffer {

// Offered while the user has not answered either way and some agent's log
// folder ("~/.claude/projects", "~/.codex/sessions",
// "~/.copilot/session-state") holds anything under `home`.
bool isOffered(const DesktopSettings* settings, const QString& home);
// The same under the user's home folder.
bool shouldShow(const DesktopSettings* settings);

// The panel's text, with the agents' names; "on this computer" on Linux.
QString text();

} // namespace AgentLogsOffer

// AgentLogsOffer.qml's answers: "Turn On" turns the logs on, opens the
// onboarding and asks the notifier for permission (the answer is not
// waited for); "Not Now" turns them off. Either answer ends the offer.
class AgentLogsOfferModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY changed)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit AgentLogsOfferModel(QObject* parent = nullptr);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QString text() const { return AgentLogsOffer::text(); }

    Q_INVOKABLE void turnOn();
    Q_INVOKABLE void notNow();

signals:
    void changed();

private:
    QPointer<Desktop> m_desktop;
};

} // namespace Quorvel
