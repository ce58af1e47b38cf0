#pragma once

#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// The split card and the drift card of the main window: their two text
// lines, the three buttons' titles and help, what each button does, and the
// withdrawal of the offer after `withdrawAfter` on screen (keyed by the offer's entry,
// cancelled while the card is not shown). `kind` is "split" or "drift".
// Main thread only.
class OfferCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY inputsChanged)
    Q_PROPERTY(bool hasOffer READ hasOffer NOTIFY offerChanged)
    Q_PROPERTY(QString entryId READ entryId NOTIFY offerChanged)
    Q_PROPERTY(QString title READ title NOTIFY offerChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY offerChanged)
    Q_PROPERTY(QString keepTitle READ keepTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString keepHelp READ keepHelp NOTIFY inputsChanged)
    Q_PROPERTY(QString reviewHelp READ reviewHelp NOTIFY inputsChanged)
    Q_PROPERTY(QString takeTitle READ takeTitle NOTIFY offerChanged)
    Q_PROPERTY(QVariant suggestion READ suggestion NOTIFY offerChanged)
    Q_PROPERTY(QVariant time READ time NOTIFY offerChanged)

public:
    static constexpr std::chrono::milliseconds withdrawAfter{45'000};

    explicit OfferCardModel(QObject* parent = nullptr);

    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    bool hasOffer() const;
    QString entryId() const;
    QString title() const;
    QString detail() const;
    QString keepTitle() const;
    QString keepHelp() const;
    QString reviewHelp() const;
    QString takeTitle() const;
    QVariant suggestion() const;
    QVariant time() const;

    // "“Fix login” went to more than one project", or "This time went to …".
    static QString splitTitle(const QString& description);

    Q_INVOKABLE void keep();
    Q_INVOKABLE void review();
    Q_INVOKABLE void take();

    // Tests shorten the withdrawal.
    void setWithdrawDelay(std::chrono::milliseconds delay) { m_delay = delay; }

signals:
    void inputsChanged();
    void offerChanged();

private:
    void offerUpdated();
    void countDown();

    QPointer<Desktop> m_desktop;
    InputConnections m_desktopConnections;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QString m_kind = QStringLiteral("split");
    bool m_shown = true;
    std::chrono::milliseconds m_delay = withdrawAfter;
    KeyedTask<QString> m_withdraw;
};

} // namespace Quorvel
