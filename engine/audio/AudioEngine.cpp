/*
 * Holds the process's one audio backend behind a mutex. It is created on first use, and after
 * end() the next get() creates a new recording one.
 */
#include "engine/audio/AudioEngine.h"

#include <mutex>

#include "engine/audio/RecordingAudio.h"
#include "engine/services/FrameSource.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::unique_ptr<AudioBackend> g_backend;
}  // namespace

AudioBackend& AudioEngine::get() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_backend) g_backend = std::make_unique<RecordingAudio>();
    return *g_backend;
}

void AudioEngine::install(std::unique_ptr<AudioBackend> backend) {
    std::unique_ptr<AudioBackend> old;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        old = std::move(g_backend);
        g_backend = std::move(backend);
    }
    // Runs after the lock is released: std::mutex is not recursive, so a backend calling get()
    // from its end() would deadlock.
    if (old) old->end();
}

void AudioEngine::end() {
    std::unique_ptr<AudioBackend> old;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        old = std::move(g_backend);
    }
    if (old) old->end();
}

void AudioEngine::setFrameSource(std::function<std::uint64_t()> source) {
    // Without the qualifier this name would find the member itself and recurse.
    engine::setFrameSource(std::move(source));
}

}  // namespace engine
