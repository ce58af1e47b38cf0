#include "Services/ScreenEnvironment/ScreenEnvironment.h"

#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace Quorvel {

ScreenEnvironment::ScreenEnvironment(QObject* parent)
    : QObject(parent)
{
}

ScreenEnvironment& ScreenEnvironment::of(QQmlEngine& engine)
{
    auto* environment = engine.findChild<ScreenEnvironment*>(QString(), Qt::FindDirectChildrenOnly);
    if (!environment) {
        environment = new ScreenEnvironment(&engine);
        QJSEngine::setObjectOwnership(environment, QJSEngine::CppOwnership);
    }
    return *environment;
}

void ScreenEnvironment::set(QQmlEngine& engine, AppModel* app, Desktop* desktop, Notices* notices)
{
    ScreenEnvironment& environment = of(engine);
    environment.setApp(app);
    environment.setDesktop(desktop);
    environment.setNotices(notices ? notices : app ? app->notices() : nullptr);
}

ScreenEnvironment* ScreenEnvironment::create(QQmlEngine* engine, QJSEngine*)
{
    return engine ? &of(*engine) : nullptr;
}

AppModel* ScreenEnvironment::app() const { return m_app; }
Desktop* ScreenEnvironment::desktop() const { return m_desktop; }
Notices* ScreenEnvironment::notices() const { return m_notices; }

void ScreenEnvironment::setApp(AppModel* app)
{
    if (m_app == app) return;
    if (m_app) disconnect(m_app, &QObject::destroyed, this, &ScreenEnvironment::appChanged);
    m_app = app;
    // An object that goes reads as none from then on, and its readers hear of it.
    if (app) connect(app, &QObject::destroyed, this, &ScreenEnvironment::appChanged);
    emit appChanged();
}

void ScreenEnvironment::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    if (m_desktop) disconnect(m_desktop, &QObject::destroyed, this, &ScreenEnvironment::desktopChanged);
    m_desktop = desktop;
    // An object that goes reads as none from then on, and its readers hear of it.
    if (desktop) connect(desktop, &QObject::destroyed, this, &ScreenEnvironment::desktopChanged);
    emit desktopChanged();
}

void ScreenEnvironment::setNotices(Notices* notices)
{
    if (m_notices == notices) return;
    if (m_notices) disconnect(m_notices, &QObject::destroyed, this, &ScreenEnvironment::noticesChanged);
    m_notices = notices;
    // An object that goes reads as none from then on, and its readers hear of it.
    if (notices) connect(notices, &QObject::destroyed, this, &ScreenEnvironment::noticesChanged);
    emit noticesChanged();
}

} // namespace Quorvel

#include "moc_ScreenEnvironment.cpp"
