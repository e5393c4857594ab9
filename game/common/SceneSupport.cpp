/*
 * Wraps engine calls that the screens share: sound, sprites and labels with fallbacks, scene
 * changes, a scrolling tile row and texture lists. Starting a sound asks the stored switch first,
 * and the texture helpers pass file lists on to the shared cache. The functions keep no state of
 * their own.
 */
#include "common/SceneSupport.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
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

// Not behind the switch, so music that is already playing can be stopped after sound was turned
// off.
void stopMusic() { engine::AudioEngine::get().stopBackgroundMusic(); }

engine::Sprite* makeSprite(const std::string& file) {
    if (engine::Sprite* s = engine::Sprite::create(file)) return s;
    return engine::Sprite::create();
}

engine::Label* makeTextLabel(const std::string& text, float size) {
    if (engine::Label* l = engine::Label::createWithTTF(text, kTextFont, size)) return l;
    return engine::Label::createWithSystemFont(text, "", size);
}

engine::Sprite* placeSprite(engine::Node* parent, const std::string& file, engine::Vec2 pos, int z, int tag) {
    engine::Sprite* s = makeSprite(file);
    // When even the blank sprite fails, parent is left untouched. Otherwise parent must not be
    // null.
    if (!s) return nullptr;
    s->setPosition(pos);
    parent->addChild(s, z, tag);
    return s;
}

void setPicture(engine::Sprite* s, const std::string& file) {
    if (s) s->setTexture(file);
}

void replaceWithFade(float seconds, engine::Scene* next, const engine::Color3B& color) {
    if (!next) return;
    if (auto* fade = engine::TransitionFade::create(seconds, next, color))
        engine::Director::getInstance()->replaceScene(fade);
}

// At most one tile moves per call. With tiles 640 wide at -331, 304 and 939, the first is past
// -330 and goes to 939 + 640 - 5 = 1574, which keeps the spacing of 635.
void wrapTileRow(const std::array<engine::Sprite*, 3>& row) {
    for (const engine::Sprite* s : row)
        if (!s) return;
    auto past = [](const engine::Sprite* s) { return s->getPositionX() < -(s->getContentSize().width / 2) - 10; };
    auto width = [](const engine::Sprite* s) { return s->getContentSize().width; };
    if (past(row[0]))
        row[0]->setPositionX(row[2]->getPositionX() + width(row[0]) - 5);
    else if (past(row[1]))
        row[1]->setPositionX(row[0]->getPositionX() + width(row[0]) - 5);
    else if (past(row[2]))
        row[2]->setPositionX(row[1]->getPositionX() + width(row[1]) - 5);
}

void removeTextures(const std::vector<std::string>& files) {
    auto& cache = engine::TextureCache::instance();
    for (const std::string& f : files) cache.releaseTexture(f);
}

void preloadTextures(const std::vector<std::string>& files) { engine::TextureCache::instance().preload(files); }

void preloadFontPages(const std::string& fntFile) {
    // The font is loaded first because it names its page pictures; if that fails, nothing is
    // preloaded.
    if (auto font = engine::BMFont::load(fntFile)) preloadTextures(font->pages);
}

// Both ends are included: prefix "a" from 2 to 4 adds a2.png, a3.png and a4.png. Nothing is added
// when first is above last.
void appendNumbered(std::vector<std::string>& out, const std::string& prefix, int first, int last) {
    for (int i = first; i <= last; ++i) out.push_back(prefix + std::to_string(i) + ".png");
}

}  // namespace scenes
