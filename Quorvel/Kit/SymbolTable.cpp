/*
 * Answers how to draw a symbol from one static table whose rows each name either a theme icon or a
 * drawing. The icon name and the drawing URL come from the same row search and the same theme
 * check, so with these rows exactly one of the two is non-empty: an empty URL means there is an
 * icon name to use. Theme checks are remembered in a store shared by the whole process, which is
 * emptied when the theme names or search paths change.
 */
#include "Kit/SymbolTable.h"

#include <QHash>
#include <QIcon>

#include <array>
#include <cstring>

namespace Quorvel {

namespace {

// Sorted by symbol name, with the rows added since at the end.
constexpr std::array symbolRows{
    SymbolRow{"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic", ""},
    SymbolRow{"arrow.up.and.down.text.horizontal", "view-sort-ascending-symbolic", ""},
    SymbolRow{"bookmark", "user-bookmarks-symbolic", ""},
    SymbolRow{"bookmark.fill", "user-bookmarks-symbolic", ""},
    SymbolRow{"building.2", "", "Building"},
    SymbolRow{"calendar", "x-office-calendar-symbolic", ""},
    SymbolRow{"chart.bar.xaxis", "", "ChartBars"},
    SymbolRow{"checkmark", "object-select-symbolic", ""},
    SymbolRow{"checkmark.circle.fill", "emblem-ok-symbolic", ""},
    SymbolRow{"checkmark.square.fill", "checkbox-checked-symbolic", ""},
    SymbolRow{"chevron.down", "pan-down-symbolic", ""},
    SymbolRow{"chevron.left", "pan-start-symbolic", ""},
    SymbolRow{"chevron.right", "pan-end-symbolic", ""},
    SymbolRow{"chevron.up", "pan-up-symbolic", ""},
    SymbolRow{"chevron.up.chevron.down", "", "ChevronUpDown"},
    SymbolRow{"dollarsign", "", "DollarSign"},
    SymbolRow{"exclamationmark.arrow.triangle.2.circlepath", "dialog-warning-symbolic", ""},
    SymbolRow{"exclamationmark.octagon.fill", "dialog-error-symbolic", ""},
    SymbolRow{"exclamationmark.triangle", "dialog-warning-symbolic", ""},
    SymbolRow{"exclamationmark.triangle.fill", "dialog-warning-symbolic", ""},
    SymbolRow{"folder", "folder-symbolic", ""},
    SymbolRow{"info.circle.fill", "dialog-information-symbolic", ""},
    SymbolRow{"lock.fill", "changes-prevent-symbolic", ""},
    SymbolRow{"magnifyingglass", "edit-find-symbolic", ""},
    SymbolRow{"person.crop.circle", "avatar-default-symbolic", ""},
    SymbolRow{"person.crop.circle.badge.questionmark", "avatar-default-symbolic", ""},
    SymbolRow{"plus", "list-add-symbolic", ""},
    SymbolRow{"sparkles", "", "Sparkles"},
    SymbolRow{"square", "checkbox-symbolic", ""},
    SymbolRow{"square.and.arrow.up", "send-to-symbolic", ""},
    SymbolRow{"stop.fill", "media-playback-stop-symbolic", ""},
    SymbolRow{"tag", "", "Tag"},
    SymbolRow{"tag.fill", "", "TagFill"},
    SymbolRow{"text.badge.plus", "document-new-symbolic", ""},
    SymbolRow{"cup.and.saucer", "", "CupAndSaucer"},
    SymbolRow{"text.quote", "format-justify-left-symbolic", ""},
    SymbolRow{"timer", "alarm-symbolic", ""},
    SymbolRow{"wifi.exclamationmark", "network-wireless-offline-symbolic", ""},
    SymbolRow{"wifi.slash", "network-offline-symbolic", ""},
    SymbolRow{"xmark", "window-close-symbolic", ""},
    SymbolRow{"play.fill", "media-playback-start-symbolic", ""},
    SymbolRow{"arrow.triangle.branch", "", "ArrowTriangleBranch"},
    SymbolRow{"eye.slash", "view-conceal-symbolic", ""},
    SymbolRow{"folder.badge.minus", "", "FolderBadgeMinus"},
    SymbolRow{"gearshape", "emblem-system-symbolic", ""},
    SymbolRow{"xmark.circle.fill", "", "XmarkCircleFill"},
    SymbolRow{"link", "insert-link-symbolic", ""},
    SymbolRow{"eye", "view-reveal-symbolic", ""},
    SymbolRow{"equal", "", "Equal"},
    SymbolRow{"trash", "user-trash-symbolic", ""},
    SymbolRow{"arrow.right", "go-next-symbolic", ""},
    SymbolRow{"pencil", "document-edit-symbolic", ""},
    SymbolRow{"rectangle.split.2x1", "view-dual-symbolic", ""},
    SymbolRow{"clock.badge.questionmark", "preferences-system-time-symbolic", ""},
    SymbolRow{"info.circle", "dialog-information-symbolic", ""},
    SymbolRow{"tray.full", "mail-unread-symbolic", ""},
    SymbolRow{"bell", "preferences-system-notifications-symbolic", ""},
    SymbolRow{"waveform.path", "audio-x-generic-symbolic", ""},
    SymbolRow{"minus.circle", "list-remove-symbolic", ""},
    SymbolRow{"number", "", "Number"},
    SymbolRow{"dollarsign.circle", "", "DollarSignCircle"},
    SymbolRow{"arrow.uturn.backward", "edit-undo-symbolic", ""},
    SymbolRow{"clock", "preferences-system-time-symbolic", ""},
    SymbolRow{"moon.zzz", "weather-clear-night-symbolic", ""},
    SymbolRow{"checkmark.circle", "emblem-default-symbolic", ""},
    SymbolRow{"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic", ""},
};

// Builds the resource address from a bare name: "Tag" leads to Symbols/Tag.qml. Each name must
// match a file there exactly, as nothing here checks that it exists.
QUrl drawingUrl(const char* name)
{
    return QUrl(QStringLiteral("qrc:/Quorvel/Kit/Symbols/") + QLatin1String(name) + QStringLiteral(".qml"));
}

} // namespace

std::span<const SymbolRow> SymbolTable::rows() { return symbolRows; }

// Walks the table from the top and stops at the first exact, case-sensitive match, so a second row
// for the same symbol would never be reached. The pointer leads into static storage: it stays good
// for the whole run and must not be freed.
const SymbolRow* SymbolTable::row(const QString& symbol)
{
    const QByteArray name = symbol.toUtf8();
    for (const SymbolRow& r : symbolRows)
        if (name == r.symbol) return &r;
    return nullptr;
}

QString SymbolTable::themeIconName(const QString& symbol)
{
    const SymbolRow* r = row(symbol);
    // An unknown symbol and one with its own drawing both end here with an empty name; drawing()
    // tells them apart by reading the row itself.
    if (!r || std::strlen(r->iconName) == 0) return {};
    const QString name = QString::fromLatin1(r->iconName);
    // A theme lookup reads the themes' folders; each answer holds until the
    // themes or where they are looked for change.
    static QString lookedUpIn;
    // Shared by all instances and changed without a lock, so calls belong on one thread.
    static QHash<QString, bool> found;
    // The settings are joined into one text, so a change to any of them, even only to the order of
    // the search paths, shows in a single comparison.
    const QString themes = QIcon::themeName() + u'\n' + QIcon::fallbackThemeName() + u'\n'
        + QIcon::themeSearchPaths().join(u'\n') + u'\n' + QIcon::fallbackSearchPaths().join(u'\n');
    if (themes != lookedUpIn) {
        lookedUpIn = themes;
        found.clear();
    }
    auto it = found.find(name);
    // A miss is kept as well as a hit, so an absent icon is not searched for again. The key is the
    // icon name, not the symbol: "bookmark" and "bookmark.fill" share one entry.
    if (it == found.end()) it = found.insert(name, QIcon::hasThemeIcon(name));
    return *it ? name : QString();
}

QString SymbolTable::iconName(const QString& symbol) const { return themeIconName(symbol); }

QUrl SymbolTable::drawing(const QString& symbol) const
{
    const SymbolRow* r = row(symbol);
    if (!r) return placeholderDrawing();
    // A symbol's own drawing needs no theme lookup: "sparkles" gives its URL at once, while "plus"
    // gives an empty URL if a theme has its icon and the placeholder if not.
    if (std::strlen(r->drawing) > 0) return drawingUrl(r->drawing);
    // A theme icon that no theme on this machine has: a glyph still shows.
    return themeIconName(symbol).isEmpty() ? placeholderDrawing() : QUrl();
}

QUrl SymbolTable::placeholderDrawing() { return drawingUrl("UnknownSymbol"); }

QList<QUrl> SymbolTable::drawings()
{
    QList<QUrl> urls{placeholderDrawing()};
    for (const SymbolRow& r : symbolRows) {
        if (std::strlen(r.drawing) == 0) continue;
        const QUrl url = drawingUrl(r.drawing);
        // Keeps the list free of repeats should two rows name one drawing or a row name the
        // placeholder.
        if (!urls.contains(url)) urls.push_back(url);
    }
    return urls;
}

} // namespace Quorvel

#include "moc_SymbolTable.cpp"
