/*
 * Plays the closing scenes as a chain of timed action sequences. Prev_Ending fades into
 * EndingScene after 17 s, a tap there leads to Prev_Ending_2, and that fades to the title after
 * 6.5 s; NormalEnding::finish joins the chain at Prev_Ending_2. Each scene is created only at the
 * moment the one before it leaves, so its init runs, and its pictures load, at that point.
 * Progress goes into the one shared SavedDataHandler along the way, before the fade that follows
 * it.
 */
#include "scenes/EndingScenes.h"

#include <string>
#include <vector>

#include "common/SceneSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Transition.h"
#include "platform/NativeManager.h"
#include "platform/SavedDataHandler.h"
#include "scenes/TitleScene.h"

using namespace engine;

namespace {
using scenes::replaceWithFade;

SavedDataHandler* store() { return SavedDataHandler::sharedSavedDataHandler(); }

// A layer that failed to build gives an empty scene, not null; null comes back only when the scene
// itself could not be created.
template <class T>
Scene* sceneOf(T* layer) {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (layer) s->addChild(layer);
    return s;
}

// The time is per picture, not per loop: six files at 0.25 s take 1.5 s for one round.
Animation frames(std::vector<std::string> files, double seconds) {
    Animation a;
    a.frames = std::move(files);
    a.delayPerUnit = seconds;
    return a;
}

// A null sprite is ignored, so the sprites must be placed before their loops are started, or they
// stay still pictures.
void loopFrames(Sprite* s, std::vector<std::string> files, double seconds) {
    if (!s) return;
    if (Animate* anim = Animate::create(frames(std::move(files), seconds))) s->runAction(RepeatForever::create(anim));
}
}  // namespace

// --- the lead-in -----------------------------------------------------------------------

Scene* Prev_Ending::createScene() { return sceneOf(Prev_Ending::create()); }
Prev_Ending* Prev_Ending::create() { return createWith(new Prev_Ending(), &Prev_Ending::init); }
Prev_Ending::~Prev_Ending() = default;

bool Prev_Ending::init() {
    if (!Layer::init()) return false;
    scenes::removeTextures({"es_10d.png", "es_10a.png", "es_10c.png", "s_e4.png"});
    store()->saveLastPlayedStageNumber(0, "lastPlayStageNumber");
    // NormalEnding::roomStartsToSlide stores the same value and hides the banner too, so both
    // routes to the outro leave this key alike.
    store()->changeStageCleared(2, "ending_hideAd");
    NativeManager::hideAd();

    // Two sequences run side by side from the start. This one plays the first sound once at 3 s
    // and empties the caches at 6 s, long before the pictures of EndingScene load at 17 s; purging
    // after that load would throw away what was just read.
    runAction(Sequence::create(DelayTime::create(3.0), CallFunc::create([] {
                                   if (scenes::soundOn())
                                       AudioEngine::get().playBackgroundMusic("bullet-train-start1.mp3", false);
                               }),
                               DelayTime::create(3.0),
                               CallFunc::create([] { Director::getInstance()->purgeCachedData(); })));
    // The second sequence starts the wave music at 15 s and the fade at 17 s.
    runAction(Sequence::create(DelayTime::create(15.0), CallFunc::create([this] { musicStart(); }),
                               DelayTime::create(2.0), CallFunc::create([] {
                                   replaceWithFade(7.0f, EndingScene::createScene(), colors::white);
                               })));
    return true;
}

// EndingScene starts no music of its own, so this track is meant to carry on through the fade and
// is the one pressBackBtn later turns down.
void Prev_Ending::musicStart() { scenes::playMusic("wave1.mp3"); }

// --- the true ending -------------------------------------------------------------------

Scene* EndingScene::createScene() { return sceneOf(EndingScene::create()); }
EndingScene* EndingScene::create() { return createWith(new EndingScene(), &EndingScene::init); }
EndingScene::~EndingScene() = default;

bool EndingScene::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    const Vec2 centre(w / 2, h / 2);

    // The picture serves as an invisible button in the middle of the screen: the menu has opacity
    // 0, and pressBackBtn ignores taps until backEnabled is set.
    auto* tap = MenuItemImage::create("ee_h.png", "ee_h.png", [this](Ref* s) { pressBackBtn(s); });
    if (Menu* m = Menu::create(tap)) {
        m->setPosition(centre);
        m->setOpacity(0);
        addChild(m, 3);
    }

    auto place = [this](const std::string& file, Vec2 pos, int z) {
        Sprite* s = scenes::makeSprite(file);
        s->setPosition(pos);
        addChild(s, z);
        return s;
    };
    place("ee_h.png", centre, 0);

    Sprite* k1 = place("ee_k1.png", Vec2(w / 2 + 100, h / 2), 4);
    loopFrames(k1, {"ee_k1.png", "ee_k2.png"}, 0.2);
    // Both travelling sprites move at 20 units a second: this one covers 800 units in 40 s, and k3
    // covers 1200 units in 60 s after waiting 40 s, so it sets off just before k1 arrives at 41 s.
    // A change to one distance or time needs the matching change in the other to keep the speeds
    // equal.
    k1->runAction(Sequence::create(DelayTime::create(1.0), MoveTo::create(40.0, Vec2(w / 2 - 700, h / 2))));
    Sprite* k3 = place("ee_k3.png", Vec2(w / 2 + 500, h / 2), 5);
    loopFrames(k3, {"ee_k3.png", "ee_k4.png"}, 0.2);
    k3->runAction(Sequence::create(DelayTime::create(40.0), MoveTo::create(60.0, Vec2(w / 2 - 700, h / 2))));

    place("ee_i.png", centre, 7);
    spriteA = place("ee_a.png", centre, 8);
    spriteB = place("ee_b1.png", centre, 9);
    spriteC = place("ee_c1.png", centre, 10);
    Sprite* d = place("ee_d.png", centre, 11);
    spriteE = place("ee_e1.png", centre, 12);
    spriteF = place("ee_f1.png", centre, 13);
    // The two sprites share one 5.2 s cycle (2.0 down, 0.6 rest, 2.0 up, 0.6 rest) and start
    // together, so they sink and rise by 10 as one.
    for (Sprite* s : {d, spriteF})
        s->runAction(RepeatForever::create(Sequence::create(MoveTo::create(2.0, Vec2(w / 2, h / 2 - 10)),
                                                            DelayTime::create(0.6), MoveTo::create(2.0, centre),
                                                            DelayTime::create(0.6))));

    Sprite* g = place("ee_g.png", centre, 15);
    g->setOpacity(0);
    g->runAction(Sequence::create(DelayTime::create(10.0), FadeIn::create(2.0)));

    // Each tile is placed one width of the tile before it further right. With tiles 700 wide and
    // firstX at w / 2 - 350, the centres are w / 2 - 350, w / 2 + 350 and w / 2 + 1050, which
    // leaves no gap between neighbours.
    auto row = [&](std::array<Sprite*, 3>& tiles, std::array<const char*, 3> files, float firstX, int z) {
        float x = firstX;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (i > 0) x += tiles[i - 1]->getContentSize().width;
            tiles[i] = place(files[i], Vec2(x, h / 2), z);
        }
    };
    row(farTiles, {"ee_j1.png", "ee_j1.png", "ee_j1.png"}, w / 2 - 350, 1);
    row(midTiles, {"ee_j2.png", "ee_j2.png", "ee_j3.png"}, w / 2 - 350, 2);
    row(nearTiles, {"ee_j3.png", "ee_j3.png", "ee_j3.png"}, w / 2, 7);

    store()->saveLastPlayedStageNumber(0, "lastPlayStageNumber");
    scheduleUpdate();
    // Has to follow the placing of spriteB, spriteC, spriteE and spriteF, because loopFrames skips
    // null sprites without a word.
    anime_start();
    backEnabled = false;
    // The delays add up: the whistle sounds at 8 s and taps are accepted from 15 s.
    runAction(Sequence::create(DelayTime::create(8.0), CallFunc::create([] { scenes::playEffect("ship-big-whistle1.mp3"); }),
                               DelayTime::create(7.0), CallFunc::create([this] { backEnabled = true; })));
    return true;
}

// The spriteC list runs up and back down with c6 and c1 each twice in a row, so the picture rests
// for 0.4 s at both ends of a 2.4 s loop. The spriteF list ends on f2 so that the jump back to f1
// is a single step.
void EndingScene::anime_start() {
    loopFrames(spriteB, {"ee_b1.png", "ee_b2.png", "ee_b3.png", "ee_b4.png", "ee_b5.png", "ee_b6.png"}, 0.25);
    loopFrames(spriteC,
               {"ee_c1.png", "ee_c2.png", "ee_c3.png", "ee_c4.png", "ee_c5.png", "ee_c6.png", "ee_c6.png", "ee_c5.png",
                "ee_c4.png", "ee_c3.png", "ee_c2.png", "ee_c1.png"},
               0.2);
    loopFrames(spriteF, {"ee_f1.png", "ee_f2.png", "ee_f3.png", "ee_f2.png"}, 0.2);
    loopFrames(spriteE, {"ee_e1.png", "ee_e2.png", "ee_e3.png"}, 0.2);
}

// All three tiles move by the same step before the row is wrapped, so the spacing set up in init
// is kept.
void EndingScene::scrollRow(std::array<Sprite*, 3>& row, float step) {
    for (Sprite* s : row) s->setPositionX(s->getPositionX() - step);
    scenes::wrapTileRow(row);
}

// The steps count per frame and the frame time is not used: at 60 frames a second the rows move 3,
// 6 and 9 units a second.
void EndingScene::update(float) {
    scrollRow(farTiles, 0.05f);
    scrollRow(midTiles, 0.1f);
    scrollRow(nearTiles, 0.15f);
}

void EndingScene::pressBackBtn(Ref*) {
    if (!backEnabled) return;
    // Cleared before anything else, so a second tap during the volume steps or the fade cannot
    // start another change of scene.
    backEnabled = false;
    SavedDataHandler* st = store();
    // Stored values are only ever raised: 0 or 1 becomes 2, while a higher value stays as it is.
    if (st->getStageCleaed("true_ending_bool") <= 1) st->changeStageCleared(2, "true_ending_bool");
    if (st->getStageCleaed("collection_24") == 0) st->changeStageCleared(1, "collection_24");
    auto toOutro = CallFunc::create([] { replaceWithFade(5.0f, Prev_Ending_2::createScene()); });
    // Without sound there is nothing to turn down, so the fade begins at once instead of after the
    // 1.2 s of volume steps.
    if (!scenes::soundOn()) {
        replaceWithFade(5.0f, Prev_Ending_2::createScene());
        return;
    }
    auto volume = [](float v) { return CallFunc::create([v] { AudioEngine::get().setBackgroundMusicVolume(v); }); };
    // The music is still running at 0.2 when the fade starts; the outro calls stopMusic 3.5 s into
    // its own sequence.
    runAction(Sequence::create(DelayTime::create(0.3), volume(0.8f), DelayTime::create(0.3), volume(0.6f),
                               DelayTime::create(0.3), volume(0.4f), DelayTime::create(0.3), volume(0.2f), toOutro));
}

// --- the outro -------------------------------------------------------------------------

Scene* Prev_Ending_2::createScene() { return sceneOf(Prev_Ending_2::create()); }
Prev_Ending_2* Prev_Ending_2::create() { return createWith(new Prev_Ending_2(), &Prev_Ending_2::init); }
Prev_Ending_2::~Prev_Ending_2() = default;

bool Prev_Ending_2::init() {
    if (!Layer::init()) return false;
    // Names every "ee_" picture that EndingScene uses, together with others. A picture added to
    // that scene needs an entry here to be released with the rest.
    std::vector<std::string> t = {"ee_h.png", "ee_k1.png", "ee_k3.png", "ee_k2.png", "ee_k4.png", "ee_i.png", "ee_a.png"};
    scenes::appendNumbered(t, "ee_b", 1, 6);
    scenes::appendNumbered(t, "ee_c", 1, 6);
    t.push_back("ee_d.png");
    scenes::appendNumbered(t, "ee_e", 1, 3);
    scenes::appendNumbered(t, "ee_f", 1, 3);
    t.insert(t.end(), {"ee_g.png", "ee_j1.png", "ee_j2.png", "ee_j3.png", "sd25.png", "sd25_m.png", "sd25_1a.png",
                       "e_1.png", "e_1b.png", "e_2.png", "e_3.png"});
    scenes::removeTextures(t);
    runAction(Sequence::create(DelayTime::create(3.5), CallFunc::create([] { scenes::stopMusic(); }),
                               DelayTime::create(3.0), CallFunc::create([] {
                                   // The purge comes before TitleScene::createScene, so it cannot
                                   // discard textures the title has just loaded.
                                   Director::getInstance()->purgeCachedData();
                                   replaceWithFade(4.0f, TitleScene::createScene());
                               })));
    return true;
}

// --- the normal ending's hand-over -----------------------------------------------------

void NormalEnding::roomStartsToSlide() {
    store()->changeStageCleared(2, "ending_hideAd");
    NativeManager::hideAd();
}

void NormalEnding::finish() {
    scenes::playEffect("relief01.mp3");
    SavedDataHandler* st = store();
    if (st->getStageCleaed("ending_bool_1") <= 1) st->changeStageCleared(2, "ending_bool_1");
    // Moves on only from exactly 27, so replaying the ending later does not pull a higher stage
    // number back to 28.
    if (st->getStageCleaed("latestStage") == 27) st->changeStageCleared(28, "latestStage");
    replaceWithFade(5.5f, Prev_Ending_2::createScene());
}
