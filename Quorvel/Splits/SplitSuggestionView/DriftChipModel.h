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

// The drift chip of the timer bar: its action title, the statement and the
// question, and its menu's three answers through the desktop. `offer` is the
// opaque DriftOffer. Main thread only.
class DriftChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY changed)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY changed)
    Q_PROPERTY(QVariant offer READ offer WRITE setOffer NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    Q_PROPERTY(QString statement READ statement NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    explicit DriftChipModel(QObject* parent = nullptr);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant offer() const { return m_offer; }
    void setOffer(const QVariant& offer);

    QString actionTitle() const;
    QString statement() const;
    // The statement, ". ", then the question.
    QString help() const;

    Q_INVOKABLE void take();
    Q_INVOKABLE void review();
    Q_INVOKABLE void notNow();

signals:
    void changed();

private:
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QVariant m_offer;
};

} // namespace Quorvel
