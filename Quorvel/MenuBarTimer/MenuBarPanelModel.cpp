#include "MenuBarPanelModel.h"

#include "AppModel/AppModel.h"
#include "Desktop/Desktop.h"
#include "Records/TimeEntryResponse.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

MenuBarPanelModel::MenuBarPanelModel(QObject* parent)
    : QObject(parent)
{
}

MenuBarPanelModel::~MenuBarPanelModel()
{
    for (const auto& c : m_connections) disconnect(c);
}

void MenuBarPanelModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    follow();
    emit modelChanged();
    emit changed();
}

void MenuBarPanelModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    emit desktopChanged();
}

void MenuBarPanelModel::follow()
{
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    if (!m_model) return;
    const auto refollow = [this] {
        follow();
        emit changed();
    };
    m_connections.push_back(connect(m_model, &AppModel::trackerChanged, this, refollow));
    m_connections.push_back(connect(m_model, &AppModel::phaseChanged, this, &MenuBarPanelModel::changed));
    m_connections.push_back(connect(m_model, &AppModel::menuBarClockChanged, this, &MenuBarPanelModel::changed));
    if (QuorvelKit::Tracker* tracker = m_model->tracker()) {
        m_connections.push_back(
            connect(tracker, &QuorvelKit::Tracker::visibleChanged, this, &MenuBarPanelModel::changed));
        m_connections.push_back(
            connect(tracker, &QuorvelKit::Tracker::serverRunningChanged, this, &MenuBarPanelModel::changed));
    }
}

bool MenuBarPanelModel::isRunning() const
{
    return m_model && m_model->tracker() && m_model->tracker()->running().has_value();
}

QString MenuBarPanelModel::description() const
{
    if (!isRunning()) return {};
    const QString text = m_model->tracker()->running()->description;
    return text.isEmpty() ? tr("No description") : text;
}

bool MenuBarPanelModel::hasDescription() const
{
    return isRunning() && !m_model->tracker()->running()->description.isEmpty();
}

QString MenuBarPanelModel::clock() const
{
    if (!isRunning()) return {};
    return m_model->menuBarClock().value_or(QStringLiteral("0:00:00"));
}

QString MenuBarPanelModel::statusText() const
{
    if (isRunning()) return {};
    if (m_model && m_model->tracker()) return tr("No timer running.");
    if (m_model && m_model->phaseKind() == AppModel::PhaseKind::signedIn) return tr("Loading…");
    return tr("Sign in to start tracking your time.");
}

void MenuBarPanelModel::openMainWindow()
{
    if (m_desktop) m_desktop->showMainWindow();
}

} // namespace Quorvel
