#include "Palette/QuickSplitBarModel.h"

#include "Palette/QuickEntry.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Workspace/Catalog.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel {

QuickSplitBarModel::QuickSplitBarModel(QObject* parent) : QObject(parent) {}

double QuickSplitBarModel::segmentWidth(double width, qint64 percent)
{
    return std::max(0.0, width * double(percent) / 100.0 - 2.0);
}

int QuickSplitBarModel::brightIndex(qsizetype selected, qsizetype count)
{
    return selected >= 0 && selected < count ? int(selected) : -1;
}

void QuickSplitBarModel::update(Parts shown, qsizetype selected, const QuorvelKit::Catalog* catalog)
{
    const int bright = brightIndex(selected, qsizetype(shown.size()));
    QVariantList segments;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QuorvelAPI::ProjectResponse* project = catalog ? catalog->project(shown[i].projectId) : nullptr;
        segments.append(QVariantMap{{QStringLiteral("colorText"), project ? project->color : QString()},
                                    {QStringLiteral("percent"), shown[i].percent},
                                    {QStringLiteral("bright"), int(i) == bright}});
    }
    QString label = QStringLiteral("Split: ");
    if (catalog) label += SplitLabel::projectList(shown, *catalog);
    if (shown == m_shown && bright == m_bright && segments == m_segments && label == m_label) return;
    m_shown = std::move(shown);
    m_bright = bright;
    m_segments = std::move(segments);
    m_label = std::move(label);
    emit changed();
}

QString QuickSplitBarModel::percentKey() const
{
    QStringList key;
    for (const QuorvelKit::SplitPart& part : m_shown) key.append(QString::number(part.percent));
    return key.join(u',');
}

QVariantList QuickSplitBarModel::widths(double width) const
{
    QVariantList list;
    for (const QuorvelKit::SplitPart& part : m_shown) list.append(segmentWidth(width, part.percent));
    return list;
}

} // namespace Quorvel

#include "moc_QuickSplitBarModel.cpp"
