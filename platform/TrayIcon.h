#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

namespace QuorvelPlatform {

// The app's item in the desktop's tray (status notifier area). Trays on
// Linux show no text beside the icon, so the running time goes into the
// tooltip. A click asks for the panel; the item's own menu ("Open Quorvel", "Quick Entry…",
// "Quit") serves trays that open only a menu. The system's is
// SystemTrayIcon; tests use MemoryTrayIcon.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayIcon() override;

    // Whether a tray host runs; without one nothing shows. A tray that
    // starts, stops or starts again later says so with availableChanged().
    virtual bool isAvailable() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual QString toolTip() const = 0;
    // The item's icon (the app's mark, with a marker painted in when
    // something waits for review).
    virtual void setIcon(const QIcon& icon) = 0;
    // Where the item sits on the screen; empty when the tray does not say.
    virtual QRect geometry() const = 0;

signals:
    // A tray host came or went: the owner asks isAvailable() again and shows
    // the item anew.
    void availableChanged();
    // A primary click on the item.
    void clicked();
    // "Open Quorvel" in the item's menu.
    void openRequested();
    // The context menu's "Quick Entry…".
    void quickEntryRequested();
    // "Quit" in the item's menu.
    void quitRequested();
};

} // namespace QuorvelPlatform
