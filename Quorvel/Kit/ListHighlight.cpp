#include "Kit/ListHighlight.h"

namespace Quorvel {

bool ListHighlight::set(std::optional<QString> id)
{
    if (id == m_id) return false;
    m_id = std::move(id);
    return true;
}

std::optional<qsizetype> ListHighlight::position(const QStringList& visible) const
{
    if (!m_id) return std::nullopt;
    const qsizetype i = visible.indexOf(*m_id);
    return i < 0 ? std::nullopt : std::optional(i);
}

bool ListHighlight::moveDown(const QStringList& visible)
{
    if (visible.isEmpty()) return false;
    const std::optional<qsizetype> i = position(visible);
    return set(visible.at(i ? std::min(*i + 1, visible.size() - 1) : 0));
}

bool ListHighlight::moveUp(const QStringList& visible)
{
    if (visible.isEmpty()) return false;
    const std::optional<qsizetype> i = position(visible);
    return set(visible.at(i ? std::max<qsizetype>(*i - 1, 0) : visible.size() - 1));
}

} // namespace Quorvel
