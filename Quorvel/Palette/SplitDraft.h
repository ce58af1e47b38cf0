#pragma once

#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace Quorvel {

class QuickEntry;

// The split page's draft: one entry and the parts it is being divided into,
// whole percents that sum to 100, at least 1 each. A typed share goes to one
// part; Left and Right move a boundary; parts are added through the "Split
// with" page and removed while more than two remain. A position that names
// no part changes nothing. Main thread only.
class SplitDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The palette makes the draft of its split page.")
    Q_PROPERTY(int count READ count NOTIFY partsChanged)

public:
    using Parts = std::vector<QuorvelKit::SplitPart>;

    SplitDraft(QuorvelAPI::TimeEntryResponse entry, Parts parts, QObject* parent = nullptr);
    ~SplitDraft() override;

    const QuorvelAPI::TimeEntryResponse& entry() const { return m_entry; }
    const Parts& parts() const { return m_parts; }
    // Notifies only when the list differs.
    void setParts(Parts parts);
    int count() const { return int(m_parts.size()); }

    // The parts with `text` as part `position`'s share: a whole number from
    // 0 to 99 (blanks and tabs around it cut, an optional sign) on a draft
    // of two parts or more; otherwise the parts unchanged. Changes nothing.
    Parts applyShare(const QString& text, qsizetype position) const;
    // The parts in order with the percents at the same places; as long as
    // the shorter list.
    static Parts withPercents(const Parts& parts, const std::vector<qint64>& percents);

    // Applies the typed share, then grows part `position` by `step` (a
    // negative step shrinks it) at the cost of its right-hand neighbour, or
    // its left-hand one for the last part.
    void nudge(qsizetype position, qint64 step, const QString& text);
    // Removes a part while more than two remain; the rest share out 100.
    void removePart(qsizetype position);
    // The pick of the "Split with" page: a part for the project and task at
    // the end, the shares made room for; back on the split page with the new
    // part selected. Does nothing once the draft or the palette is gone.
    static void addPart(SplitDraft* draft, QuickEntry* quick, std::optional<QString> projectId,
                        std::optional<QString> taskId);

signals:
    void partsChanged();

private:
    bool names(qsizetype position) const { return position >= 0 && position < qsizetype(m_parts.size()); }
    std::vector<qint64> percents(const Parts& parts) const;

    QuorvelAPI::TimeEntryResponse m_entry;
    Parts m_parts;
};

} // namespace Quorvel
