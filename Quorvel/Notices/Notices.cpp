#include "Notices/Notices.h"

#include "Support/Assign.h"

namespace Quorvel {

Notice::Notice(QUuid id, QString text, Kind kind, std::optional<Action> action)
    : m_id(id), m_text(std::move(text)), m_kind(kind), m_action(std::move(action))
{
}

Notices::Notices(QObject* parent) : QObject(parent) {}

Notices::~Notices() = default;

void Notices::show(const QString& text, Notice::Kind kind, std::optional<Notice::Action> action)
{
    setCurrent(Notice(QUuid::createUuid(), text, kind, std::move(action)));
}

void Notices::setCurrent(std::optional<Notice> notice)
{
    const bool had = hasNotice();
    if (!QuorvelKit::assign(this, m_current, std::move(notice), &Notices::currentChanged)) return;
    if (had != hasNotice()) emit hasNoticeChanged();
}

} // namespace Quorvel
