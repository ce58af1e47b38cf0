/*
 * Supplies the text and state of a button that opens the branch rules of one repository. The
 * setters ignore an unchanged value and otherwise emit the one shared signal, so bindings read the
 * title, count and help again together. The count is looked up on each read and not stored, which
 * is why a change of rules in the advisor only has to emit that signal.
 */
#include "Agents/BranchRulesEditor/BranchRulesButtonModel.h"

#include "Services/SplitAdvisor/SplitAdvisor.h"

namespace Quorvel {

SplitAdvisor* BranchRulesButtonModel::splits() const { return m_splits; }

QString BranchRulesButtonModel::title(bool shortForm, qint64 count)
{
    const QString base = shortForm ? QStringLiteral("Branches") : QStringLiteral("Different Projects by Branch");
    // A count of zero drops the brackets: 0 gives "Branches…", 3 gives "Branches (3)…".
    if (count <= 0) return base + QChar(0x2026);
    return base + QStringLiteral(" (") + QString::number(count) + u')' + QChar(0x2026);
}

QString BranchRulesButtonModel::help(const QString& name)
{
    return QStringLiteral("Send the work on some branches of ") + name
        + QStringLiteral(" to another project, e.g. acme/* to the client's project");
}

void BranchRulesButtonModel::setSplits(SplitAdvisor* splits)
{
    if (m_splits == splits) return;
    // Dropped before the new advisor is tracked, so rule changes of the previous one no longer
    // emit changed.
    m_splitsConnections.reset();
    m_splits = splits;
    m_splitsConnections.track(m_splits, &SplitAdvisor::rulesChanged, this, &BranchRulesButtonModel::changed);
    emit changed();
}

void BranchRulesButtonModel::setIdentity(const QString& identity)
{
    if (m_identity == identity) return;
    m_identity = identity;
    emit changed();
}

void BranchRulesButtonModel::setKey(const QString& key)
{
    if (m_key == key) return;
    m_key = key;
    emit changed();
}

void BranchRulesButtonModel::setName(const QString& name)
{
    if (m_name == name) return;
    m_name = name;
    emit changed();
}

void BranchRulesButtonModel::setShortForm(bool shortForm)
{
    if (m_short == shortForm) return;
    m_short = shortForm;
    emit changed();
}

int BranchRulesButtonModel::count() const
{
    if (!m_splits) return 0;
    const auto links = m_splits->links();
    // The iterator points into the local links, which therefore has to live until the size is
    // read.
    const auto found = links.rules.constFind(m_identity);
    return found == links.rules.constEnd() ? 0 : int(found->size());
}

} // namespace Quorvel

#include "moc_BranchRulesButtonModel.cpp"
