#include "Kit/Filters/FilterMenuModel.h"

#include "Support/Assign.h"

namespace Quorvel {

QString FilterMenuModel::accessibleName(const QString& label, int count)
{
    if (count == 0) return label;
    return label + QStringLiteral(", ") + QString::number(count) + QStringLiteral(" chosen");
}

void FilterMenuModel::setLabel(const QString& label)
{
    const QString before = accessibleName();
    if (QuorvelKit::assign(this, m_label, label, &FilterMenuModel::labelChanged) && accessibleName() != before)
        emit accessibleNameChanged();
}

void FilterMenuModel::setSelected(const QStringList& selected)
{
    const QString before = accessibleName();
    if (QuorvelKit::assign(this, m_selected, selected, &FilterMenuModel::selectedChanged) && accessibleName() != before)
        emit accessibleNameChanged();
}

} // namespace Quorvel

#include "moc_FilterMenuModel.cpp"
