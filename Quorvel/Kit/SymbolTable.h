#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace Quorvel {

// One row of the symbol table: a system symbol name as the views use it
// ("exclamationmark.triangle.fill") and how it is drawn here: the exact
// freedesktop icon name of the user's icon theme ("-symbolic" included: the
// theme lookup does not fall back to it), or, where no theme icon fits, the
// name of a small QML drawing of our own in Kit/Symbols/.
struct SymbolRow {
    const char* symbol;
    const char* iconName; // empty for a drawing
    const char* drawing;  // empty for a theme icon
};

// The one symbol table, read by SymbolIcon (`SymbolTable.iconName(name)`).
// One instance per QML engine; the rows are one static table.
class SymbolTable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static std::span<const SymbolRow> rows();
    // The row of a symbol; null for a name the table does not hold.
    static const SymbolRow* row(const QString& symbol);

    // The theme icon name of a symbol, when the icon themes (the user's, then
    // the fallback) have it; empty when it is drawn by us, unknown or missing.
    static QString themeIconName(const QString& symbol);
    Q_INVOKABLE QString iconName(const QString& symbol) const;
    // The drawing of a symbol: its own, the placeholder for an unknown name
    // or a theme icon no installed theme has, an empty URL for a theme icon.
    Q_INVOKABLE QUrl drawing(const QString& symbol) const;

    // The drawing shown for a name the table does not hold.
    static QUrl placeholderDrawing();
    // Every drawing of the table, the placeholder's included, once each.
    static QList<QUrl> drawings();
};

} // namespace Quorvel
