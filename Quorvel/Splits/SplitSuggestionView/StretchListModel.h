#pragma once

#include "Coding/Instant.h"
#include "Services/AppModel/TimeStretch.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Ticker;

// The separate entries a split "as agents worked" makes: per stretch its
// project's dot and name, its clock times ("14:05 – now") and its length,
// which ticks every second while the last row is open (hourly otherwise).
// Its inputs are typed as its host, the entry editor, holds them: the
// stretches (handed through QML untouched), the entry's start, and its end,
// invalid while the entry runs. Main thread only.
class StretchListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(std::vector<Quorvel::TimeStretch> stretches READ stretches WRITE setStretches NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime start READ start WRITE setStart NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime end READ end WRITE setEnd NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(int count READ count NOTIFY inputsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit StretchListModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    const std::vector<TimeStretch>& stretches() const { return m_stretches; }
    void setStretches(const std::vector<TimeStretch>& stretches);
    QDateTime start() const { return m_start; }
    void setStart(const QDateTime& start);
    // Invalid while the entry runs: the last row then ends "now".
    QDateTime end() const { return m_end; }
    void setEnd(const QDateTime& end);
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
    std::vector<TimeStretch> m_stretches;
    QDateTime m_start;
    QDateTime m_end;
    QColor m_secondary = QColor(128, 128, 128);
    std::function<QuorvelAPI::Instant()> m_clock;
    Ticker* m_ticker = nullptr;
    int m_revision = 0;
};

} // namespace Quorvel
