/*
 * Builds a fresh reports view model whenever a different app model is set, and drops it when the
 * app is set to null.
 */
#include "Reports/ReportsScreen.h"

#include "Reports/ReportsViewModel.h"
#include "Services/AppModel/AppModel.h"

namespace Quorvel {

ReportsScreen::ReportsScreen(QObject* parent)
    : QObject(parent)
{
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::setApp(AppModel* app)
{
    if (app == m_app) return;
    m_app = app;
    m_model = app ? ReportsViewModel::forApp(*app) : nullptr;
    emit viewModelChanged();
}

} // namespace Quorvel

#include "moc_ReportsScreen.cpp"
