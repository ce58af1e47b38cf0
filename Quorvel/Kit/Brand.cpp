/*
 * Supplies the views with colours and a digit font that follow the application's palette and font.
 * readPalette() caches two values, the dark flag and the text colour, and the colour getters that
 * vary derive from them on each call. The constructor fills them, and the event filter on the
 * application object refreshes them when the palette changes. Parsing a colour from text is
 * separate and uses none of that state.
 */
#include "Kit/Brand.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace Quorvel {

namespace {

// Accepts "+1F" as 31 and "-0" as 0; "-1", a lone sign, an empty string and any other character
// give no value.
std::optional<quint32> hexNumber(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9') digit = u - u'0';
        else if (u >= u'a' && u <= u'f') digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F') digit = u - u'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * 16 + quint64(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return quint32(value);
}

// Replaces the alpha, where withOpacity scales the one already there.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor colorFromHex(const QString& text)
{
    QStringView digits(text);
    // Only one "#" is removed, so "##497CC4" falls back to grey, while "#497CC4" gives 73, 124,
    // 196.
    if (digits.startsWith(u'#')) digits = digits.mid(1);
    const quint32 value = hexNumber(digits).value_or(0x808080);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

Brand::Brand(QObject* parent) : QObject(parent)
{
    // Fills the cached values before a getter can run; m_text starts as an invalid colour.
    readPalette();
    // The application object receives ApplicationPaletteChange; a filter on
    // it sees that event (and passes every other one on untouched).
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool Brand::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) readPalette();
    // No font is cached, so the signal is enough: the family is worked out again when next read.
    if (event->type() == QEvent::ApplicationFontChange && watched == QCoreApplication::instance()) emit fontsChanged();
    return QObject::eventFilter(watched, event);
}

namespace {

std::optional<QString>& fixedEvenDigitsFamily()
{
    // Shared by every Brand; while it is empty, the family follows the application font.
    static std::optional<QString> family;
    return family;
}

} // namespace

void Brand::fixEvenDigitsFamily(std::optional<QString> family) { fixedEvenDigitsFamily() = std::move(family); }

QString Brand::evenDigitsFamily() const
{
    if (fixedEvenDigitsFamily()) return *fixedEvenDigitsFamily();
    // Without a GUI application there is no application font to ask for, so a default QFont stands
    // in.
    return evenDigitsFamily(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont());
}

bool Brand::digitsOfOneWidth(const QFont& font)
{
    // Measures 1 to 9 against 0, with a tolerance for rounding in fractional advances.
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero)) return false;
    return true;
}

QString Brand::evenDigitsFamily(const QFont& base)
{
    if (digitsOfOneWidth(base)) return QFontInfo(base).family();
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

void Brand::readPalette()
{
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                          : QPalette();
    // Lightness runs from 0 to 255, so 127 is still dark and 128 is light.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    const QColor text = palette.color(QPalette::WindowText);
    // An unchanged palette sends no signal. Otherwise both fields are stored first, because
    // listeners call the getters straight away.
    if (dark == m_dark && text == m_text) return;
    m_dark = dark;
    m_text = text;
    emit appearanceChanged();
}

QColor Brand::marigold() const { return m_dark ? QColor(0xF7, 0xB5, 0x38) : QColor(0xF4, 0xA8, 0x1D); }

QColor Brand::brandText() const { return m_dark ? QColor(0xF9, 0xC1, 0x5A) : QColor(0x9A, 0x5B, 0x00); }

QColor Brand::selectionFill() const { return withAlpha(m_text, 0.08); }

QColor Brand::primary() const { return m_text; }

// The fainter tones are the text colour at a lower alpha, slightly stronger in dark mode.
QColor Brand::secondary() const { return withAlpha(m_text, m_dark ? 0.55 : 0.5); }

QColor Brand::tertiary() const { return withAlpha(m_text, m_dark ? 0.35 : 0.3); }

QColor Brand::separator() const { return withAlpha(m_text, m_dark ? 0.16 : 0.12); }

QColor Brand::red() const { return m_dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xE0, 0x2B, 0x20); }

QColor Brand::orange() const { return m_dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE0, 0x7C, 0x00); }

} // namespace Quorvel

#include "moc_Brand.cpp"
