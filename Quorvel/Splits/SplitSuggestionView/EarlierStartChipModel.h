#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// The earlier-start chip of the timer bar: "Start Acme at 09:40?", the
// agents' other project, the help and spoken texts, and the one click that
// moves the running entry's start. `offer` is the opaque EarlierStart.
class EarlierStartChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY changed)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY changed)
    Q_PROPERTY(QVariant offer READ offer WRITE setOffer NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString agentsText READ agentsText NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)

public:
    explicit EarlierStartChipModel(QObject* parent = nullptr);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant offer() const { return m_offer; }
    void setOffer(const QVariant& offer);

    QString title() const;
    // "Agents were in Beta since 09:40", or empty without another project.
    QString agentsText() const;
    QString help() const;
    // The title without its question mark.
    QString accessibleLabel() const;

    Q_INVOKABLE void take();

signals:
    void changed();

private:
    QString clock() const;
    QString projectToSet() const;
    QString otherProject() const;

    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QVariant m_offer;
};

} // namespace Quorvel
