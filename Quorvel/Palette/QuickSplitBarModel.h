#pragma once

#include "Entries/SplitPart.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
}

namespace Quorvel {

// What the split page's bar shows: the parts as they would be with the
// typed share (nothing stored), the bright segment of the selected part,
// each segment's colour and width, the spoken label, and whether the hint
// for another project shows. The palette's view model gives it the draft's
// parts, the typed text and the selection on every change.
class QuickSplitBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The palette's view model owns its split bar.")
    // Maps of "colorText" ("" for the secondary colour), "percent" and "bright".
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool showAnother READ showAnother NOTIFY changed)
    // The shown percents joined with ",": what the animation follows.
    Q_PROPERTY(QString percentKey READ percentKey NOTIFY changed)

public:
    using Parts = std::vector<QuorvelKit::SplitPart>;

    explicit QuickSplitBarModel(QObject* parent = nullptr);

    // The segment's width in a strip `width` wide: W × percent / 100 − 2, never
    // below 0.
    static double segmentWidth(double width, qint64 percent);
    // The bright segment: the selected index when a shown part has it, else
    // none (-1).
    static int brightIndex(qsizetype selected, qsizetype count);

    // Takes the shown parts and the selected index, with the catalog for
    // colours and names.
    void update(Parts shown, qsizetype selected, const QuorvelKit::Catalog* catalog);

    const Parts& shown() const { return m_shown; }
    int bright() const { return m_bright; }
    QVariantList segments() const { return m_segments; }
    QString label() const { return m_label; }
    bool showAnother() const { return m_shown.size() <= 2; }
    QString percentKey() const;
    // Each segment's width in a strip this wide.
    Q_INVOKABLE QVariantList widths(double width) const;

signals:
    void changed();

private:
    Parts m_shown;
    int m_bright = -1;
    QVariantList m_segments;
    QString m_label;
};

} // namespace Quorvel
