#pragma once

#include "Palette/QuickRow.h"
#include "Support/IdListModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// One item of the palette's list: a section's title, or a row drawn as the
// row view draws it. `id` is "header:" and the section's id, or "row:" and
// the row's id, so a row keeps its delegate while its id stays.
struct QuickListItem {
    QString id;
    bool header = false;
    QString rowId;
    QString title;   // a header's title is upper-cased
    QString detail;  // "" for none
    QString tone;    // "normal", "warning" or "blocked"
    QString mark;    // "split", "dot", "symbol" or "none"
    QString symbol;
    QString color;
    QVariantList parts; // maps of "projectId", "taskId" and "percent"
    QString meta;       // "" for none
    bool stacked = false;
    bool checked = false;
    QString hint; // the primary action's label
    bool selected = false;

    friend bool operator==(const QuickListItem&, const QuickListItem&) = default;
};

// The palette's sections flattened into header and row items, updated by id
// (inserts, removes, moves and changed roles; never a reset), so a keystroke
// keeps the hover and the scroll position.
class QuickEntryListModel : public QuorvelKit::IdListModel<QuickListItem> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The palette's view model owns its list.")

public:
    explicit QuickEntryListModel(QObject* parent = nullptr);

    // The row's leading mark, the first that applies: the split's dots when
    // the row has parts and there is a catalog, its project's colour dot, its
    // symbol, else none. An empty list of parts still makes the dots (none
    // drawn, the box kept).
    static QString markOf(const QuickRow& row, bool hasCatalog);
    static QString toneText(QuickRow::Tone tone);
    static QVariantList partsOf(const std::vector<QuorvelKit::SplitPart>& parts);

    // The items of these sections; `selectedId` marks the selected row.
    static std::vector<QuickListItem> itemsOf(const std::vector<QuickSection>& sections, const QString& selectedId,
                                              bool hasCatalog);

    // The item index of the row with this id; -1 when none.
    Q_INVOKABLE int indexOfRow(const QString& rowId) const;
};

} // namespace Quorvel
