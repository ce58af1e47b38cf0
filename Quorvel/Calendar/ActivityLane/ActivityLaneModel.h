#pragma once

#include "Support/IdListModel.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// One bar of a lane: a focus block's stacked segments or one agent run.
struct ActivityBarRow {
    QString id; // the block's or the run's identifier
    QRectF frame;
    QString label;           // the spoken label
    QColor color;            // a run's repository colour
    QVariantList segments;   // a focus block's: maps of "height" and "color"
    double gap = 0;          // between a focus block's segments

    friend bool operator==(const ActivityBarRow&, const ActivityBarRow&) = default;
};

// The bars of one activity lane, kept by id so a bar keeps its hover and
// popover state across redraws. Inputs are set by the view: `day` (an
// ActivityDay, or nothing while none is loaded), `source` ("" for the focus
// lane, else the agent's name), `time` (a UserTime), `hourHeight` and
// `interactive`.
class ActivityLaneModel : public QuorvelKit::IdListModel<ActivityBarRow> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant day READ day WRITE setDay NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant time READ time WRITE setTime NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double hourHeight READ hourHeight WRITE setHourHeight NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool focusLane READ focusLane NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double laneWidth READ laneWidth NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double laneHeight READ laneHeight NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double radius READ radius NOTIFY inputsChanged FINAL)

public:
    explicit ActivityLaneModel(QObject* parent = nullptr);

    QVariant day() const { return m_day; }
    void setDay(const QVariant& day);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QVariant time() const { return m_time; }
    void setTime(const QVariant& time);
    double hourHeight() const { return m_hourHeight; }
    void setHourHeight(double height);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool interactive);

    bool focusLane() const { return m_source.isEmpty(); }
    double laneWidth() const;
    double laneHeight() const { return 24 * m_hourHeight; }
    // The bars' corner radius: 4, or 2.5 on a non-interactive focus strip.
    double radius() const;

    // The popover's input (ActivityDetails::Input) for the bar with this id.
    Q_INVOKABLE QVariant detailsFor(const QString& id) const;
    // Segment or run opacity under the pointer or not.
    Q_INVOKABLE double opacity(bool hovering) const;

signals:
    void inputsChanged();

private:
    void rebuild();

    QVariant m_day;
    QString m_source;
    QVariant m_time;
    double m_hourHeight = 48;
    bool m_interactive = true;
};

} // namespace Quorvel
