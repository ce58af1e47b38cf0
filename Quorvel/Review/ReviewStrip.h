#pragma once

#include "Coding/Instant.h"
#include "Kit/InputConnections.h"
#include "Services/Review/ReviewItem.h"
#include "Time/DateInterval.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// The review strip's geometry: the hours a day's spans need, where a moment
// falls across the strip and how a span fits into it. Pure functions; the
// proposals' day strip shares the window.
namespace ReviewStrip {

struct Window {
    QuorvelAPI::Instant start;
    QuorvelAPI::Instant end;
    qint64 hours = 0; // whole hours from start to end
    qint64 step = 1;  // hours between labels: 1, 2 or 3
    friend bool operator==(const Window&, const Window&) = default;
};

// The window over the spans (entries first, then items): from the earliest
// start rounded down to an hour, not before `dayStart`, to the latest end
// rounded up, at least 4 hours after the start. Hours are rounded on the
// seconds since 2001-01-01 00:00 UTC, so a zone half an hour off puts them
// on local :30. No spans: 9:00 to 17:00 after `dayStart`. With `endClip`,
// the window ends there at the latest (but still spans 4 hours).
Window window(const std::vector<QuorvelKit::DateInterval>& spans, QuorvelAPI::Instant dayStart,
              std::optional<QuorvelAPI::Instant> endClip = std::nullopt);

// The position of `date` across `width`; not limited to the strip.
double x(QuorvelAPI::Instant date, const Window& window, double width);

// The span moved into the window: the start clamped to it, the end at most
// the window's end and at least the moved start.
QuorvelKit::DateInterval fit(QuorvelKit::DateInterval span, const Window& window);

// The moments of the hour marks: start, start + step hours, … up to and
// including `hours`.
std::vector<QuorvelAPI::Instant> marks(const Window& window);

// A label's left edge: 12 before the mark, within [0, width − 26].
double labelX(double markX, double width);

} // namespace ReviewStrip

// The review strip of one day as the view draws it: the hour marks with
// their labels, the entries' bars and the pending items' marks, all laid
// out for `width`. A click on a mark goes through `select`.
class ReviewStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputChanged)
    // "yyyy-MM-dd".
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY inputChanged)
    // ReviewItem values, handed through QML untouched.
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY inputChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY inputChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputChanged)
    // Maps of "x" (the tick), "labelX" and "text".
    Q_PROPERTY(QVariantList hourMarks READ hourMarks NOTIFY changed)
    // Maps of "id", "x", "width" and "color" (the project's colour text, empty
    // for the secondary colour).
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    // Maps of "id", "x", "width", "selected" and "dashed".
    Q_PROPERTY(QVariantList itemMarks READ itemMarks NOTIFY changed)

public:
    explicit ReviewStripModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QString day() const { return m_day; }
    void setDay(const QString& day);
    QVariantList items() const { return m_items; }
    void setItems(const QVariantList& items);
    QString selected() const { return m_selected; }
    void setSelected(const QString& selected);
    double width() const { return m_width; }
    void setWidth(double width);

    QVariantList hourMarks() const { return m_hourMarks; }
    QVariantList bars() const { return m_bars; }
    QVariantList itemMarks() const { return m_itemMarks; }
    const std::optional<ReviewStrip::Window>& window() const { return m_window; }

signals:
    void inputChanged();
    void changed();

private:
    void recompute();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<Desktop> m_desktop;
    InputConnections m_trackerConnections;
    QString m_day;
    QVariantList m_items;
    QString m_selected;
    double m_width = 0;
    std::optional<ReviewStrip::Window> m_window;
    QVariantList m_hourMarks;
    QVariantList m_bars;
    QVariantList m_itemMarks;
};

} // namespace Quorvel
