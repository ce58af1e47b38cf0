#include "Kit/IconTheme.h"

#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace Quorvel {

namespace {

const QString adwaita = QStringLiteral("Adwaita");

} // namespace

void useIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    // Every theme, "hicolor" and themes that inherit only from it included,
    // looks up what it lacks in Adwaita.
    QIcon::setFallbackThemeName(adwaita);
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(adwaita);
}

} // namespace Quorvel
