#include "SoundPlayer.h"

namespace QuorvelPlatform {

namespace {

// The desktop has no sounds by these names; the notification that goes with
// the sound carries the desktop's own.
class SilentSoundPlayer final : public SoundPlayer {
public:
    void play(const QString&) override {}
};

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::system() { return std::make_unique<SilentSoundPlayer>(); }

} // namespace QuorvelPlatform
