#pragma once

// Accessibility as when a screen reader listens. QAccessible::setActive
// only tells the activation observers that exist at the time; the platform's
// accessibility stays off, so QAccessible::isActive() reads false and a
// control made afterwards (a screen loaded later, a delegate, a sheet's
// content) never fills in its accessible role, name and state and is left
// out of the tree. Turning the platform's own on is what the AT-SPI bridge
// does when a reader joins the bus.

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace QuorvelTest {

inline void setScreenReaderListening(bool listening)
{
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* accessibility = platform->accessibility()) accessibility->setActive(listening);
}

} // namespace QuorvelTest
