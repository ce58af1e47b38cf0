#pragma once

#include "TrayIcon.h"

#include <QIcon>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;
class QDBusServiceWatcher;

namespace QuorvelPlatform {

// Qt's system tray icon (the StatusNotifierItem or XEmbed tray), with the
// app's icon and a menu of "Open Quorvel", "Quick Entry…" and "Quit". Needs a QApplication.
//
// A tray that starts after the app (or stops and starts again) is followed:
// the owner of the StatusNotifierWatcher's name on the session bus and the
// watcher's word that a host registered tell the owner through
// availableChanged(). Qt decides once per process, when it is first asked,
// whether the D-Bus tray serves it, so Qt's item is made only once a tray
// runs (a StatusNotifierWatcher with a host, or an XEmbed tray's selection
// owner on X11): asked while none ran, Qt would never use the D-Bus tray.
class SystemTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(const QIcon& icon, QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    bool isAvailable() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setToolTip(const QString& text) override;
    QString toolTip() const override;
    void setIcon(const QIcon& icon) override;
    QRect geometry() const override;

private slots:
    void trayChanged();

private:
    // Qt's item, made on first need once a tray runs; null before.
    QSystemTrayIcon* item() const;

    std::unique_ptr<QMenu> m_menu;
    QIcon m_image;
    QString m_tip = QStringLiteral("Quorvel");
    mutable QSystemTrayIcon* m_icon = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
};

} // namespace QuorvelPlatform
