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

    // This computer's: on Linux no named sounds exist, so it plays nothing.
    static std::unique_ptr<SoundPlayer> system();
};

// Keeps the names it was asked to play: tests.
class MemorySoundPlayer final : public SoundPlayer {
public:
    void play(const QString& name) override { played.append(name); }
    QStringList played;
};

} // namespace QuorvelPlatform
