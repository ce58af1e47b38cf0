/*
 * Builds a palette from fixed colours, so pictures drawn with it do not depend on the desktop's
 * own theme.
 */
#pragma once

#include <QColor>
#include <QPalette>

namespace QuorvelTest {

// A dark system palette, for the screens' pictures in dark mode.
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2E), base(0x1E, 0x1E, 0x21), text(0xEC, 0xEC, 0xEE);
    // Without a colour group, setColor covers active, inactive and disabled alike, so disabled
    // text keeps the same colour here.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    // The bevel shades keep their order around the button colour, from lightest to darkest: 4A,
    // 42, button 3A, 30, 1A in the red channel.
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4F));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x46));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    p.setColor(QPalette::Dark, QColor(0x1A, 0x1A, 0x1C));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x7E, 0xD8));
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Link, QColor(0x6C, 0xA8, 0xFF));
    return p;
}

} // namespace QuorvelTest
