#pragma once
// Where service logs (audio, host calls) get the current frame number.
// The director installs its frame counter; without one the frame is 0.

#include <cstdint>
#include <functional>

namespace engine {

void setFrameSource(std::function<std::uint64_t()> source);
std::uint64_t currentFrame();
// The installed source (empty when none), e.g. to restore it later.
std::function<std::uint64_t()> frameSource();

}  // namespace engine
