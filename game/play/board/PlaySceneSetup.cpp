// The play scene's set-up: the fixed furniture of every room, the intro of a
// fresh entry, the walled grid, the room loading, the start sequence and its
// music, the input gates and the host poller.

#include "common/DialogueLines.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "platform/SavedDataHandler.h"
#include "play/board/GamePlayLayer.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"
#include "play/interactions/ExitsAndDoors.h"

using namespace engine;

namespace {
constexpr const char* kHostPoller = "rewardAdUpdate";

// A file that cannot be loaded yields an empty sprite, so the callers place and add the result
// without a null check.
Sprite* pictureOrBlank(const char* file) {
    if (Sprite* s = Sprite::create(file)) return s;
    return Sprite::create();
}
}  // namespace

// The order of the steps matters. winSize comes first because the furniture and the intro are
// placed by it. The furniture must exist before the entry check makes its buttons transparent, and
// entryNumber must be read before buildIntro and gameStart depend on it. wallGrid wipes the whole
// collision grid, so whatever writes cells for the room has to come after it.
bool GamePlayScene::init() {
    if (!Layer::init()) return false;
    winSize = Director::getInstance()->getWinSize();
    gamePlaySceneInstance = this;
    host_callbacks::registerScreen(host_callbacks::kPlayScreen, this);

    initGameSceneLayer();
    buildFurniture();

    entryNumber = storedInt("stage_move_bool");
    // Entry 0 is the one with an intro: the buttons start transparent here and gameStart fades
    // them in.
    if (entryNumber == 0) {
        for (MenuItemImage* b : itemSlotButtons)
            if (b) b->setOpacity(0);
        if (hudMenu) hudMenu->setOpacity(0);
    }

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    if (entryNumber == 0) buildIntro();
    wallGrid();
    readPlist();
    touchEndState = 0;
    gameStart();

    itemSlotsEnabled = true;
    stepSoundArmed = true;
    // Both gates start shut although gameStart has already run: it only queued the actions that
    // open them, and those fire at least a second later. Setting the gates to true here would let
    // the player drag pieces under the intro cover.
    touchEnabled = false;
    buttonsEnabled = false;
    landingSoundState = 0;
    schedule([this](float dt) { rewardAdUpdate(dt); }, 0.5f, kHostPoller);
    play::decodeDoorsAhead(*this);
    return true;
}

void GamePlayScene::initGameSceneLayer() {
    gamePlayLayer = GamePlayLayer::create(this);
    if (gamePlayLayer) addChild(gamePlayLayer, play::kTouchLayerZ);
}

void GamePlayScene::buildFurniture() {
    const float w = winSize.width, h = winSize.height;
    const Vec2 centre(w / 2, h / 2);

    frameBack = pictureOrBlank("sc_1b.png");
    frameBack->setPosition(centre);
    addChild(frameBack, play::kFrameBackZ);
    frameFront = pictureOrBlank("sc_1a.png");
    frameFront->setPosition(centre);
    addChild(frameFront, play::kFrameFrontZ);

    collectionBox = pictureOrBlank("g_stage_d.png");
    collectionBox->setPosition(w / 2 - 230, 1047);
    addChild(collectionBox, play::kCollectionBoxZ);
    collectionIndicator = pictureOrBlank("g_stage_p.png");
    collectionIndicator->setPosition(w / 2 - 230, 1047);
    addChild(collectionIndicator, play::kCollectionMarkZ);

    backButton = MenuItemImage::create("g_b_s1.png", "g_b_s2.png", [this](Ref*) { pressBackBtn(); });
    helpButton = MenuItemImage::create("g_b_h1.png", "g_b_h2.png", [this](Ref*) { pressHelpBtn(); });
    // The menu needs both buttons; if either failed to load, hudMenu stays null, which is why its
    // later uses test it.
    if (backButton && helpButton) hudMenu = Menu::create(backButton, helpButton);
    if (hudMenu) {
        hudMenu->alignItemsHorizontallyWithPadding(25);
        hudMenu->setPosition(w / 2 + 200, 1040);
        addChild(hudMenu, play::kHudZ);
    }

    std::vector<MenuItem*> slots;
    for (int k = 0; k < play::kMaxHeldItems; ++k) {
        auto* b = MenuItemImage::create("g_ib_1.png", "g_ib_1.png", [this, k](Ref*) { itemSelected(k + 1); });
        // A button that failed to load leaves a null in its own place and is left out of the menu
        // only. The others keep their numbers: the button at k = 2 still reports slot 3.
        itemSlotButtons[static_cast<std::size_t>(k)] = b;
        if (b) slots.push_back(b);
    }
    itemSlotMenu = Menu::createWithArray(slots);
    if (itemSlotMenu) {
        itemSlotMenu->alignItemsHorizontallyWithPadding(20);
        itemSlotMenu->setPosition(w / 2, 228);
        addChild(itemSlotMenu, play::kHudZ);
    }
}

void GamePlayScene::buildIntro() {
    const Vec2 centre(winSize.width / 2, winSize.height / 2);
    introCover = pictureOrBlank("k.png");
    introCover->setPosition(centre);
    addChild(introCover, play::kIntroCoverZ);

    std::vector<std::string> pages;
    const play::RoomInfo* info = play::roomInfo(getGameModeTag());
    if (info && info->introFile) {
        loadTextLines(LocAssets::getInstance()->getValueVectorFromFile(info->introFile));
        const scenes::DialogueLines lines = scenes::DialogueLines::fromValues(textLines, info->introFile);
        // One index serves both lists, the parsed line and its raw entry in textLines, so a line
        // without text can be traced back to whether its key was there at all.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].hasText) {
                pages.push_back(lines[i].text);
                continue;
            }
            // A bad text was reported with its key; a missing one is noted here.
            if (textLines[i].asValueMap().count("comment") == 0)
                ENGINE_LOGW("play", "%s: a line without \"comment\" is skipped", info->introFile);
        }
    }
    const std::string font = LocAssets::getInstance()->GetMappedLocalizedPath("titleFont.fnt");
    introLabel = LabelAttributedBMFont::createWithBMFont(font, pages, TextHAlignment::Left, 0, Vec2());
    // Without a label the cover still runs its course, since gameStart tests the two separately.
    if (!introLabel) return;
    introLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    introLabel->setPosition(centre + Vec2(0, 75));
    addChild(introLabel, play::kIntroLabelZ, play::kLabelTag);
    introLabel->noTapToComplete = 1;
}

// Walls the ring around the 7 x 7 playing field, whose columns and rows run from 1 to 7. For i = 3
// the four cells are elements 3, 75, 27 and 35. The corners stay 0; a piece that slides along one
// axis from inside the field meets a wall cell, not a corner.
void GamePlayScene::wallGrid() {
    collisionGrid.fill(0);
    for (int i = 1; i <= 7; ++i) {
        collisionGrid[play::cell(0, i)] = 1;
        collisionGrid[play::cell(8, i)] = 1;
        collisionGrid[play::cell(i, 0)] = 1;
        collisionGrid[play::cell(i, 8)] = 1;
    }
}

// Only queues timed actions. With a non-zero entry number the input opens after 1 second; on entry
// 0 it waits for the cover, which takes 3.5 + 1.0 = 4.5 seconds. The tutorial starts just before
// the gates open, in the same chain, so both gates end up true whatever startTutorial did to them.
void GamePlayScene::gameStart() {
    runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] { musicStart(); })));
    if (entryNumber != 0) {
        runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] {
                                       touchEnabled = true;
                                       buttonsEnabled = true;
                                   })));
        return;
    }
    if (introCover)
        introCover->runAction(Sequence::create(DelayTime::create(3.5), FadeOut::create(1.0),
                                               CallFunc::create([this] { startTutorial(); }),
                                               CallFunc::create([this] {
                                                   touchEnabled = true;
                                                   buttonsEnabled = true;
                                               }),
                                               RemoveSelf::create()));
    if (introLabel) {
        // The label starts after 1 second and is gone at 1.0 + 3.0 + 0.5 = 4.5 seconds, together
        // with the cover. The pointer is captured by value, and the actions run on the label
        // itself.
        LabelAttributedBMFont* label = introLabel;
        const int introText = textLinesGeneration;
        // The last step empties the intro's lines only: a hint or an item
        // text read meanwhile stays.
        label->runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([label] { label->start(); }),
                                          DelayTime::create(3.0), FadeOut::create(0.5),
                                          CallFunc::create([this, introText] {
                                              if (textLinesGeneration == introText) textLines.clear();
                                          }),
                                          RemoveSelf::create()));
    }
    // The slots appear one after another, 0.3 seconds apart: the first begins at 3.0 seconds, the
    // sixth at 4.5 and is fully visible at 5.5.
    for (int k = 0; k < play::kMaxHeldItems; ++k)
        if (MenuItemImage* b = itemSlotButtons[static_cast<std::size_t>(k)])
            b->runAction(Sequence::create(DelayTime::create(3.0 + 0.3 * k), FadeIn::create(1.0)));
    if (hudMenu) hudMenu->runAction(Sequence::create(DelayTime::create(4.0), FadeIn::create(1.0)));
}

// The Stop rule is handled before the sound switch is read, so such a room silences the music even
// when sound is off. The rules that start music come after the switch.
void GamePlayScene::musicStart() {
    const play::RoomInfo* info = play::roomInfo(getGameModeTag());
    if (!info) return;
    auto& audio = AudioEngine::get();
    if (info->music == play::MusicRule::Stop) {
        audio.stopBackgroundMusic();
        return;
    }
    if (!SavedDataHandler::sharedSavedDataHandler()->getSoundOnOff("sound")) return;
    if (info->music == play::MusicRule::OnEntry) {
        // On another entry number nothing is started or stopped, so music that is already playing
        // goes on.
        if (entryNumber == info->musicEntry) audio.playBackgroundMusic(info->musicFile, true);
        return;
    }
    // Starting the theme only when nothing plays lets it run on from room to room instead of
    // beginning again at each door.
    if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(play::kMainTheme, true);
}
