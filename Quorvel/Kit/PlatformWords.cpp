/*
 * Swaps a whole sentence written for macOS for the one shown elsewhere, by walking a small static
 * table until a row matches. On macOS the table is not searched and the text comes back as it was
 * given.
 */
#include "Kit/PlatformWords.h"

#include <array>

namespace Quorvel {

namespace {

constexpr std::array platformWordsRows{
    PlatformWordsRow{"Show the timer in the menu bar", "Show the timer in the tray"},
    PlatformWordsRow{"Use an https address. Only a server on this Mac or the local network can be plain http.",
                     "Use an https address. Only a server on this computer or the local network can be plain http."},
    PlatformWordsRow{"this Mac", "this computer"},
    PlatformWordsRow{"Sign in with Touch ID, Face ID or your device passcode. Your password remains available for "
                     "account recovery.",
                     "Passkeys are unavailable on Linux. Sign in with your password; the passkeys listed here work on "
                     "your other devices."},
    PlatformWordsRow{"Sign in with Touch ID, Face ID or your device passcode, as well as with Google or Apple.",
                     "Passkeys are unavailable on Linux. Sign in with Google or Apple; the passkeys listed here work on "
                     "your other devices."},
};

} // namespace

std::span<const PlatformWordsRow> PlatformWords::rows() { return platformWordsRows; }

QString PlatformWords::text(const QString& mac)
{
#ifdef Q_OS_MACOS
    return mac;
#else
    const QByteArray key = mac.toUtf8();
    // The whole text must match, byte for byte in UTF-8: "this Mac" becomes "this computer", but
    // "on this Mac" comes back unchanged. A view's wording and its row therefore have to change
    // together.
    for (const PlatformWordsRow& row : platformWordsRows)
        if (key == row.mac) return QString::fromUtf8(row.here);
    return mac;
#endif
}

} // namespace Quorvel

#include "moc_PlatformWords.cpp"
