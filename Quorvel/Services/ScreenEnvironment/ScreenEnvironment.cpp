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
    m_app = app;
    emit appChanged();
}

void ScreenEnvironment::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    emit desktopChanged();
}

void ScreenEnvironment::setNotices(Notices* notices)
{
    if (m_notices == notices) return;
    m_notices = notices;
    emit noticesChanged();
}

} // namespace Quorvel

#include "moc_ScreenEnvironment.cpp"
