#pragma once

#include "TrayIcon.h"

namespace QuorvelPlatform {

// A tray kept in memory: tests say whether a tray host runs and where the
// item sits, and click it.
class MemoryTrayIcon final : public TrayIcon {
public:
    using TrayIcon::TrayIcon;

    bool isAvailable() const override { return available; }
    void setVisible(bool value) override { visible = value && available; }
    bool isVisible() const override { return visible; }
    void setToolTip(const QString& text) override { tip = text; }
    QString toolTip() const override { return tip; }
    QRect geometry() const override { return place; }
    void setIcon(const QIcon& given) override
    {
        icon = given;
        ++iconsSet;
    }

    void click() { emit clicked(); }
    // A tray host starts or stops.
    void setAvailable(bool value)
    {
        available = value;
        if (!available) visible = false;
        emit availableChanged();
    }

    bool available = true;
    bool visible = false;
    QString tip;
    QIcon icon;
    int iconsSet = 0;
    QRect place;
};

} // namespace QuorvelPlatform
