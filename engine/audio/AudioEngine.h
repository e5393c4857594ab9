#pragma once
// The audio module the game talks to. Backends: RecordingAudio (tests,
// headless) and the SDL2_mixer one under backend/sdl.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Effects
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    // Background music
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    // Releases the device; later calls are no-ops.
    virtual void end() = 0;
};

// Process-wide audio module. Without an installed backend a recording
// backend is used, so code can always call it.
class AudioEngine {
public:
    static AudioBackend& get();
    static void install(std::unique_ptr<AudioBackend> backend);
    // Ends and drops the backend (the application's destructor does this).
    static void end();
    // Frame number stamped on recorded calls (the director's frame count).
    // Shared with the host bridge's call log (see FrameSource.h).
    static void setFrameSource(std::function<std::uint64_t()> source);
};

}  // namespace engine
