/*
 * Keeps the tray icon and its panel in step with the settings, the timer's label and the tray
 * host. Clicks and focus losses both end in setPanelOpen(), while place() works out the panel's
 * corner from an anchor taken when the panel opens and the size last reported.
 */
#include "MenuBarExtraModel.h"

#include "Services/DesktopSettings/DesktopSettings.h"
#include "Timer/MenuBarTimer/MenuBarLabel.h"
#include "Timer/MenuBarTimer/MenuBarMark.h"
#include "TrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace Quorvel {

namespace {

// A click on the item that closed the panel by taking its focus comes this soon after.
constexpr qint64 sameClickMs = 300;

// A point on no screen falls back to the primary one; with no screen at all the result is empty,
// which placePanel() takes as "no limits".
QRect screenAround(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

// With the icon showing, the app stays reachable without a window, so it goes on running.
bool quitOnLastWindowClosed(bool trayIconVisible) { return !trayIconVisible; }

MenuBarExtraModel::MenuBarExtraModel(DesktopSettings& settings, MenuBarLabel& label, QuorvelPlatform::TrayIcon& tray,
                                     QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_label(label)
    , m_tray(tray)
{
    connect(&m_settings, &DesktopSettings::showMenuBarTimerChanged, this, &MenuBarExtraModel::updateTray);
    connect(&m_label, &MenuBarLabel::textChanged, this, [this] { m_tray.setToolTip(m_label.text()); });
    connect(&m_label, &MenuBarLabel::markedChanged, this, [this] { m_tray.setIcon(menuBarIcon(m_label.marked())); });
    connect(&m_tray, &QuorvelPlatform::TrayIcon::clicked, this, &MenuBarExtraModel::togglePanel);
    connect(&m_tray, &QuorvelPlatform::TrayIcon::availableChanged, this, &MenuBarExtraModel::updateTray);
    // The connections only bring later changes, so the present text and icon are set once by hand,
    // before updateTray() may show the item.
    m_tray.setToolTip(m_label.text());
    m_tray.setIcon(menuBarIcon(m_label.marked()));
    updateTray();
}

MenuBarExtraModel::~MenuBarExtraModel() = default;

void MenuBarExtraModel::updateTray()
{
    // Without a tray host nothing shows; the setting is left as it is.
    m_tray.setVisible(m_settings.showMenuBarTimer() && m_tray.isAvailable());
    // Read back from the tray, so the state follows what it reports and not what was asked for.
    const bool visible = m_tray.isVisible();
    if (!visible) setPanelOpen(false);
    if (visible == m_trayVisible) return;
    m_trayVisible = visible;
    emit trayVisibleChanged();
}

void MenuBarExtraModel::setPanelOpen(bool open)
{
    if (open == m_panelOpen) return;
    m_panelOpen = open;
    emit panelOpenChanged();
}

void MenuBarExtraModel::setPanelSize(QSize size)
{
    // An empty size is ignored and the last real one kept.
    if (size == m_panelSize || size.isEmpty()) return;
    m_panelSize = size;
    place();
}

void MenuBarExtraModel::togglePanel()
{
    if (m_panelOpen) {
        setPanelOpen(false);
        return;
    }
    // A click on the item first takes the panel's focus, which closes it, and then arrives here.
    // 120 ms after that close it is dropped, or the panel would reopen at once; after 500 ms it
    // opens the panel.
    if (m_closedByFocus.isValid() && m_closedByFocus.elapsed() < sameClickMs) return;
    m_anchor = m_tray.geometry();
    if (m_anchor.isEmpty()) m_anchor = QRect(QCursor::pos(), QSize(1, 1));
    // Placed before it opens, so the panel doesn't appear at its former spot and jump.
    place();
    setPanelOpen(true);
}

void MenuBarExtraModel::panelDeactivated()
{
    // A panel already closed by a click doesn't start the clock, so the next click opens it
    // without delay.
    if (!m_panelOpen) return;
    m_closedByFocus.start();
    setPanelOpen(false);
}

void MenuBarExtraModel::place()
{
    const QPoint position = placePanel(m_anchor.size() == QSize(1, 1) ? QRect() : m_anchor, m_anchor.topLeft(),
                                       m_panelSize, screenAround(m_anchor.center()));
    if (position == m_panelPosition) return;
    m_panelPosition = position;
    emit panelPlaceChanged();
}

// Opens away from the nearer screen edges. On a 1920×1040 area at 0,0, an item at 1800,1040 sized
// 24×40 is in the lower right half, so a 300×400 panel gets x = 1824 − 300 = 1524 and y = 1040 −
// 400 = 640. The + 1 is there because QRect's right() and bottom() are the last pixel inside.
QPoint MenuBarExtraModel::placePanel(QRect item, QPoint cursor, QSize size, QRect screen)
{
    const QRect anchor = item.isEmpty() ? QRect(cursor, QSize(1, 1)) : item;
    const bool upper = screen.isEmpty() || anchor.center().y() < screen.center().y();
    const bool right = !screen.isEmpty() && anchor.center().x() > screen.center().x();
    QPoint at(right ? anchor.right() + 1 - size.width() : anchor.left(),
              upper ? anchor.bottom() + 1 : anchor.top() - size.height());
    if (!screen.isEmpty()) {
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // doesn't allow. A panel larger than the screen then sits at its left or top edge.
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

} // namespace Quorvel

#include "moc_MenuBarExtraModel.cpp"
