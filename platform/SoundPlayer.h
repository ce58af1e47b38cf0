#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace QuorvelPlatform {

// The system's named sounds ("Glass"). A name the system lacks plays nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& name) = 0;

    // This computer's: on Linux the desktop sound theme's sound of that name
    // ("Glass" is the theme's "complete"), played by the first of pw-play,
    // paplay and canberra-gtk-play on the path.
    static std::unique_ptr<SoundPlayer> system();
};

// Keeps the names it was asked to play: tests.
class MemorySoundPlayer final : public SoundPlayer {
public:
    void play(const QString& name) override { played.append(name); }
    QStringList played;
};

} // namespace QuorvelPlatform
