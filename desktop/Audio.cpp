/*
 * Picks the sound backend at start-up: a recorder of calls when headless, the SDL one otherwise.
 */
#include "desktop/Audio.h"

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlAudio.h"

namespace desktop {

void installAudio(bool headless) {
    if (headless)
        engine::AudioEngine::install(std::make_unique<engine::RecordingAudio>());
    else
        engine::installSdlAudio();
}

}  // namespace desktop
