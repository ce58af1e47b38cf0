#include "Kit/Notices/Notices.h"

#include "Support/Assign.h"

#include <QTimer>

#include <time.h>

namespace Quorvel {

namespace {

// The longest the timer waits before it looks at the deadline again: the
// time a notice may stay after a wake-up.
constexpr std::chrono::milliseconds longestLook = std::chrono::seconds(1);

} // namespace

Notice::Notice(QUuid id, QString text, Kind kind, std::optional<Action> action)
    : m_id(id), m_text(std::move(text)), m_kind(kind), m_action(std::move(action))
{
}

std::chrono::nanoseconds Notices::sinceBoot()
{
    timespec now{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

Notices::Notices(QObject* parent) : Notices(Durations{}, parent) {}

Notices::Notices(Durations durations, QObject* parent) : Notices(durations, &Notices::sinceBoot, parent) {}

Notices::Notices(Durations durations, Clock clock, QObject* parent)
    : QObject(parent), m_durations(durations), m_clock(clock ? std::move(clock) : Clock(&Notices::sinceBoot))
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // A coarse timer may fire a little early; a notice keeps its full time.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Notices::checkDeadline);
}

Notices::~Notices() = default;

std::chrono::milliseconds Notices::duration(Notice::Kind kind, bool hasAction) const
{
    if (hasAction) return m_durations.withAction;
    return kind == Notice::Kind::error ? m_durations.error : m_durations.success;
}

void Notices::show(const QString& text, Notice::Kind kind, std::optional<Notice::Action> action)
{
    const bool hasAction = action.has_value();
    Notice notice(QUuid::createUuid(), text, kind, std::move(action));
    const QUuid id = notice.id();
    setCurrent(std::move(notice));
    // An observer of the change may have shown another notice meanwhile: the
    // timer belongs to the newest.
    if (!m_current || m_current->id() != id) return;
    m_hiding = id;
    m_deadline = m_clock() + duration(kind, hasAction);
    checkDeadline();
}

void Notices::checkTime()
{
    if (m_timer->isActive()) checkDeadline();
}

void Notices::checkDeadline()
{
    if (!m_current || m_current->id() != m_hiding) {
        m_timer->stop();
        return;
    }
    const std::chrono::nanoseconds left = m_deadline - m_clock();
    if (left <= std::chrono::nanoseconds(0)) {
        m_timer->stop();
        setCurrent(std::nullopt);
        return;
    }
    // Rounded up: the timer never fires before the deadline it waits for.
    m_timer->start(std::min(std::chrono::ceil<std::chrono::milliseconds>(left), longestLook));
}

void Notices::setCurrent(std::optional<Notice> notice)
{
    const bool had = hasNotice();
    if (!QuorvelKit::assign(this, m_current, std::move(notice), &Notices::currentChanged)) return;
    if (had != hasNotice()) emit hasNoticeChanged();
}

void Notices::performAction()
{
    std::optional<Notice::Action> action;
    if (m_current) action = m_current->action();
    setCurrent(std::nullopt);
    if (action && action->perform) action->perform();
}

void Notices::dismiss() { setCurrent(std::nullopt); }

} // namespace Quorvel

#include "moc_Notices.cpp"
