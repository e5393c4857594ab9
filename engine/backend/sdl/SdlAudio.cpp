/*
 * Plays effects and music through SDL2_mixer behind one mutex. The playback calls take the mutex
 * and then check ended_; the private helpers do not lock, so they must be called with it held, as
 * the mutex is not recursive. An effect goes from its file through the chunk cache to a free
 * channel. channelIds_ and channelPaused_ are indexed by mixer channel and must stay the same
 * length as each other. Music is streamed from bytes this object holds, so those bytes must
 * outlive the mixer's music object. The functions at the end choose the backend and check single
 * sound files on a separately opened mixer.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SoundData.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

constexpr const char* kTag = "audio";
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

// MIX_MAX_VOLUME is 128, so 0.5 gives 64 and anything above 1 gives 128. Callers must filter out
// NaN first: clamp lets it through, and rounding it to an integer has no defined result.
int toMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// The mixer marks a paused channel with SDL_GetTicks(), and 0 there means
// "not paused": in the first millisecond after start-up (or when the count
// wraps) a pause would be lost. Waits until the count is past 0.
void waitForNonZeroTicks() {
    while (SDL_GetTicks() == 0) SDL_Delay(1);
}

}  // namespace

// Each failure undoes the steps before it, so a null result leaves no audio subsystem reference
// behind. After success that duty passes to end().
std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENGINE_LOGW(kTag, "audio device unavailable: %s", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
        ENGINE_LOGW(kTag, "audio device unavailable: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    const int channels = Mix_AllocateChannels(kFirstChannels);
    // Sized by what the mixer granted, not by what was asked for, so that every index is a real
    // channel.
    audio->channelIds_.assign(std::size_t(std::max(channels, 0)), 0u);
    audio->channelPaused_.assign(audio->channelIds_.size(), false);
    Mix_VolumeMusic(toMixVolume(audio->volume_));
    return audio;
}

// Harmless after an explicit end(), which returns at once when ended_ is already set.
SdlAudio::~SdlAudio() { end(); }

// Reads a sound file whole, within the limit; false with one log line.
bool SdlAudio::readSound(const std::string& file, const char* what, std::string& bytes) {
    const std::string full = FileUtils::instance().locate(file);
    if (full.empty()) {
        ENGINE_LOGW(kTag, "%s \"%s\" not found", what, file.c_str());
        return false;
    }
    switch (FileUtils::readFileAtMost(full, kMaxSoundFileBytes, bytes)) {
    case FileUtils::Read::Ok: return true;
    case FileUtils::Read::TooLarge:
        ENGINE_LOGW(kTag, "%s \"%s\" is over the limit of %zu bytes", what, file.c_str(), kMaxSoundFileBytes);
        return false;
    default:
        ENGINE_LOGW(kTag, "%s \"%s\" cannot be read", what, file.c_str());
        return false;
    }
}

// Returns a chunk owned by the cache, or null when the file cannot be used; callers must not free
// it. The file bytes are needed only during loading, because the mixer decodes effects into memory
// of its own.
Mix_Chunk* SdlAudio::chunkFor(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    std::string bytes;
    if (readSound(file, "sound", bytes)) {
        const std::string problem = soundDataProblem(bytes);
        // Loads by content: placeholder WAV data may carry another suffix.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!chunk)
            ENGINE_LOGW(kTag, "sound \"%s\" unreadable: %s", file.c_str(),
                        problem.empty() ? Mix_GetError() : problem.c_str());
        else if (!problem.empty())
            ENGINE_LOGW(kTag, "sound \"%s\" is damaged (%s); it plays as far as it goes", file.c_str(),
                        problem.c_str());
    }
    // Failures are kept too, so a missing file is reported once.
    chunks_.emplace(file, chunk);
    return chunk;
}

// Finds an idle channel, doubling the pool when there is none: 16, 32, 64, 128, then 256, after
// which the result is -1. A paused channel still counts as busy to the mixer, so paused effects
// keep their places.
int SdlAudio::freeChannel() {
    int ch = Mix_GroupAvailable(-1);
    if (ch >= 0) return ch;
    const int have = int(channelIds_.size());
    if (have >= kMaxChannels) return -1;
    const int now = Mix_AllocateChannels(std::min(kMaxChannels, std::max(1, have * 2)));
    // Both vectors follow the new channel count; new slots start with id 0, meaning no effect.
    channelIds_.resize(std::size_t(std::max(now, 0)), 0u);
    channelPaused_.resize(channelIds_.size(), false);
    return Mix_GroupAvailable(-1);
}

// Ids stay in their slot after an effect finishes by itself, so a match does not prove that it
// still plays. Once the channel is reused the slot holds the newer id, and the old one matches
// nothing.
int SdlAudio::channelOf(unsigned id) const {
    // Unused slots hold 0, so without this test id 0 would match an idle channel.
    if (id == 0) return -1;
    for (std::size_t ch = 0; ch < channelIds_.size(); ++ch)
        if (channelIds_[ch] == id) return int(ch);
    return -1;
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return 0;
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return 0;
    const int ch = freeChannel();
    if (ch < 0 || std::size_t(ch) >= channelIds_.size()) {
        ENGINE_LOGW(kTag, "sound \"%s\" dropped: every channel is busy", file.c_str());
        return 0;
    }
    // Set the channel up before it starts, so no sample plays at the old level.
    Mix_Volume(ch, toMixVolume(std::isnan(gain) ? 1.0f : gain));
    // Panning only lowers the far side. A pan of -0.5 gives left 255 and right 128 (127.5 rounded
    // up); 0 leaves both at 255; 1 silences the left. NaN counts as centre.
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255.0f * (p > 0 ? 1.0f - p : 1.0f)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (p < 0 ? 1.0f + p : 1.0f)));
    Mix_SetPanning(ch, left, right);
    // The last argument counts extra repeats: 0 plays once and -1 repeats without end.
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        ENGINE_LOGW(kTag, "sound \"%s\" cannot play: %s", file.c_str(), Mix_GetError());
        return 0;
    }
    // An id is used up only after the sound has started, so a failed play leaves the numbering
    // alone.
    const unsigned id = nextId_++;
    channelIds_[std::size_t(ch)] = id;
    channelPaused_[std::size_t(ch)] = false;
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    const int ch = channelOf(id);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    // Forgetting the id makes later calls with it find no channel.
    channelIds_[std::size_t(ch)] = 0;
    channelPaused_[std::size_t(ch)] = false;
}

bool SdlAudio::isEffectPlaying(unsigned id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return false;
    const int ch = channelOf(id);
    // The ch >= 0 test must come first, since Mix_Playing(-1) asks about all channels together.
    // The pause flag is needed because the mixer reports a paused channel as playing.
    return ch >= 0 && Mix_Playing(ch) && !channelPaused_[std::size_t(ch)];
}

void SdlAudio::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    // Must run before Mix_Pause, which takes its time mark from the tick count.
    waitForNonZeroTicks();
    // Channel -1 means every channel. Only busy ones are flagged below, and an effect started
    // later clears its own flag and is heard at once.
    Mix_Pause(-1);
    for (std::size_t ch = 0; ch < channelPaused_.size(); ++ch)
        if (Mix_Playing(int(ch))) channelPaused_[ch] = true;
}

void SdlAudio::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    Mix_Resume(-1);
    std::fill(channelPaused_.begin(), channelPaused_.end(), false);
}

void SdlAudio::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0u);
    std::fill(channelPaused_.begin(), channelPaused_.end(), false);
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    // The old track goes first, even if the new file then fails to load, so a failed call leaves
    // silence. The music object must be freed before musicData_ is cleared, because the mixer
    // reads from that memory.
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicPaused_ = false;
    musicData_.clear();
    std::string bytes;
    if (!readSound(file, "music", bytes)) return;
    // Examined before the bytes are moved away on the next step.
    const std::string problem = soundDataProblem(bytes);
    // By content, as for effects; the mixer reads the bytes while it plays.
    musicData_ = std::move(bytes);
    // The stream points into musicData_ without copying it, so the string must not change while
    // music_ exists. The final 1 hands the stream wrapper to the mixer to close.
    music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicData_.data(), int(musicData_.size())), 1);
    if (!music_) {
        ENGINE_LOGW(kTag, "music \"%s\" unreadable: %s", file.c_str(),
                    problem.empty() ? Mix_GetError() : problem.c_str());
        musicData_.clear();
        return;
    }
    // Music is loaded anew on each play, unlike cached effects, so the set is what limits the
    // warning to one per file name.
    if (!problem.empty() && damagedMusic_.insert(file).second)
        ENGINE_LOGW(kTag, "music \"%s\" is damaged (%s); it plays as far as it goes", file.c_str(), problem.c_str());
    // Here the count is of whole plays, so 1 plays once, where Mix_PlayChannel takes 0 for that.
    // If starting fails, music_ stays loaded until the next track or end() frees it.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        ENGINE_LOGW(kTag, "music \"%s\" cannot play: %s", file.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(toMixVolume(volume_));
}

void SdlAudio::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    // Stops the sound but keeps the loaded track and its bytes; the next playBackgroundMusic() or
    // end() frees them.
    Mix_HaltMusic();
    musicPaused_ = false;
}

void SdlAudio::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without music there is nothing to pause, and the flag stays clear. Paused music still counts
    // as playing here, so pausing twice changes nothing.
    if (ended_ || !Mix_PlayingMusic()) return;
    Mix_PauseMusic();
    musicPaused_ = true;
}

void SdlAudio::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    Mix_ResumeMusic();
    musicPaused_ = false;
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_ || std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(toMixVolume(volume_));
}

// Needs no ended_ check: it reads only the kept value, so it still answers after end().
float SdlAudio::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

bool SdlAudio::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !ended_ && music_ && Mix_PlayingMusic() && !musicPaused_;
}

// The order matters: playback halts first, music is freed before the bytes it reads, chunks are
// freed while the mixer is still open, and the device closes last. ended_ is set under the same
// lock, so a call waiting on the mutex finds it set and leaves the mixer alone.
void SdlAudio::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    ended_ = true;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicData_.clear();
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    chunks_.clear();
    channelIds_.clear();
    channelPaused_.clear();
    musicPaused_ = false;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The audio module gets a backend either way, so callers need not handle a missing device.
void installSdlAudio() {
    std::unique_ptr<SdlAudio> audio = SdlAudio::open();
    if (audio)
        AudioEngine::install(std::move(audio));
    else
        AudioEngine::install(std::make_unique<RecordingAudio>());
}

// On success the caller must pair this with closeMixerForChecks(). On failure the subsystem has
// already been released, so no close is due.
bool openMixerForChecks(int frequency, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(frequency, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void closeMixerForChecks() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Needs an open mixer, as loading converts the sound to the mixer's output format.
SoundFileCheck checkEffectFile(const std::string& path) {
    SoundFileCheck r;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    r.opens = chunk != nullptr;
    if (chunk) Mix_FreeChunk(chunk);
    else r.error = Mix_GetError();
    return r;
}

SoundFileCheck checkMusicFile(const std::string& path) {
    SoundFileCheck r;
    Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!music) {
        r.error = Mix_GetError();
        return r;
    }
    r.opens = true;
    // The type is asked while the music object is alive; it is freed below.
    r.wav = Mix_GetMusicType(music) == MUS_WAV;
    // Starting is the whole test: -1 asks for endless looping, and the halt just below ends it
    // before the object is freed.
    r.plays = Mix_PlayMusic(music, -1) == 0;
    if (!r.plays) r.error = Mix_GetError();
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    return r;
}

}  // namespace engine
