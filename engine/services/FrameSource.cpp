/*
 * Keeps one process-wide callable behind a mutex and asks it for the frame number.
 */
#include "engine/services/FrameSource.h"

#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::function<std::uint64_t()> g_source;
}  // namespace

void setFrameSource(std::function<std::uint64_t()> source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

std::function<std::uint64_t()> frameSource() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_source;
}

std::uint64_t currentFrame() {
    std::function<std::uint64_t()> source;
    {
        // The source is copied and then called unlocked, so it may itself use these functions
        // without deadlocking on the mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        source = g_source;
    }
    return source ? source() : 0;
}

}  // namespace engine
