// The enlarged view of an item: its picture in a frame with its description
// below, and for four items in four rooms an invisible examine area.

#include <cstdio>

#include "common/DialogueLines.h"
#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "platform/LocAssets.h"
#include "play/board/GamePlayScene.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace {

// A row applies when both the current room and the enlarged item's id match it; `press` then
// handles taps on the area.
struct Examine {
    int room;
    int item;
    int slot;           // the stageState slot the opening adjusts
    bool stepBack;      // 3 becomes 0 and 2 becomes 1; otherwise the slot := 0
    float dx, dy;       // the area's menu, from the window centre
    void (GamePlayScene::*press)();
};
const Examine kExamines[] = {
    {6, 118, 6, true, -70, 158, &GamePlayScene::button_pushed_item},
    {8, 122, 12, false, 0, 188, &GamePlayScene::stage09_diary},
    {16, 122, 12, false, 0, 188, &GamePlayScene::stage16_diary},
    {10, 125, 11, true, 0, 198, &GamePlayScene::button_pushed_item},
};

// The frame of the view, by the first line's speaker and effect.
const char* framePicture(int speaker, int effect) {
    // Speaker 2 has a pair of frames chosen by the effect. Speaker 1 with effect 1 has its own,
    // and whatever remains gets "s_d_l1.png".
    if (speaker == 2) return effect == 1 ? "s_d_s2.png" : "s_d_l2.png";
    return speaker == 1 && effect == 1 ? "s_d_s1.png" : "s_d_l1.png";
}

bool deeperRoom(int room) { return (room >= 25 && room <= 39) || room == 41 || room == 42; }

}  // namespace

void GamePlayScene::item_zoom() {
    if (!itemSlotsEnabled) return;
    // itemSelected has already added 10 to the slot, so state 13 means slot 3. A state outside 11
    // to 16 opens nothing.
    const int slot = itemSelectState - 10;
    if (slot < 1 || slot > 6 || !slotHasItem(slot)) return;
    itemSlotsEnabled = false;

    const float w = winSize.width, h = winSize.height;
    LayerColor* view = LayerColor::create(Color4B{0, 0, 0, 0});
    if (!view) return;
    addChild(view, play::kItemZoomZ, play::kItemZoomTag);
    auto* guardItem = MenuItemImage::create("sd16_m.png", "sd16_m.png", [this](Ref*) { pushed_NULL(); });
    // The guard is fully transparent and lies at z 0, under the view's other children; it is there
    // for its taps alone.
    if (Menu* guard = guardItem ? Menu::create(guardItem) : nullptr) {
        guard->setPosition(w / 2, h / 2 + 68);
        guard->setOpacity(0);
        view->addChild(guard, 0);
    }

    const int id = heldItems[static_cast<std::size_t>(slot - 1)]->itemId();
    // Kept in a member because the diary handlers change its texture while the view is open.
    zoomSprite = scenes::makeSprite(ItemClass::zoomPicture(id));
    zoomSprite->setPosition(w / 2, h / 2 + 100);
    view->addChild(zoomSprite, 4);

    // Ids 102 and 128 read other descriptions in the deeper rooms: 102 uses "item_80.plist" there
    // and "item_02.plist" elsewhere.
    int number = id - 100;
    if (deeperRoom(getGameModeTag())) {
        if (number == 2) number = 80;
        if (number == 28) number = 81;
    }
    char file[32];
    std::snprintf(file, sizeof file, "item_%02d.plist", number);
    loadTextLines(LocAssets::getInstance()->getValueVectorFromFile(file));
    const scenes::DialogueLines lines = scenes::DialogueLines::fromValues(textLines, file);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < lineSpeakers.size()) {
            lineSpeakers[i] = lines[i].speaker;
            lineEffects[i] = lines[i].effect;
        }
        // Each pass overwrites the text, so the last line is the one shown, while the frame below
        // goes by the first line.
        text = lines[i].text;
    }

    Sprite* frame = scenes::makeSprite(framePicture(lineSpeakers[0], lineEffects[0]));
    frame->setPosition(w / 2, h / 2 + 100);
    view->addChild(frame, 2);
    Sprite* mat = scenes::makeSprite("s_m.png");
    mat->setPosition(w / 2, h / 2 + 100);
    view->addChild(mat, 3);

    if (Label* label = scenes::makeTextLabel(text, 25)) {
        label->setLineHeight(38);
        // Anchored at its top left corner, so a longer text grows downwards from a fixed start.
        label->setAnchorPoint(Vec2(0, 1));
        label->setPosition(w / 2 - 220, h / 2 - 5);
        label->setOpacity(0);
        view->addChild(label, 4, play::kLabelTag);
        label->runAction(FadeIn::create(0.3));
    }
    // The slots reopen from the scene, so closing the view early cannot
    // leave them shut.
    runAction(Sequence::create(DelayTime::create(0.3), CallFunc::create([this] { itemSlotsEnabled = true; })));

    for (const Examine& e : kExamines) {
        if (e.room != getGameModeTag() || e.item != id) continue;
        // A reference, so the change stays in the room's state after the view closes. With
        // stepBack, values other than 3 and 2 are kept.
        int& value = stageState[static_cast<std::size_t>(e.slot)];
        if (e.stepBack) {
            if (value == 3) value = 0;
            else if (value == 2) value = 1;
        } else {
            value = 0;
        }
        auto press = e.press;
        auto* area = MenuItemImage::create("c_s7.png", "c_s7.png", [this, press](Ref*) { (this->*press)(); });
        if (Menu* m = area ? Menu::create(area) : nullptr) {
            // At z 5 the area lies above the picture, the label and the guard.
            m->setPosition(w / 2 + e.dx, h / 2 + e.dy);
            m->setOpacity(0);
            view->addChild(m, 5);
        }
        break;
    }
    playSound("button.mp3");
}

namespace {
// stageState[12] holds the page, and a tap does nothing unless it is 0 or 1. Opening item 122 in
// room 8 or 16 sets it to 0, which agrees with the "s_22.png" that item_zoom shows first, so page
// and picture start in step.
void turnDiaryPage(GamePlayScene& scene, const char* secondPage) {
    int& page = scene.stageState[12];
    if (page != 0 && page != 1) return;
    page = page == 0 ? 1 : 0;
    if (scene.zoomSprite) scene.zoomSprite->setTexture(page == 1 ? secondPage : "s_22.png");
    scene.playSound("page10.mp3");
}
}  // namespace

void GamePlayScene::stage09_diary() { turnDiaryPage(*this, "s_22b.png"); }

void GamePlayScene::stage16_diary() { turnDiaryPage(*this, "s_64.png"); }
