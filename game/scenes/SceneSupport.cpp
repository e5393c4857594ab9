/*
 * Small helpers the scenes share for sound, sprites, labels and texture names. Effects and music
 * start only while the stored "sound" setting is on.
 */
#include "scenes/SceneSupport.h"

#include "engine/audio/AudioEngine.h"
#include "engine/services/Texture.h"
#include "platform/SavedDataHandler.h"

namespace scenes {

bool soundOn() { return SavedDataHandler::sharedSavedDataHandler()->getSoundOnOff("sound"); }

void playEffect(const std::string& file) {
    if (soundOn()) engine::AudioEngine::get().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void playMusic(const std::string& file) {
    if (soundOn()) engine::AudioEngine::get().playBackgroundMusic(file, true);
}

// Runs whatever the setting says, so music begun before the sound was turned off can still be
// ended.
void stopMusic() { engine::AudioEngine::get().stopBackgroundMusic(); }

// A picture that can't be loaded gives an empty sprite instead.
engine::Sprite* makeSprite(const std::string& file) {
    if (engine::Sprite* s = engine::Sprite::create(file)) return s;
    return engine::Sprite::create();
}

engine::Label* makeTextLabel(const std::string& text, float size) {
    if (engine::Label* l = engine::Label::createWithTTF(text, kTextFont, size)) return l;
    return engine::Label::createWithSystemFont(text, "", size);
}

void removeTextures(const std::vector<std::string>& files) {
    auto& cache = engine::TextureCache::instance();
    for (const std::string& f : files) cache.removeTextureForKey(f);
}

// Both ends count: first 1 and last 3 append three names.
void appendNumbered(std::vector<std::string>& out, const std::string& prefix, int first, int last) {
    for (int i = first; i <= last; ++i) out.push_back(prefix + std::to_string(i) + ".png");
}

}  // namespace scenes
