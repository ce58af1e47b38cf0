#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace Quorvel {

// A text that names the Mac, its menu bar or its biometrics, and what it
// says where the app runs without them: this computer, the tray, and
// passkeys unavailable.
struct PlatformWordsRow {
    const char* mac;
    const char* here;
};

// The one table of such texts. On macOS every text stands as written.
class PlatformWords : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static std::span<const PlatformWordsRow> rows();
    // The text this platform shows for `mac`; a text the table does not hold
    // stands as written.
    static QString text(const QString& mac);
    Q_INVOKABLE QString of(const QString& mac) const { return text(mac); }
};

} // namespace Quorvel
