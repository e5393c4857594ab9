/*
 * Turns each playback call into a log entry and keeps a small model of the music state, so queries
 * answer as if a mixer were running. The action methods lock mutex_, log through record() and only
 * then touch state. After end() calls are still logged, but they no longer change the music, the
 * volume or the effect ids.
 */
#include "engine/audio/RecordingAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/services/FrameSource.h"

namespace engine {

// Takes no lock itself: the caller must already hold mutex_, which is not recursive.
void RecordingAudio::record(std::string name, std::string file, std::vector<double> args) {
    calls_.push_back({currentFrame(), std::move(name), std::move(file), std::move(args)});
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    record("playEffect", file, {loop ? 1.0 : 0.0, pitch, pan, gain});
    // Ids count up from 1, so 0 tells the caller that no effect was started.
    if (ended_) return 0;
    return nextEffectId_++;
}

void RecordingAudio::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    record("stopEffect", {}, {double(id)});
}

void RecordingAudio::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("pauseAllEffects");
}

void RecordingAudio::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("resumeAllEffects");
}

void RecordingAudio::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("stopAllEffects");
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    record("playBackgroundMusic", file, {loop ? 1.0 : 0.0});
    if (ended_) return;
    musicFile_ = file;
    musicLoop_ = loop;
    musicPlaying_ = true;
    // New music starts unpaused even when the track before it was paused.
    musicPaused_ = false;
}

void RecordingAudio::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("stopBackgroundMusic");
    if (ended_) return;
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudio::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("pauseBackgroundMusic");
    if (ended_) return;
    // Without playing music a pause leaves no mark, so isMusicPaused() stays false.
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudio::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("resumeBackgroundMusic");
    if (ended_) return;
    musicPaused_ = false;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    record("setBackgroundMusicVolume", {}, {volume});
    if (ended_) return;
    // NaN keeps the old volume, as std::clamp would let it through. 1.5 becomes 1, while the log
    // entry keeps 1.5.
    volume_ = std::isnan(volume) ? volume_ : std::clamp(volume, 0.0f, 1.0f);
}

float RecordingAudio::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

bool RecordingAudio::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPlaying_ && !musicPaused_;
}

void RecordingAudio::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    record("end");
    ended_ = true;
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudio::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empties the log only; music state, effect ids and the ended flag carry on.
    calls_.clear();
}

std::size_t RecordingAudio::count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == name; }));
}

}  // namespace engine
