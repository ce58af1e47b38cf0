#pragma once

#include "Kit/InputConnections.h"
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QuorvelKit {
class Catalog;
class Tracker;
}

namespace Quorvel {

// What the thread, dots, meter and label of a split draw: each part's colour,
// visible name, title and percent, the label's styled line and its spoken
// text. `parts` are maps with "projectId", "taskId" and "percent", or plain
// colour texts (the dots of hosts that know only colours). The secondary
// colour follows the appearance: the view binds it. Main thread only.
class SplitFormsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList parts READ parts WRITE setParts NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY inputsChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY inputsChanged)
    Q_PROPERTY(QString spokenLabel READ spokenLabel NOTIFY inputsChanged)

public:
    explicit SplitFormsModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariantList parts() const { return m_parts; }
    void setParts(const QVariantList& parts);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor& secondary);

    // One map per part: "color", "name" (never the task), "title", "percent".
    QVariantList rows() const;
    // The label's line as styled text (names escaped): names in their
    // colour, " · " and the percents in the secondary colour.
    QString labelText() const;
    // "Split: " followed by the project list (tasks included).
    QString spokenLabel() const;

    Q_INVOKABLE QVariantList threadWidths(double width) const;
    Q_INVOKABLE QVariantList meterWidths(double width) const;

signals:
    void inputsChanged();

private:
    // The tracker's catalog, null without a tracker.
    const QuorvelKit::Catalog* catalog() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_trackerConnections;
    QVariantList m_parts;
    QColor m_secondary = QColor(128, 128, 128);
};

} // namespace Quorvel
