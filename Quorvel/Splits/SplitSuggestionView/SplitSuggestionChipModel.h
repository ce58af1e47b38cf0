#pragma once

#include "Kit/InputConnections.h"
#include "Coding/Instant.h"
#include "Kit/KeyedTask.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace QuorvelKit {
class Catalog;
class Tracker;
}
namespace Quorvel {

class Ticker;

// The suggestion chip beside an entry: its face (the split action title, or
// one dot and figure per part), its spoken label and hint, the refresh of a
// running entry's figures (each minute; hourly once stopped) and the hover
// that opens the evidence after resting 0.6 s. `start` and `stop` are the
// entry's micros (`stop` null while running). Main thread only.
class SplitSuggestionChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QVariant time READ time WRITE setTime NOTIFY inputsChanged)
    Q_PROPERTY(QVariant suggestion READ suggestion WRITE setSuggestion NOTIFY inputsChanged)
    Q_PROPERTY(QVariant start READ start WRITE setStart NOTIFY inputsChanged)
    Q_PROPERTY(QVariant stop READ stop WRITE setStop NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(bool showsTitle READ showsTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList parts READ parts NOTIFY figuresChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY figuresChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY inputsChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool showsEvidence READ showsEvidence WRITE setShowsEvidence NOTIFY showsEvidenceChanged)

public:
    explicit SplitSuggestionChipModel(QObject* parent = nullptr);
    ~SplitSuggestionChipModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant time() const { return m_time; }
    void setTime(const QVariant& time);
    QVariant suggestion() const { return m_suggestion; }
    void setSuggestion(const QVariant& suggestion);
    QVariant start() const { return m_start; }
    void setStart(const QVariant& start);
    QVariant stop() const { return m_stop; }
    void setStop(const QVariant& stop);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor& secondary);

    bool showsTitle() const;
    QString title() const;
    // Per part: "color" and "figure" ("0:15").
    QVariantList parts() const;
    QString accessibleLabel() const;
    QString hint() const;
    std::vector<double> seconds() const;

    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool showsEvidence() const { return m_showsEvidence; }
    void setShowsEvidence(bool shows);

    // Tests: the clock of the end of a running entry, the ticker's
    // intervals, the hover's rest.
    void setClock(std::function<QuorvelAPI::Instant()> clock);
    Ticker* ticker() const { return m_ticker; }
    void setHoverDelay(std::chrono::milliseconds delay) { m_hoverDelay = delay; }

signals:
    void inputsChanged();
    void figuresChanged();
    void hoveringChanged();
    void showsEvidenceChanged();

private:
    void scheduleChanged();

    // The tracker's catalog, null without a tracker.
    const QuorvelKit::Catalog* catalog() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_trackerConnections;
    QVariant m_time;
    QVariant m_suggestion;
    QVariant m_start;
    QVariant m_stop;
    QColor m_secondary = QColor(128, 128, 128);
    bool m_hovering = false;
    bool m_showsEvidence = false;
    std::function<QuorvelAPI::Instant()> m_clock;
    Ticker* m_ticker = nullptr;
    std::chrono::milliseconds m_hoverDelay{600};
    KeyedTask<bool> m_hover;
};

} // namespace Quorvel
