#pragma once
// engine::AudioBackend on SDL2_mixer.
//
// Effects: each play gets the next id (1, 2, ...) and a free mixer channel
// (more channels are allocated when all are busy); the channel's volume
// carries the gain (0..1) and its panning the pan (-1 left .. 1 right).
// Pitch is not supported and is ignored. Decoded sounds are cached per file
// name until end(). Music streams one file at a time; its volume (0..1) is
// kept across stop and across tracks. Pauses are kept here, per channel and
// for the music, not read back from the mixer. Files are found through
// FileUtils and their format is detected from their contents, not their names;
// a file over kMaxSoundFileBytes is not read, and one that its container
// shows cut short or damaged is logged once and played as far as it goes.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlAudio : public AudioBackend {
public:
    // Opens the audio device; null, with one log line, when it cannot.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Returns 0 when nothing plays (file missing or unreadable, or ended).
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    // An id that no longer plays (finished, or its channel reused) does nothing.
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    // Clamped to 0..1 (NaN is ignored).
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    // True while music plays and is not paused.
    bool isBackgroundMusicPlaying() const override;
    // Frees every sound and closes the device; later calls do nothing.
    void end() override;

    // True while effect `id` is still on its channel and not paused.
    bool isEffectPlaying(unsigned id) const;
    bool hasEnded() const { return ended_; }

private:
    SdlAudio() = default;
    bool readSound(const std::string& file, const char* what, std::string& bytes);
    Mix_Chunk* chunkFor(const std::string& file);
    int freeChannel();
    int channelOf(unsigned id) const;

    mutable std::mutex mutex_;
    bool ended_ = false;
    unsigned nextId_ = 1;
    std::vector<unsigned> channelIds_;  // effect id last started on each channel
    // Pauses as made here: the mixer's own flag is unreliable (see the .cpp).
    std::vector<bool> channelPaused_;
    bool musicPaused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: known to fail
    _Mix_Music* music_ = nullptr;
    std::string musicData_;  // the playing music's file, read by the mixer
    std::set<std::string> damagedMusic_;  // reported once each
    float volume_ = 1.0f;
};

// Installs SdlAudio as the audio module; when the device cannot be opened,
// logs one line and installs the recording backend instead.
void installSdlAudio();

// Checks of sound files (tools, tests), on a mixer opened for them alone:
// 16-bit stereo at `frequency`, 1024-sample buffer. False with the reason in
// `error` when there is no audio device.
bool openMixerForChecks(int frequency, std::string* error = nullptr);
void closeMixerForChecks();

struct SoundFileCheck {
    bool opens = false;
    bool wav = false;    // music only: streamed as WAV data
    bool plays = false;  // music only: started looping (and stopped again)
    std::string error;   // why it did not open or play
};
// Loads the file whole by its path, as an effect.
SoundFileCheck checkEffectFile(const std::string& path);
// Opens the file as streamed music, its decoder picked by content, and starts
// and stops it.
SoundFileCheck checkMusicFile(const std::string& path);

}  // namespace engine
