#pragma once

#include "Coding/Instant.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Ticker;

// The separate entries a split "as agents worked" makes: per stretch its
// project's dot and name, its clock times ("14:05 – now") and its length,
// which ticks every second while the last row is open (hourly otherwise).
// `stretches` is the opaque list of TimeStretch; `start` and `end` are micros
// (`end` null while the entry runs). Main thread only.
class StretchListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QVariant stretches READ stretches WRITE setStretches NOTIFY inputsChanged)
    Q_PROPERTY(QVariant start READ start WRITE setStart NOTIFY inputsChanged)
    Q_PROPERTY(QVariant end READ end WRITE setEnd NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(int count READ count NOTIFY inputsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit StretchListModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant stretches() const { return m_stretches; }
    void setStretches(const QVariant& stretches);
    QVariant start() const { return m_start; }
    void setStart(const QVariant& start);
    QVariant end() const { return m_end; }
    void setEnd(const QVariant& end);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor& secondary);
    int count() const;
    int revision() const { return m_revision; }

    // Row i: "color", "name", "times", "length".
    Q_INVOKABLE QVariantMap row(int index) const;

    void setClock(std::function<QuorvelAPI::Instant()> clock) { m_clock = std::move(clock); }
    Ticker* ticker() const { return m_ticker; }

signals:
    void inputsChanged();
    void revisionChanged();

private:
    void changed();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QVariant m_stretches;
    QVariant m_start;
    QVariant m_end;
    QColor m_secondary = QColor(128, 128, 128);
    std::function<QuorvelAPI::Instant()> m_clock;
    Ticker* m_ticker = nullptr;
    int m_revision = 0;
};

} // namespace Quorvel
