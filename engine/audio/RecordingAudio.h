#pragma once
// Audio backend that plays nothing and records every call (tests, headless).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class RecordingAudio : public AudioBackend {
public:
    struct Call {
        std::uint64_t frame = 0;   // frame number when called
        std::string name;          // member name, e.g. "playEffect"
        std::string file;          // file argument, when there is one
        std::vector<double> args;  // other arguments in order (bools as 0/1)
    };

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    // Clamped to 0..1; kept across stop and new music.
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    // True while music plays and is not paused.
    bool isBackgroundMusicPlaying() const override;
    void end() override;

    const std::vector<Call>& calls() const { return calls_; }
    void clear();
    // Number of recorded calls named `name`.
    std::size_t count(const std::string& name) const;

    const std::string& musicFile() const { return musicFile_; }
    bool isMusicPaused() const { return musicPaused_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool hasEnded() const { return ended_; }

private:
    void record(std::string name, std::string file = {}, std::vector<double> args = {});

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    unsigned nextEffectId_ = 1;
    std::string musicFile_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool musicLoop_ = false;
    float volume_ = 1.0f;
    bool ended_ = false;
};

}  // namespace engine
