#include "SoundPlayer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace QuorvelPlatform {

namespace {

// The app's sound names and the desktop sound theme's names for them.
struct NamedSound {
    QLatin1StringView app;
    QLatin1StringView theme;
};
constexpr NamedSound namedSounds[] = {
    {QLatin1StringView("Glass"), QLatin1StringView("complete")},
};

// A program that plays a sound file, and the arguments before the file.
struct SoundProgram {
    QLatin1StringView name;
    QLatin1StringView option;
};
constexpr SoundProgram soundPrograms[] = {
    {QLatin1StringView("pw-play"), {}},
    {QLatin1StringView("paplay"), {}},
    {QLatin1StringView("canberra-gtk-play"), QLatin1StringView("--file")},
};

// The theme's file for a sound name: the freedesktop theme's, in the data
// folders in their order (the user's first).
QString themeFile(QLatin1StringView name)
{
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char* suffix : {".oga", ".ogg", ".wav"}) {
            const QString path = folder + QLatin1StringView("/sounds/freedesktop/stereo/") + name + QLatin1StringView(suffix);
            if (QFileInfo(path).isFile()) return path;
        }
    }
    return {};
}

// Plays the theme's sound through the first sound program on the path. A name
// the table lacks, a theme without the sound or no program plays nothing.
class ThemeSoundPlayer final : public SoundPlayer {
public:
    void play(const QString& name) override
    {
        for (const NamedSound& sound : namedSounds) {
            if (name != sound.app) continue;
            const QString file = themeFile(sound.theme);
            if (file.isEmpty()) return;
            for (const SoundProgram& program : soundPrograms) {
                const QString path = QStandardPaths::findExecutable(program.name);
                if (path.isEmpty()) continue;
                QStringList arguments;
                if (!program.option.isEmpty()) arguments << program.option;
                arguments << file;
                QProcess::startDetached(path, arguments);
                return;
            }
            return;
        }
    }
};

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::system() { return std::make_unique<ThemeSoundPlayer>(); }

} // namespace QuorvelPlatform
