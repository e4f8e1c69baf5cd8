/*
 * Reports itself to the runtime's engine as active when enabled and inactive when disabled;
 * without an engine both do nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Runtime.h"

namespace engine {

void AudioListener::OnEnable() {
    if (AudioEngine* engine = AudioEngine::Find(GetRuntime())) engine->SetListener(this, true);
}

void AudioListener::OnDisable() {
    if (AudioEngine* engine = AudioEngine::Find(GetRuntime())) engine->SetListener(this, false);
}

}  // namespace engine
