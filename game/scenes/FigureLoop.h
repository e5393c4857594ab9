#pragma once
// The story scenes' figure loops: eight frames of one picture family
// (1 2 3 2 1 2 4 2), 0.5 s each, repeated without end.

#include <string>

namespace engine {
class Sprite;
}

namespace scenes {

inline constexpr int kFigureLoopTag = 600;
inline constexpr int kSecondFigureLoopTag = 700;

// Stops the running loop (tag 600) and starts the loop of `family`
// ("k_b", "k_d", ...).
void changeFigureLoop(engine::Sprite* figure, const std::string& family);

// Stops the loop under `tag` and starts a two-frame loop of `first` and
// `second` at `frameSeconds` a frame under that tag.
void changeTwoFrameLoop(engine::Sprite* figure, const std::string& first, const std::string& second,
                        double frameSeconds, int tag);

}  // namespace scenes
