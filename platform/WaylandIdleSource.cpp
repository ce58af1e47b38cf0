/*
 * Measures idle time from a compositor's notices instead of polling it. The constructor makes both
 * protocol objects, and choose() then creates one notice on the toolkit's seat from whichever
 * protocol is active. That notice's idle and resume events travel through still() and
 * IdleNoticeReach to noticed(), which keeps the state and start time that idleSeconds() reads.
 * Until a protocol is chosen, idleSeconds() asks the fallback.
 */
#include "WaylandIdleSource.h"

#include "qwayland-ext-idle-notify-v1.h"
#include "qwayland-idle.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWaylandClientExtensionTemplate>
#include <qpa/qplatformnativeinterface.h>

namespace QuorvelPlatform {

class IdleNotifierProtocol final : public QWaylandClientExtensionTemplate<IdleNotifierProtocol>,
                                   public QtWayland::ext_idle_notifier_v1 {
public:
    IdleNotifierProtocol() : QWaylandClientExtensionTemplate<IdleNotifierProtocol>(1) {}
    ~IdleNotifierProtocol() override
    {
        if (isActive()) destroy();
    }
};

// This protocol has no destroy request for its global, hence no destructor like the one above.
class KdeIdleProtocol final : public QWaylandClientExtensionTemplate<KdeIdleProtocol>, public QtWayland::org_kde_kwin_idle {
public:
    KdeIdleProtocol() : QWaylandClientExtensionTemplate<KdeIdleProtocol>(1) {}
};

// One notice object of either protocol: its two events reach the source.
class IdleNotice {
public:
    // Lets m_notice own either kind and still run the destructor that sends that protocol's own
    // closing request.
    virtual ~IdleNotice() = default;
};

namespace {

class ExtNotice final : public IdleNotice, public QtWayland::ext_idle_notification_v1 {
public:
    ExtNotice(WaylandIdleSource& source, ::ext_idle_notification_v1* object)
        : QtWayland::ext_idle_notification_v1(object), m_source(source)
    {
    }
    ~ExtNotice() override { destroy(); }

protected:
    void ext_idle_notification_v1_idled() override { still(true); }
    void ext_idle_notification_v1_resumed() override { still(false); }

private:
    void still(bool value);
    WaylandIdleSource& m_source;
};

class KdeNotice final : public IdleNotice, public QtWayland::org_kde_kwin_idle_timeout {
public:
    KdeNotice(WaylandIdleSource& source, ::org_kde_kwin_idle_timeout* object)
        : QtWayland::org_kde_kwin_idle_timeout(object), m_source(source)
    {
    }
    ~KdeNotice() override { release(); }

protected:
    void org_kde_kwin_idle_timeout_idle() override { still(true); }
    void org_kde_kwin_idle_timeout_resumed() override { still(false); }

private:
    void still(bool value);
    WaylandIdleSource& m_source;
};

::wl_seat* toolkitSeat()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // With a null seat choose() leaves the choice open, and the fallback goes on answering.
    return native ? static_cast<::wl_seat*>(native->nativeResourceForIntegration("wl_seat")) : nullptr;
}

} // namespace

// The notices call into the source through these two, which it befriends.
struct IdleNoticeReach {
    // The struct stands outside the unnamed namespace because the header's friend declaration
    // names it in QuorvelPlatform; noticed() is private to other callers.
    static void still(WaylandIdleSource& source, bool value) { source.noticed(value); }
};

void ExtNotice::still(bool value) { IdleNoticeReach::still(m_source, value); }
void KdeNotice::still(bool value) { IdleNoticeReach::still(m_source, value); }

WaylandIdleSource::WaylandIdleSource(std::unique_ptr<IdleSource> fallback)
    : m_fallback(std::move(fallback))
{
    // Both are bound as the registry announces them, in the event loop's next
    // turn; the choice comes after both.
    m_notifier = std::make_unique<IdleNotifierProtocol>();
    m_kde = std::make_unique<KdeIdleProtocol>();
    QTimer::singleShot(0, this, &WaylandIdleSource::choose);
    // A compositor that announces one later still counts.
    connect(m_notifier.get(), &QWaylandClientExtension::activeChanged, this, &WaylandIdleSource::choose);
    connect(m_kde.get(), &QWaylandClientExtension::activeChanged, this, &WaylandIdleSource::choose);
}

WaylandIdleSource::~WaylandIdleSource()
{
    // Each notice goes before the protocol object that made it.
    m_notice.reset();
}

void WaylandIdleSource::choose()
{
    // The first choice is final: a later activeChanged from either protocol does not replace the
    // notice.
    if (!m_protocol.isEmpty()) return;
    ::wl_seat* seat = toolkitSeat();
    if (!seat) return;
    if (m_notifier->isActive()) {
        m_notice = std::make_unique<ExtNotice>(*this, m_notifier->get_idle_notification(noticeAfterMs, seat));
        m_protocol = QStringLiteral("ext-idle-notify-v1");
    } else if (m_kde->isActive()) {
        m_notice = std::make_unique<KdeNotice>(*this, m_kde->get_idle_timeout(seat, noticeAfterMs));
        m_protocol = QStringLiteral("org_kde_kwin_idle");
    }
}

QString WaylandIdleSource::protocol() const { return m_protocol; }

void WaylandIdleSource::noticed(bool still)
{
    // Restarted by each idle event, even a repeated one, whereas the signal below is sent just
    // when the state changes.
    if (still) m_stillSince.start();
    if (still == m_still) return;
    m_still = still;
    emit stillnessChanged(still);
}

std::optional<double> WaylandIdleSource::idleSeconds()
{
    if (m_protocol.isEmpty()) return m_fallback ? m_fallback->idleSeconds() : std::nullopt;
    // Pauses shorter than the notice's delay read as zero: input that stopped 700 ms ago gives
    // 0.0.
    if (!m_still) return 0.0;
    // The seat was already still for noticeAfterMs when the timer started: 4000 ms after the
    // notice this gives (4000 + 1000) / 1000 = 5.0 seconds.
    return (m_stillSince.elapsed() + noticeAfterMs) / 1000.0;
}

} // namespace QuorvelPlatform
