#include "Palette/QuickEntryListModel.h"

#include <QVariantMap>

namespace Quorvel {

QuickEntryListModel::QuickEntryListModel(QObject* parent)
    : IdListModel({role<&QuickListItem::header>("header"), role<&QuickListItem::rowId>("rowId"),
                   role<&QuickListItem::title>("title"), role<&QuickListItem::detail>("detail"),
                   role<&QuickListItem::tone>("tone"), role<&QuickListItem::mark>("mark"),
                   role<&QuickListItem::symbol>("symbol"), role<&QuickListItem::color>("color"),
                   role<&QuickListItem::parts>("parts"), role<&QuickListItem::meta>("meta"),
                   role<&QuickListItem::stacked>("stacked"), role<&QuickListItem::checked>("checked"),
                   role<&QuickListItem::hint>("hint"), role<&QuickListItem::selected>("selected")},
                  parent)
{
}

QString QuickEntryListModel::markOf(const QuickRow& row, bool hasCatalog)
{
    if (row.parts && hasCatalog) return QStringLiteral("split");
    if (row.color) return QStringLiteral("dot");
    if (row.symbol) return QStringLiteral("symbol");
    return QStringLiteral("none");
}

QString QuickEntryListModel::toneText(QuickRow::Tone tone)
{
    switch (tone) {
    case QuickRow::Tone::warning: return QStringLiteral("warning");
    case QuickRow::Tone::blocked: return QStringLiteral("blocked");
    case QuickRow::Tone::normal: break;
    }
    return QStringLiteral("normal");
}

QVariantList QuickEntryListModel::partsOf(const std::vector<QuorvelKit::SplitPart>& parts)
{
    QVariantList list;
    for (const QuorvelKit::SplitPart& part : parts)
        list.append(QVariantMap{{QStringLiteral("projectId"), part.projectId.value_or(QString())},
                                {QStringLiteral("taskId"), part.taskId.value_or(QString())},
                                {QStringLiteral("percent"), part.percent}});
    return list;
}

std::vector<QuickListItem> QuickEntryListModel::itemsOf(const std::vector<QuickSection>& sections,
                                                        const QString& selectedId, bool hasCatalog)
{
    std::vector<QuickListItem> items;
    for (const QuickSection& section : sections) {
        if (section.title) {
            QuickListItem header;
            header.id = QStringLiteral("header:") + section.id;
            header.header = true;
            header.title = section.title->toUpper();
            items.push_back(std::move(header));
        }
        for (const QuickRow& row : section.rows) {
            QuickListItem item;
            item.id = QStringLiteral("row:") + row.id;
            item.rowId = row.id;
            item.title = row.title;
            item.detail = row.detail.value_or(QString());
            item.tone = toneText(row.tone);
            item.mark = markOf(row, hasCatalog);
            item.symbol = row.symbol.value_or(QString());
            item.color = row.color.value_or(QString());
            if (row.parts) item.parts = partsOf(*row.parts);
            item.meta = row.meta.value_or(QString());
            item.stacked = row.stacked;
            item.checked = row.checked;
            item.hint = row.primary.label;
            item.selected = row.id == selectedId;
            items.push_back(std::move(item));
        }
    }
    return items;
}

int QuickEntryListModel::indexOfRow(const QString& rowId) const { return indexOf(QStringLiteral("row:") + rowId); }

} // namespace Quorvel

#include "moc_QuickEntryListModel.cpp"
