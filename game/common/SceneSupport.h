#pragma once
// Small helpers shared by the screens: sounds behind the stored switch,
// sprites that survive a missing picture, and texture-list removal.

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

namespace scenes {

// The stored sound switch ("sound").
bool soundOn();
// One effect at pitch 1, pan 0, gain 1, when the switch is on.
void playEffect(const std::string& file);
// Looping music, when the switch is on.
void playMusic(const std::string& file);
void stopMusic();

// The picture, or a blank sprite when it cannot be loaded (the texture
// cache has logged the file already), so the screen keeps its layout.
engine::Sprite* makeSprite(const std::string& file);

// A label in the game's TTF font; a system-font label when the font file
// is missing.
engine::Label* makeTextLabel(const std::string& text, float size);

// A picture (blank when it cannot be loaded) at `pos`, added to `parent`
// at `z` with `tag`.
engine::Sprite* placeSprite(engine::Node* parent, const std::string& file, engine::Vec2 pos, int z,
                            int tag = engine::kInvalidTag);
// Shows another picture on `s`, when there is one.
void setPicture(engine::Sprite* s, const std::string& file);
// Replaces the running scene by `next` through a fade; nothing without one.
void replaceWithFade(float seconds, engine::Scene* next, const engine::Color3B& color = engine::colors::black);

// A row of three tiles scrolling left: a tile further left than half its
// width and 10 moves behind the one before it (the first behind the last),
// overlapping it by 5. Nothing when a tile is missing.
void wrapTileRow(const std::array<engine::Sprite*, 3>& row);

// Lets every listed picture leave the texture cache once no scene shows it
// (a scene fading out keeps its pictures until it is gone).
void removeTextures(const std::vector<std::string>& files);
// Starts decoding pictures the next screen shows, off the engine's thread.
void preloadTextures(const std::vector<std::string>& files);
// The pages of a bitmap font, decoded ahead the same way.
void preloadFontPages(const std::string& fntFile);

// "prefix1.png" ... "prefixN.png" appended to `out`.
void appendNumbered(std::vector<std::string>& out, const std::string& prefix, int first, int last);

inline constexpr const char* kTextFont = "fonts/FontopoNIHONGO.ttf";

}  // namespace scenes
