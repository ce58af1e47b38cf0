#pragma once

#include <QWindow>

namespace Quorvel {

// A window of the app shown, raised over the others and asked to take the
// keyboard: how the app brings a window forward. Nothing for a null window.
inline void bringForward(QWindow* window)
{
    if (!window) return;
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace Quorvel
