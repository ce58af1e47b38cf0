#pragma once

#include "TrayIcon.h"

#include <memory>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace QuorvelPlatform {

// Qt's system tray icon (the StatusNotifierItem or XEmbed tray), with the
// app's icon and a menu of "Open Quorvel", "Quick Entry…" and "Quit". Needs a QApplication.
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

private:
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon;
};

} // namespace QuorvelPlatform
