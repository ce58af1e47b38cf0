/*
 * Holds one fixed palette and picks from it by index, wrapping round at its end.
 */
#include "Support/ProjectColors.h"

namespace QuorvelKit::ProjectColors {

const std::vector<QString>& all()
{
    static const std::vector<QString> colors{
        QStringLiteral("#0B83D9"), QStringLiteral("#9E5BD9"), QStringLiteral("#D94182"), QStringLiteral("#E36A00"),
        QStringLiteral("#BF7000"), QStringLiteral("#2DA608"), QStringLiteral("#06A893"), QStringLiteral("#C9806B"),
        QStringLiteral("#465BB3"), QStringLiteral("#990099"), QStringLiteral("#C7AF14"), QStringLiteral("#566614"),
        QStringLiteral("#D92B2B"), QStringLiteral("#525266"), QStringLiteral("#991102")};
    return colors;
}

const QString& color(std::size_t index)
{
    const auto& colors = all();
    // The remainder keeps every index in range: 14 gives the last colour, 15 the first again and
    // 17 the third.
    return colors[index % colors.size()];
}

} // namespace QuorvelKit::ProjectColors
