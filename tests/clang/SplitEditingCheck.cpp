// The split editor's percent operations, built by a second compiler: an
// argument list is evaluated in an order each compiler picks, so an
// operation that reads the parts in the same call that moves them works
// under one and changes nothing under the other. Run by scripts/check-clang.
#include "Timer/SplitEditor/SplitEditing.h"
#include "Workspace/Catalog.h"

#include <cstdio>

// The operations checked here never ask the catalog; the lookup the others
// make links against this answer of none.
const QuorvelAPI::ProjectResponse* QuorvelKit::Catalog::project(const std::optional<QString>&) const { return nullptr; }

namespace {

namespace Editing = Quorvel::SplitEditing;

Editing::Parts withPercents(std::initializer_list<qint64> percents)
{
    Editing::Parts parts;
    for (qint64 p : percents) {
        Editing::SplitPart part;
        part.projectId = QStringLiteral("p%1").arg(parts.size());
        part.percent = p;
        parts.push_back(part);
    }
    return parts;
}

int failures = 0;

void expect(const char* what, const Editing::Parts& parts, std::vector<qint64> expected)
{
    if (Editing::percents(parts) == expected) return;
    ++failures;
    std::printf("FAIL %s:", what);
    for (qint64 p : Editing::percents(parts)) std::printf(" %lld", static_cast<long long>(p));
    std::printf("\n");
}

} // namespace

int main()
{
    expect("setPercent", Editing::setPercent(withPercents({50, 50}), 0, 30), {30, 70});
    expect("setDuration", Editing::setDuration(withPercents({50, 50}), 1, 900, 3600), {75, 25});
    expect("splitEqually", Editing::splitEqually(withPercents({90, 10})), {50, 50});
    expect("removePart", Editing::removePart(withPercents({34, 33, 33}), 0), {50, 50});
    if (failures == 0) std::printf("split editing: all operations change the percents under clang\n");
    return failures == 0 ? 0 : 1;
}
