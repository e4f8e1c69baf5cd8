/*
 * Draws a clip by index; the empty check keeps size() - 1 from wrapping.
 */
#include "game/audio/AudioClipSet.h"

namespace Scripts::Audio {

engine::AudioClipPtr AudioClipSet::GetRandomClip() {
    if (_clips.empty()) return nullptr;
    return _clips[std::uniform_int_distribution<size_t>(0, _clips.size() - 1)(_random)];
}

}  // namespace Scripts::Audio
