#pragma once

#include "IdleSource.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

namespace QuorvelPlatform {

class IdleNotifierProtocol;
class KdeIdleProtocol;
class IdleNotice;
struct IdleNoticeReach;

// Idle time from the compositor's own notices, bound on the toolkit's
// Wayland connection: ext-idle-notify-v1 where the compositor offers it
// (current wlroots compositors, KWin), else KDE's org_kde_kwin_idle (older
// wlroots compositors such as sway 1.7, KWin). The compositor says when the
// seat has had no input for `noticeAfterMs` and when input comes back; the
// idle time read while it is still is the time since that notice plus the
// notice's delay, and 0 otherwise. The protocols are known once Qt's
// registry has announced them (the event loop's first turn after the source
// is made); until then, and on a compositor with neither, the idle time is
// `fallback`'s (the desktop's idle monitor on the session bus). Main thread
// only.
class WaylandIdleSource final : public QObject, public IdleSource {
    Q_OBJECT
public:
    static constexpr int noticeAfterMs = 1000;

    explicit WaylandIdleSource(std::unique_ptr<IdleSource> fallback);
    ~WaylandIdleSource() override;

    std::optional<double> idleSeconds() override;

    // Which protocol notices idle time: "ext-idle-notify-v1",
    // "org_kde_kwin_idle", or empty (none, or not known yet).
    QString protocol() const;

signals:
    // The seat went still, or came back.
    void stillnessChanged(bool still);

private:
    void choose();
    void noticed(bool still);

    friend struct IdleNoticeReach;
struct IdleNoticeReach;
    std::unique_ptr<IdleSource> m_fallback;
    std::unique_ptr<IdleNotifierProtocol> m_notifier;
    std::unique_ptr<KdeIdleProtocol> m_kde;
    std::unique_ptr<IdleNotice> m_notice;
    QString m_protocol;
    bool m_still = false;
    QElapsedTimer m_stillSince;
};

} // namespace QuorvelPlatform
