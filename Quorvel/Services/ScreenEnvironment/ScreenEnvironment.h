#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Kit/Notices/Notices.h")

namespace Quorvel {

class AppModel;
class Desktop;
class Notices;

// What every screen of an engine reads the app-wide objects from: the app
// model, the desktop controller and the notices, one environment per QML
// engine, read by the views as `ScreenEnvironment.app`,
// `ScreenEnvironment.desktop` and `ScreenEnvironment.notices`. Whoever makes
// an engine sets its environment before loading a view into it: the
// composition root (the windows, the palette, the time-away dialog) and the
// tests alike, so a test hands a screen its fixtures exactly as the app hands
// it the real objects. It is not app state: another engine has its own, and
// each of its objects may be null (a view reads only what its screen needs).
// The tracker is no part of it: views pass it down as a typed parameter.
class ScreenEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Quorvel::AppModel* app READ app NOTIFY appChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop NOTIFY desktopChanged)
    Q_PROPERTY(Quorvel::Notices* notices READ notices NOTIFY noticesChanged)

public:
    // The engine's environment, made as a child of the engine on first use.
    static ScreenEnvironment& of(QQmlEngine& engine);
    // Sets all three: the notices are the app model's unless given.
    static void set(QQmlEngine& engine, AppModel* app, Desktop* desktop = nullptr, Notices* notices = nullptr);
    // The QML singleton's instance: the engine's environment (the engine keeps it).
    static ScreenEnvironment* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    AppModel* app() const;
    Desktop* desktop() const;
    Notices* notices() const;
    void setApp(AppModel* app);
    void setDesktop(Desktop* desktop);
    void setNotices(Notices* notices);

signals:
    void appChanged();
    void desktopChanged();
    void noticesChanged();

private:
    explicit ScreenEnvironment(QObject* parent);

    QPointer<AppModel> m_app;
    QPointer<Desktop> m_desktop;
    QPointer<Notices> m_notices;
};

} // namespace Quorvel
