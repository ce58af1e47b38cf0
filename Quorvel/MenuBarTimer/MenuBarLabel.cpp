#include "MenuBarLabel.h"

#include "AppModel/AppModel.h"
#include "Desktop/Desktop.h"

namespace Quorvel {

MenuBarLabel::MenuBarLabel(AppModel* model, Desktop* desktop, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_desktop(desktop)
{
    if (m_model) connect(m_model, &AppModel::menuBarClockChanged, this, &MenuBarLabel::textChanged);
}

MenuBarLabel::~MenuBarLabel() = default;

QString MenuBarLabel::text() const
{
    if (m_model && m_model->menuBarClock()) return *m_model->menuBarClock();
    return QStringLiteral("Quorvel");
}

} // namespace Quorvel
