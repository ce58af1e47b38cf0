#pragma once

#include "Kit/InputConnections.h"
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace QuorvelKit {
class Catalog;
class Tracker;
}

namespace Quorvel {

// What EvidenceStrip.qml and EvidencePopover.qml show of a suggestion: the
// drawing at a width, the clock times, the spoken summary, the popover's
// rows and note. `suggestion` and `time` are the opaque values the hosts
// pass through; `tracker` gives the projects' names and colours. Main thread.
class EvidenceStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant suggestion READ suggestion WRITE setSuggestion NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QVariant time READ time WRITE setTime NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY inputsChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY inputsChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY inputsChanged)
    Q_PROPERTY(QString note READ note NOTIFY inputsChanged)

public:
    explicit EvidenceStripModel(QObject* parent = nullptr);

    QVariant suggestion() const { return m_suggestion; }
    void setSuggestion(const QVariant& suggestion);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant time() const { return m_time; }
    void setTime(const QVariant& time);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor& secondary);

    QString summary() const;
    QString startText() const;
    QString endText() const;
    QVariantList rows() const;
    QString note() const;

    // The drawing at `width` as maps for a Canvas: "drawn", "baseLine",
    // "openColor", "open" (rects with "lines" as x1, y1, x2, y2 …), "pieces"
    // and "prompts" (rects with "color").
    Q_INVOKABLE QVariantMap geometry(double width) const;

signals:
    void inputsChanged();

private:
    QVariant m_suggestion;
    // The tracker's catalog, null without a tracker.
    const QuorvelKit::Catalog* catalog() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_trackerConnections;
    QVariant m_time;
    QColor m_secondary = QColor(128, 128, 128);
};

} // namespace Quorvel
