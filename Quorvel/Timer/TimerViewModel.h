#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// The timer screen's own rules: the window's subtitle, which names the
// running entry ("", "Running" or "Running: " and its description, not
// trimmed), and whether the offer to read the agents' logs shows. The offer
// is asked again whenever the screen is drawn again: at every change of the
// tracker's entries, of the answer in the desktop settings, and at each turn
// of the desktop controller's loop, so a log folder made later shows it.
class TimerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(bool showsAgentLogsOffer READ showsAgentLogsOffer NOTIFY showsAgentLogsOfferChanged)

public:
    explicit TimerViewModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    Desktop* desktop() const { return m_desktop; }
    void setDesktop(Desktop* desktop);
    const QString& subtitle() const { return m_subtitle; }
    bool showsAgentLogsOffer() const { return m_showsAgentLogsOffer; }

signals:
    void inputsChanged();
    void subtitleChanged();
    void showsAgentLogsOfferChanged();

private:
    void update();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<Desktop> m_desktop;
    InputConnections m_trackerConnections;
    InputConnections m_desktopConnections;
    QString m_subtitle;
    bool m_showsAgentLogsOffer = false;
};

} // namespace Quorvel
