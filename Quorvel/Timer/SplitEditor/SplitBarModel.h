#pragma once

#include "Kit/InputConnections.h"
#include "Entries/SplitPart.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
class Tracker;
}
namespace Quorvel {

// The split bar: its segments and dividers at a width, and what a press, a
// drag, a double click or an accessibility step does to the percents. It
// never writes the parts: each new list of percents goes out through
// `percentsChosen` (the editor's `onPercents`). `parts` is the opaque list of
// parts; `tracker` gives the projects' names and colours. Main thread only.
class SplitBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QVariant parts READ partsValue WRITE setPartsValue NOTIFY inputsChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList dividers READ dividers NOTIFY inputsChanged)
    Q_PROPERTY(int dragging READ dragging NOTIFY draggingChanged)

public:
    explicit SplitBarModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant partsValue() const { return QVariant::fromValue(m_parts); }
    void setPartsValue(const QVariant& parts);
    void setParts(std::vector<QuorvelKit::SplitPart> parts);
    double width() const { return m_width; }
    void setWidth(double width);

    // The running sums of the percents without the last.
    std::vector<qint64> boundaries() const;
    // The boundary nearest to `position` (percent); the lower of equals; 0
    // with fewer than two.
    static std::size_t nearestBoundary(const std::vector<qint64>& boundaries, double position);

    // Per part: "x", "width", "color", "name", "percentText", "showsName"
    // (18 % and more), "showsPercent" (8 % and more).
    QVariantList segments() const;
    // Per divider: "x", "label", "value", "badge" ("40 · 60").
    QVariantList dividers() const;
    // The divider being dragged, -1 when none.
    int dragging() const { return m_dragging ? int(*m_dragging) : -1; }

    // One change of a drag that started at `startX`, the pointer now at `x`;
    // `fine` while the Option (Alt) key is held.
    Q_INVOKABLE void dragChanged(double startX, double x, bool fine);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void doubleClicked(double x);
    Q_INVOKABLE void increment(int divider);
    Q_INVOKABLE void decrement(int divider);

signals:
    void inputsChanged();
    void draggingChanged();
    void percentsChosen(const QVariantList& percents);

private:
    void choose(const std::vector<qint64>& percents);
    void step(int divider, qint64 delta);

    // The tracker's catalog, null without a tracker.
    const QuorvelKit::Catalog* catalog() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_trackerConnections;
    std::vector<QuorvelKit::SplitPart> m_parts;
    double m_width = 0;
    std::optional<std::size_t> m_dragging;
};

} // namespace Quorvel
