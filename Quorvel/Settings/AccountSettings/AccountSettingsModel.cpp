/*
 * Derives both answers from the app's user record on each read, and passes the app's meChanged on
 * so that bindings read again.
 */
#include "Settings/AccountSettings/AccountSettingsModel.h"

#include "Services/AppModel/AppModel.h"

namespace Quorvel {

void AccountSettingsModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_appConnections.reset();
    m_app = app;
    if (app) m_appConnections.track(app, &AppModel::meChanged, this, &AccountSettingsModel::meChanged);
    emit appChanged();
    emit meChanged();
}

bool AccountSettingsModel::signedIn() const { return m_app && m_app->me(); }

// Testing signedIn() first keeps the record from being dereferenced when there is none.
bool AccountSettingsModel::hasPassword() const { return !signedIn() || m_app->me()->effectiveHasPassword(); }

} // namespace Quorvel

#include "moc_AccountSettingsModel.cpp"
