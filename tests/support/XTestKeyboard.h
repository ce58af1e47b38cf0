#pragma once

// Another X client that presses keys on the display named by DISPLAY,
// through XTest; `display()` is null when none could be opened.

#include <QByteArray>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>

class XTestKeyboard {
public:
    XTestKeyboard() : m_display(XOpenDisplay(qgetenv("DISPLAY").constData())) {}
    ~XTestKeyboard()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    Display* display() const { return m_display; }
    void press(std::initializer_list<KeySym> modifiers, KeySym key)
    {
        for (KeySym m : modifiers) XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime);
        for (KeySym m : modifiers) XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};
