/*
 * Builds the title and runs it until the player starts the game or quits. Creation leads through
 * init to buildScreen, and chooseStartMode then picks music or an ending popup from stored values.
 * From there update moves three strips and starts figure animations on three independent timers.
 * Button handlers share buttonsLocked and, for some of them, quitPending, which keep presses from
 * overlapping a popup, a departure or a quit request. Quitting takes several steps: the back key
 * asks the host, the host's answer sets a flag, and a half-second poll turns that flag into a
 * dialog.
 */
#include "scenes/TitleScene.h"

#include "common/SceneSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "platform/NativeManager.h"
#include "platform/SavedDataHandler.h"
#include "play/items/QuitDialog.h"
#include "scenes/CreditScene.h"
#include "scenes/OpeningScene.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {
constexpr const char* kCaption = "(C) Lumbrava Games";
constexpr const char* kStorePageUrl = "https://lumbrava.example/app";
// init schedules the poll under this key and gameStartButtonPushed removes it by the same key, so
// both must keep using one name.
constexpr const char* kQuitPoller = "EndGameUpdate";

SavedDataHandler* store() { return SavedDataHandler::sharedSavedDataHandler(); }
}  // namespace

// Set in init rather than in the constructor, so it names a title only once its Layer::init has
// succeeded.
TitleScene* TitleScene::titleSceneInstance = nullptr;

// Returns null only when the scene itself cannot be made; if the title layer fails, the caller
// gets a scene without it.
Scene* TitleScene::createScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    if (TitleScene* layer = TitleScene::create()) scene->addChild(layer);
    return scene;
}

TitleScene* TitleScene::create() { return createWith(new TitleScene(), &TitleScene::init); }

TitleScene* TitleScene::shareScene() { return titleSceneInstance; }

// The pointer is cleared only if it still names this object. A newer title that has already run
// init keeps its claim when an older one is destroyed afterwards.
TitleScene::~TitleScene() {
    host_callbacks::unregisterScreen(host_callbacks::kTitleScreen, this);
    if (titleSceneInstance == this) titleSceneInstance = nullptr;
}

// The test is for equality, so a stored 27 or 29 would both count as not completed.
bool TitleScene::completed() const { return store()->getStageCleaed("latestStage") == 28; }

// Static, so the pictures can be asked for before a title exists, which is why the completion test
// is repeated here. Keep the list in step with what buildScreen loads.
std::vector<std::string> TitleScene::openingPictures() {
    const bool done = store()->getStageCleaed("latestStage") == 28;
    return {"t_d5.png", done ? "t_d1b.png" : "t_d1.png", "t_d2.png",   "t_d3.png",   done ? "t_d1c.png" : "t_d4.png",
            "t_u1.png", "t_c1.png",  "t_y1.png",   "t_k1.png",   "t_log.png", "t_b_d1.png", "t_b_c1.png",
            "t_b_c2.png", "load.png"};
}

bool TitleScene::init() {
    if (!Layer::init()) return false;
    titleSceneInstance = this;
    host_callbacks::registerScreen(host_callbacks::kTitleScreen, this);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    buildScreen();

    // These setters take the value first and the key second.
    store()->saveLastPlayedStageNumber(0, "lastPlayStageNumber");
    scheduleUpdate();
    // Must follow buildScreen: the popup it may add belongs over the finished screen, and it
    // decides whether the buttons start locked.
    chooseStartMode();
    animePhase1 = 0;
    startPressed = 0;
    store()->changeStageCleared(0, "ad_stageSelect_Count");
    schedule([this](float dt) { EndGameUpdate(dt); }, 0.5f, kQuitPoller);
    return true;
}

// Depth comes from the z values, not from the order of the calls: sky 0, strips 2, 4 and 6, art
// 10, figures 20 to 30, logo, buttons and loading picture 40, caption 999. The popup and the quit
// dialog use 120, above everything but the caption.
void TitleScene::buildScreen() {
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    const Vec2 centre(w / 2, h / 2);

    if (Label* caption = scenes::makeTextLabel(kCaption, 20)) {
        caption->enableShadow(Color4B{0, 0, 0, 255}, Vec2(2, -2), 0);
        caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        caption->setPosition(w / 2, 32);
        caption->setOpacity(0);
        addChild(caption, 999, kCaptionTag);
        caption->runAction(FadeIn::create(0.5));
    }

    Sprite* sky = scenes::makeSprite("t_d5.png");
    sky->setPosition(centre);
    // After completion the sky and the two nearer strips are made transparent instead of being
    // left out, so scrollLayer still finds three sprites in each strip.
    if (completed()) sky->setOpacity(0);
    addChild(sky, 0);

    Sprite* art = scenes::makeSprite(completed() ? "t_d1b.png" : "t_d1.png");
    art->setPosition(centre);
    addChild(art, 10);

    // Lays three copies side by side, starting at the screen centre. With a 640 wide screen and a
    // 700 wide picture the centres are 320, 1020 and 1720. The same places go into xs, which
    // scrollLayer treats as the true positions.
    auto buildLayer = [&](std::array<Sprite*, 3>& layer, std::array<double, 3>& xs, const std::string& file, int z,
                          bool hidden) {
        double x = w / 2;
        for (std::size_t i = 0; i < layer.size(); ++i) {
            Sprite* s = scenes::makeSprite(file);
            if (i > 0) x += s->getContentSize().width;
            xs[i] = x;
            s->setPosition(float(x), h / 2);
            if (hidden) s->setOpacity(0);
            addChild(s, z);
            layer[i] = s;
        }
    };
    buildLayer(parallaxFront, frontX, "t_d2.png", 6, completed());
    buildLayer(parallaxMiddle, middleX, "t_d3.png", 4, completed());
    buildLayer(parallaxBack, backX, completed() ? "t_d1c.png" : "t_d4.png", 2, false);

    // Covers both 2, while the popup is still owed, and 3, once it has been answered, so the three
    // figures stay hidden on later visits. figureK is built separately and stays visible.
    const bool figuresHidden = store()->getStageCleaed("true_ending_bool") > 1;
    figureU = scenes::makeSprite("t_u1.png");
    figureC = scenes::makeSprite("t_c1.png");
    figureY = scenes::makeSprite("t_y1.png");
    std::pair<Sprite*, int> figures[] = {{figureU, 20}, {figureC, 22}, {figureY, 20}};
    for (auto& [s, z] : figures) {
        s->setPosition(centre);
        if (figuresHidden) s->setOpacity(0);
        addChild(s, z);
    }
    figureK = scenes::makeSprite("t_k1.png");
    figureK->setPosition(centre);
    addChild(figureK, 30);

    Sprite* logo = scenes::makeSprite("t_log.png");
    logo->setPosition(centre);
    addChild(logo, 40);

    startButton = MenuItemImage::create("t_b_d1.png", "t_b_d1.png", [this](Ref* s) { gameStartButtonPushed(s); });
    if (Menu* m = Menu::create(startButton)) {
        m->alignItemsVerticallyWithPadding(1.5f);
        m->setPosition(w / 2 - 100, h / 2 + 110);
        addChild(m, 40);
    }

    // The normal picture shows the stored state and the pressed one the opposite. After a switch,
    // all_sound_on_off sets both to the new state.
    const bool on = scenes::soundOn();
    soundButton = MenuItemImage::create(on ? "t_b_c1.png" : "t_b_c2.png", on ? "t_b_c2.png" : "t_b_c1.png",
                                        [this](Ref* s) { all_sound_on_off(s); });
    if (Menu* m = Menu::create(soundButton)) {
        m->alignItemsHorizontallyWithPadding(6);
        m->setPosition(w / 2 - 250, h / 2 + 110);
        addChild(m, 40);
    }

    // Stands at the start button's height and stays transparent until gameStartButtonPushed
    // reveals it.
    loadingSprite = scenes::makeSprite("load.png");
    loadingSprite->setPosition(w / 2, h / 2 + 110);
    loadingSprite->setOpacity(0);
    addChild(loadingSprite, 40);
}

// The message and answers wait 5 seconds and fade in over 2, so they are fully visible at 7
// seconds, the moment chooseStartMode releases buttonsLocked. Change these times together.
void TitleScene::buildEndingPopup(bool trueEnding) {
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    LayerColor* popup = LayerColor::create(Color4B{0, 0, 0, 0});
    if (!popup) return;

    Sprite* message = scenes::makeSprite(trueEnding ? "cm_a2.png" : "cm_a1.png");
    message->setPosition(w / 2, h / 2 + 40);
    message->setOpacity(0);
    popup->addChild(message);
    message->runAction(Sequence::create(DelayTime::create(5.0), FadeIn::create(2.0)));

    // An invisible item whose press does nothing, added before the answers so that they come above
    // it.
    MenuItemImage* guardItem = MenuItemImage::create("sc_1b.png", "sc_1b.png", [this](Ref* s) { Pushed_NULL(s); });
    if (Menu* guard = Menu::create(guardItem)) {
        guard->setPosition(w / 2, h / 2);
        guard->setOpacity(0);
        popup->addChild(guard);
    }

    Menu* answers = nullptr;
    // The true ending offers two answers side by side; the other ending has a single close button,
    // set to the right of the centre.
    if (trueEnding) {
        auto* review = MenuItemImage::create("cm_a3.png", "cm_a3.png", [this](Ref* s) { reviewButtonPushed(s); });
        auto* close = MenuItemImage::create("cm_a4.png", "cm_a4.png", [this](Ref* s) { pressedBatuBtn_1(s); });
        answers = Menu::create(review, close);
        if (answers) {
            answers->alignItemsHorizontallyWithPadding(50);
            answers->setPosition(w / 2, h / 2 - 40);
        }
    } else {
        auto* close = MenuItemImage::create("cm_batu.png", "cm_batu.png", [this](Ref* s) { pressedBatuBtn_1(s); });
        answers = Menu::create(close);
        if (answers) answers->setPosition(w / 2 + 250, h / 2 - 40);
    }
    if (answers) {
        answers->setOpacity(0);
        popup->addChild(answers);
        answers->runAction(Sequence::create(DelayTime::create(5.0), FadeIn::create(2.0)));
    }
    addChild(popup, kPopupZ, kEndingPopupTag);
}

// A stored 2 means the popup is still to be shown, and the popup's buttons raise it to 3 so that
// it does not return. If both ending keys hold 2, the true ending wins. The two branches that lock
// the buttons stop the music after 2 seconds; only the last one starts the title music.
void TitleScene::chooseStartMode() {
    auto stopMusicAtFullVolume = [] {
        scenes::stopMusic();
        AudioEngine::get().setBackgroundMusicVolume(1.0f);
    };
    const bool trueEnding = store()->getStageCleaed("true_ending_bool") == 2;
    if (trueEnding || store()->getStageCleaed("ending_bool_1") == 2) {
        buttonsLocked = true;
        buildEndingPopup(trueEnding);
        // 2 plus 5 seconds gives the 7 second lock that matches the popup's fade.
        runAction(Sequence::create(DelayTime::create(2.0), CallFunc::create(stopMusicAtFullVolume),
                                   DelayTime::create(5.0), CallFunc::create([this] { buttonsLocked = false; })));
    } else if (store()->getStageCleaed("ending_hideAd") == 2) {
        // The title never changes this key, so this branch is taken on every visit while the value
        // stays 2 and no popup is due.
        buttonsLocked = true;
        runAction(Sequence::create(DelayTime::create(2.0), CallFunc::create([this, stopMusicAtFullVolume] {
                                       stopMusicAtFullVolume();
                                       buttonsLocked = false;
                                   })));
    } else {
        runAction(Sequence::create(DelayTime::create(2.0), CallFunc::create([this] { musicStart(); })));
    }
}

// Runs 2 seconds after opening. If the player has pressed start by then, the music must not begin
// while the title is being left.
void TitleScene::musicStart() {
    if (startPressed == 0) scenes::playMusic("yasashii_kimoti.mp3");
}

// The lock taken here is not released, so a second press cannot start another departure. op is
// read once and captured by value, which keeps the preloaded pictures and the scene created later
// in agreement: 0 leads to the opening, anything else to the stage select.
void TitleScene::gameStartButtonPushed(Ref*) {
    if (buttonsLocked) return;
    const int op = store()->getStageCleaed("op");
    startPressed = 1;
    buttonsLocked = true;
    scenes::playEffect("enter16.mp3");
    // From here on no strip moves, no timer starts a figure animation and no quit dialog opens.
    unscheduleUpdate();
    unschedule(kQuitPoller);
    if (startButton)
        startButton->runAction(Sequence::create(ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.2, 1.0f)));

    std::vector<std::string> textures = {"t_d1.png",   "t_d2.png",   "t_d3.png", "t_d4.png",
                                         "t_d5.png",   "t_log.png",  "t_b_d1.png", "t_b_c1.png",
                                         "t_b_c2.png", "load.png"};
    scenes::appendNumbered(textures, "t_k", 1, 4);
    scenes::appendNumbered(textures, "t_u", 1, 4);
    scenes::appendNumbered(textures, "t_c", 1, 4);
    scenes::appendNumbered(textures, "t_y", 1, 4);
    textures.push_back("t_d1b.png");
    textures.push_back("t_d1c.png");
    // Removal comes before the preload; the other way round, a picture found in both lists would
    // be dropped just after it was loaded.
    scenes::removeTextures(textures);
    scenes::preloadTextures(op == 0 ? OpeningScene::openingPictures() : StageSelect::openingPictures());

    // The loading picture appears at 0.3 seconds and the next scene is built at 0.4. The gap lets
    // the picture be drawn before that work holds up the frame. The button's two 0.2 second
    // scalings end at the same moment.
    runAction(Sequence::create(DelayTime::create(0.3), CallFunc::create([this] {
                                   if (loadingSprite) loadingSprite->setOpacity(255);
                               }),
                               DelayTime::create(0.1), CallFunc::create([op] {
                                   scenes::stopMusic();
                                   Scene* next = op == 0 ? OpeningScene::scene() : StageSelect::createScene();
                                   if (!next) return;
                                   if (auto* fade = TransitionFade::create(1.0f, next))
                                       Director::getInstance()->replaceScene(fade);
                               })));
}

// The same store call flips the setting in both branches, so the current state has to be read
// before it.
void TitleScene::all_sound_on_off(Ref*) {
    if (quitPending == 1 || buttonsLocked) return;
    if (soundButton)
        soundButton->runAction(Sequence::create(ScaleTo::create(0.1, 1.1f), ScaleTo::create(0.1, 1.0f)));
    auto& audio = AudioEngine::get();
    if (scenes::soundOn()) {
        scenes::stopMusic();
        store()->changeSoundOnOff("sound");
        // Played directly on the audio engine because the stored switch is already off at this
        // point.
        audio.playEffect("click2.mp3", false, 1.0f, 0.0f, 1.0f);
        if (soundButton) {
            soundButton->setNormalImageFile("t_b_c2.png");
            soundButton->setSelectedImageFile("t_b_c2.png");
        }
    } else {
        store()->changeSoundOnOff("sound");
        audio.playEffect("click2.mp3", false, 1.0f, 0.0f, 1.0f);
        if (soundButton) {
            soundButton->setNormalImageFile("t_b_c1.png");
            soundButton->setSelectedImageFile("t_b_c1.png");
        }
        audio.playBackgroundMusic("yasashii_kimoti.mp3", true);
    }
}

void TitleScene::reviewButtonPushed(Ref*) {
    if (buttonsLocked) return;
    scenes::playEffect("click2.mp3");
    // Only a pending 2 is advanced, so a press never overwrites another stored value.
    if (store()->getStageCleaed("true_ending_bool") == 2) store()->changeStageCleared(3, "true_ending_bool");
    runAction(Sequence::create(DelayTime::create(0.4), CallFunc::create([this] {
                                   removeChildByTag(kEndingPopupTag);
                                   NativeManager::openUrl(kStorePageUrl);
                               })));
}

// Serves the close button of both popups and settles both keys. If both were 2, one press ends
// both popups for good, whereas reviewButtonPushed settles only the true ending and leaves the
// other to appear on the next visit.
void TitleScene::pressedBatuBtn_1(Ref*) {
    if (store()->getStageCleaed("ending_bool_1") == 2) store()->changeStageCleared(3, "ending_bool_1");
    if (store()->getStageCleaed("true_ending_bool") == 2) store()->changeStageCleared(3, "true_ending_bool");
    scenes::playEffect("click2.mp3");
    removeChildByTag(kEndingPopupTag);
}

// Deliberately empty: the popup's guard item and the quit dialog both need a handler that does
// nothing.
void TitleScene::Pushed_NULL(Ref*) {}

// The credits are pushed on top and this same title is shown again afterwards, so the lock has to
// be released by a timer; no new init will reset it.
void TitleScene::creditButtonPushed(Ref*) {
    if (quitPending == 1 || buttonsLocked) return;
    buttonsLocked = true;
    runAction(Sequence::create(DelayTime::create(0.4), CallFunc::create([this] { buttonsLocked = false; })));
    scenes::playEffect("click2.mp3");
    if (Scene* credits = CreditScene::scene())
        if (auto* fade = TransitionFade::create(1.0f, credits)) Director::getInstance()->pushScene(fade);
}

void TitleScene::pressedYesBtn(Ref*) { Director::getInstance()->end(); }

// Clearing quitPending is what lets the back key work again, since onKeyReleased ignores presses
// while it is set.
void TitleScene::pressedNoBtn(Ref*) {
    scenes::playEffect("cancel4.mp3");
    removeChildByTag(quit_dialog::kQuitDialogTag);
    quitPending = 0;
    quitConfirmed = false;
}

// Moves quitPending from 0 to 1 and asks the host, naming this screen so the answer can be matched
// to it. Further presses are ignored until a cancel or No sets it back to 0.
void TitleScene::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::Back || quitPending != 0) return;
    quitPending = 1;
    NativeManager::EndGame(host_callbacks::kTitleScreen);
}

// A confirmation counts only while the back key's request is open; one the
// title never asked for, or one overtaken by a cancel or No, shows nothing.
void TitleScene::endGame() {
    if (quitPending != 1) {
        ENGINE_LOGW("title", "quit confirmed with no quit request pending; ignored");
        return;
    }
    // Only the flag is set; EndGameUpdate shows the dialog on its next tick, up to half a second
    // later.
    quitConfirmed = true;
}

// Clearing both values also drops a confirmation that the poll has not yet picked up.
void TitleScene::endGameCannel() {
    quitPending = 0;
    quitConfirmed = false;
}

// The flag is consumed before the dialog is shown, so one confirmation gives one dialog instead of
// another every half second. quitPending stays 1 while the dialog is open, which keeps the back
// key and the sound switch quiet.
void TitleScene::EndGameUpdate(float) {
    if (!quitConfirmed) return;
    quitConfirmed = false;
    if (quitPending != 1) return;
    quit_dialog::show(this, kQuitDialogZ,
                      {[this](Ref* s) { pressedYesBtn(s); }, [this](Ref* s) { pressedNoBtn(s); },
                       [this](Ref* s) { Pushed_NULL(s); }});
}

void TitleScene::update(float dt) {
    animeTimer1 += dt;
    animeTimer2 += dt;
    animeTimer3 += dt;
    // Each wait must outlast the animation started before it, or two would run on one figure. The
    // tightest case is anime_start_5: 6 frames of 0.3 seconds take 1.8, and the shorter wait is 2.
    alternate(animeTimer1, animePhase1, 5.0f, 6.0f, &TitleScene::anime_start, &TitleScene::anime_start_2);
    alternate(animeTimer2, animePhase2, 4.0f, 7.0f, &TitleScene::anime_start_3, &TitleScene::anime_start_4);
    // Both phases call the same method, so only the gaps alternate: it plays at about 2, 8, 10 and
    // 16 seconds.
    alternate(animeTimer3, animePhase3, 2.0f, 6.0f, &TitleScene::anime_start_5, &TitleScene::anime_start_5);
    // The steps are points per update and ignore dt, so the speed follows the frame rate: at 60
    // updates a second the front strip moves 18 points. Nearer strips move faster, which gives the
    // depth.
    scrollLayer(parallaxFront, frontX, 0.3);
    scrollLayer(parallaxMiddle, middleX, 0.1);
    scrollLayer(parallaxBack, backX, 0.05);
}

void TitleScene::alternate(float& timer, int& phase, float firstAfter, float secondAfter, void (TitleScene::*first)(),
                           void (TitleScene::*second)()) {
    // The timer restarts from zero, so any overshoot past the limit is dropped, and at most one
    // phase change happens per call.
    if (phase == 0 && timer > firstAfter) {
        timer = 0;
        phase = 1;
        (this->*first)();
    } else if (phase == 1 && timer > secondAfter) {
        timer = 0;
        phase = 0;
        (this->*second)();
    }
}

// Moves a strip left and sends a sprite that has left the screen to the far end. With width 700 a
// sprite wraps once its centre is below -360, when its right edge is 10 points off screen. If
// sprite 0 is at -360.1 and sprite 2 at 1039.9, sprite 0 goes to 1734.9. The 5 point overlap hides
// the seam. The sum uses the sprite's own width, so all three need equal widths.
void TitleScene::scrollLayer(std::array<Sprite*, 3>& layer, std::array<double, 3>& x, double step) {
    for (Sprite* s : layer)
        if (!s) return;
    for (double& v : x) v -= step;
    for (std::size_t i = 0; i < layer.size(); ++i) {
        const double width = layer[i]->getContentSize().width;
        if (x[i] < -(width / 2) - 10) {
            // The sprite ahead in the ring; adding the size first keeps the unsigned index from
            // going below zero, so 0 gives 2.
            const std::size_t before = (i + layer.size() - 1) % layer.size();
            x[i] = x[before] + width - 5;
            // One wrap per update is enough, because the sprites stand almost a full width apart.
            break;
        }
    }
    for (std::size_t i = 0; i < layer.size(); ++i) layer[i]->setPositionX(float(x[i]));
}

// Frame names come without their extension, which is added here. The picture shown before the run
// is restored at the end, so a list that stops on another frame, such as kCycleC, still leaves the
// figure at rest.
void TitleScene::playFigure(Sprite* figure, std::vector<std::string> frames, double frameSeconds) {
    if (!figure) return;
    Animation anim;
    for (std::string& f : frames) anim.frames.push_back(f + ".png");
    anim.delayPerUnit = frameSeconds;
    anim.restoreOriginalFrame = true;
    if (Animate* a = Animate::create(anim)) figure->runAction(a);
}

namespace {
// Three rounds of the five names in kCycleK plus the last one give 16 frames, or 3.2 seconds at
// 0.2 each. With times at 0 only the last name remains.
std::vector<std::string> repeatThen(const std::vector<std::string>& cycle, int times, const std::string& last) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), cycle.begin(), cycle.end());
    out.push_back(last);
    return out;
}
const std::vector<std::string> kCycleK = {"t_k1", "t_k2", "t_k3", "t_k4", "t_k2"};
const std::vector<std::string> kCycleC = {"t_c1", "t_c2", "t_c3", "t_c4", "t_c3", "t_c2"};
}  // namespace

// figureK gets 16 frames and figureU 15, so they finish 0.2 seconds apart, well within the 6
// second wait that follows.
void TitleScene::anime_start() {
    playFigure(figureK, repeatThen(kCycleK, 3, "t_k1"), 0.2);
    playFigure(figureU, {"t_u1", "t_u2", "t_u3", "t_u4", "t_u3", "t_u2", "t_u3", "t_u4", "t_u3", "t_u2", "t_u3",
                         "t_u4", "t_u3", "t_u2", "t_u1"},
               0.2);
}

void TitleScene::anime_start_2() {
    playFigure(figureK, repeatThen(kCycleK, 2, "t_k1"), 0.2);
    playFigure(figureU, {"t_u1", "t_u2", "t_u3", "t_u4", "t_u3", "t_u2", "t_u3", "t_u4", "t_u3", "t_u2", "t_u1"},
               0.2);
}

void TitleScene::anime_start_3() { playFigure(figureC, kCycleC, 0.2); }

// Two rounds of six plus the closing frame make 13 frames, 2.6 seconds, which fits the 4 second
// wait before anime_start_3.
void TitleScene::anime_start_4() { playFigure(figureC, repeatThen(kCycleC, 2, "t_c1"), 0.2); }

void TitleScene::anime_start_5() { playFigure(figureY, {"t_y1", "t_y2", "t_y3", "t_y4", "t_y3", "t_y2"}, 0.3); }
