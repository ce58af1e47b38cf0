#include "Kit/IconTheme.h"

#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace Quorvel {

void useIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    // The platform's theme stays when it draws the symbols; a bare platform
    // names none, or "hicolor", which has no symbolic icons at all.
    if (!QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(QString::fromLatin1(symbolProbe))) return;
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace Quorvel
