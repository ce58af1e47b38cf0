#include "SystemTrayIcon.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace QuorvelPlatform {

SystemTrayIcon::SystemTrayIcon(const QIcon& icon, QObject* parent)
    : TrayIcon(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(new QSystemTrayIcon(this))
{
    m_icon->setIcon(icon);
    m_icon->setToolTip(QStringLiteral("Quorvel"));
    connect(m_menu->addAction(tr("Open Quorvel")), &QAction::triggered, this, &TrayIcon::openRequested);
    connect(m_menu->addAction(tr("Quick Entry…")), &QAction::triggered, this, &TrayIcon::quickEntryRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("Quit")), &QAction::triggered, this, &TrayIcon::quitRequested);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) emit clicked();
    });
}

SystemTrayIcon::~SystemTrayIcon()
{
    m_icon->hide();
}

bool SystemTrayIcon::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void SystemTrayIcon::setVisible(bool visible)
{
    // With no tray host nothing shows.
    m_icon->setVisible(visible && isAvailable());
}

bool SystemTrayIcon::isVisible() const { return m_icon->isVisible(); }

void SystemTrayIcon::setToolTip(const QString& text) { m_icon->setToolTip(text); }

QString SystemTrayIcon::toolTip() const { return m_icon->toolTip(); }

void SystemTrayIcon::setIcon(const QIcon& icon) { m_icon->setIcon(icon); }

QRect SystemTrayIcon::geometry() const { return m_icon->geometry(); }

} // namespace QuorvelPlatform

#include "moc_SystemTrayIcon.cpp"
