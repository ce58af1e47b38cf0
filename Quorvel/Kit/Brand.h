#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Quorvel {

// A project's colour text as a colour, the one reading used wherever a
// project's colour is drawn: an optional "#" (one), then an unsigned 32-bit
// number in base 16 with an optional "+" or "-" sign ("-" only before zero)
// and nothing else; red, green and blue are its low three bytes, the top
// byte is ignored and short forms are not expanded ("#fff" is 0x000FFF).
// Anything else is mid grey (128, 128, 128). Never QString::toUInt or
// QColor's own parsing: both accept other forms.
QColor colorFromHex(const QString& text);

// `color` with its alpha scaled by `opacity`.
inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The app's named colours and text sizes, one instance per QML engine, read
// by the views as `Brand.marigold`. Light or dark follows the application
// palette: dark when its window colour is dark, read again on every
// application palette change.
class Brand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    // The accent fill of brand buttons, badges and the estimate bar.
    Q_PROPERTY(QColor marigold READ marigold NOTIFY appearanceChanged)
    // Accented text and symbols: link buttons, check marks, active filters.
    Q_PROPERTY(QColor brandText READ brandText NOTIFY appearanceChanged)
    // Text and symbols drawn on marigold.
    Q_PROPERTY(QColor brandInk READ brandInk CONSTANT)
    // The primary text colour at 8 %: highlighted rows.
    Q_PROPERTY(QColor selectionFill READ selectionFill NOTIFY appearanceChanged)
    // System colours that the palette does not name.
    Q_PROPERTY(QColor primary READ primary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor red READ red NOTIFY appearanceChanged)
    Q_PROPERTY(QColor orange READ orange NOTIFY appearanceChanged)
    // Text sizes in logical pixels.
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    Q_PROPERTY(int calloutSize READ calloutSize CONSTANT)
    Q_PROPERTY(int captionSize READ captionSize CONSTANT)
    Q_PROPERTY(int caption2Size READ caption2Size CONSTANT)
    // The font family of the texts whose digits are of one width (times,
    // durations, percents): `evenDigitsFamily` of the application font, read
    // again on every application font change. Views write
    // `font.family: Brand.evenDigitsFamily`.
    Q_PROPERTY(QString evenDigitsFamily READ evenDigitsFamily NOTIFY fontsChanged)

public:
    explicit Brand(QObject* parent = nullptr);

    bool dark() const { return m_dark; }
    QColor marigold() const;
    QColor brandText() const;
    QColor brandInk() const { return QColor(20, 21, 24); }
    QColor selectionFill() const;
    QColor primary() const;
    QColor secondary() const;
    QColor separator() const;
    // The text colour of the faintest texts (times under a strip, captions).
    QColor tertiary() const;
    QColor red() const;
    QColor orange() const;
    int bodySize() const { return 13; }
    int calloutSize() const { return 12; }
    int captionSize() const { return 10; }
    int caption2Size() const { return 10; }

    // colorFromHex, for the views.
    Q_INVOKABLE QColor fromHex(const QString& text) const { return colorFromHex(text); }

    QString evenDigitsFamily() const;
    // Whether the ten digits of the font are of one advance.
    static bool digitsOfOneWidth(const QFont& font);
    // The family `base` resolves to when its digits are of one width, else
    // the system's fixed-pitch family: Qt 6.4 offers no OpenType features
    // (no "tnum"), so digits of one width come from the family.
    static QString evenDigitsFamily(const QFont& base);
    // A family every Brand answers instead (tests: a family the views'
    // default is not, to see which texts take the style); none: the rule.
    static void fixEvenDigitsFamily(std::optional<QString> family);

signals:
    void appearanceChanged();
    void fontsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readPalette();

    bool m_dark = false;
    QColor m_text;
};

} // namespace Quorvel
