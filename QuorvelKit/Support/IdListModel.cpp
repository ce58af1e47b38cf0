#include "Support/IdListModel.h"

namespace QuorvelKit {

IdListModelBase::IdListModelBase(QList<QByteArray> roleNames, QObject* parent) : QAbstractListModel(parent)
{
    for (int i = 0; i < roleNames.size(); ++i) m_roleNames.insert(Qt::UserRole + i, roleNames[i]);
}

int IdListModelBase::roleFor(const QByteArray& name) const { return m_roleNames.key(name, -1); }

std::vector<bool> IdListModelBase::steadyRows(const std::vector<int>& positions)
{
    // Patience method: tails[k] is the index of the smallest last value of an
    // increasing run of length k + 1; previous links each index to the one
    // before it in its run.
    const int n = int(positions.size());
    std::vector<int> tails;
    std::vector<int> previous(n, -1);
    for (int i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                         [&positions](int index, int value) { return positions[index] < value; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> steady(n, false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i]) steady[i] = true;
    return steady;
}

} // namespace QuorvelKit

#include "moc_IdListModel.cpp"
