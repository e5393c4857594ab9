// Room 14's switch panel, the cloth that marks its switches and the torch
// check of the exit.

#include "play/items/Room14Panel.h"

#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"

using namespace engine;

namespace play {

namespace {

constexpr int kCloth = 135;
constexpr int kCoverTag = 7950;
constexpr int kCoverZ = 7;
// The rows lie over the dirty cover, which spreads around and under them:
// the switches take their own taps (the grid can be solved blind) and the
// cover the taps beside them.
constexpr int kRowZ = kCoverZ + 1;

struct Pair {
    const char* off;
    const char* on;
};

// The pictures of switch `button`; the laid cloth marks 2, 6, 7 and 9.
Pair switchPictures(int button, bool clothLaid) {
    // Switches 2 and 9 share one pair of marked pictures, while 6 and 7 have their own.
    if (clothLaid) {
        if (button == 2 || button == 9) return {"c_s14_6.png", "c_s14_7.png"};
        if (button == 6) return {"c_s14_8.png", "c_s14_9.png"};
        if (button == 7) return {"c_s14_10.png", "c_s14_11.png"};
    }
    return {"c_s14_4.png", "c_s14_5.png"};
}

void showSwitch(MenuItemImage* b, int button, int value, bool clothLaid) {
    if (!b) return;
    const Pair p = switchPictures(button, clothLaid);
    b->setNormalImageFile(value != 0 ? p.on : p.off);
    // The pressed look is the `on` picture, whatever the cell holds.
    b->setSelectedImageFile(p.on);
}


// Laying the cloth: the panel again, with the marked pictures. The press
// that started it may have solved the grid meanwhile; the solve stands.
void layCloth(GamePlayScene& scene) {
    if (scene.stageState[2] == 2) return;
    dismissCloseUp(scene);
    // Set before the panel is built, because showRoom14Panel reads it to choose the marked
    // pictures.
    scene.stageState[2] = 1;
    showRoom14Panel(scene, false);
    // Reopens the touch that stage14_nunoCheck shut before its wait.
    scene.touchEnabled = true;
}

}  // namespace

// Draws the panel from saved state: panelCells tells which switches are on and stageState[2]
// whether the cloth is laid, so a reopened panel looks as it was left. `cover` adds the dirt whose
// tap calls stage14_nunoCheck.
void showRoom14Panel(GamePlayScene& scene, bool cover) {
    LayerColor* overlay = openCloseUp(scene, "c_s14_1.png", fromCentre(scene, -100, 200));
    if (!overlay) return;
    GamePlayScene* owner = &scene;
    // Both 1 (cloth laid) and 2 (grid solved) count, so a grid solved without the cloth shows the
    // marks as well.
    const bool clothLaid = scene.stageState[2] != 0;
    using Handler = void (GamePlayScene::*)();
    static constexpr Handler kHandlers[9] = {
        &GamePlayScene::button_pushed_01, &GamePlayScene::button_pushed_02, &GamePlayScene::button_pushed_03,
        &GamePlayScene::button_pushed_04, &GamePlayScene::button_pushed_05, &GamePlayScene::button_pushed_06,
        &GamePlayScene::button_pushed_07, &GamePlayScene::button_pushed_08, &GamePlayScene::button_pushed_09};
    scene.openPanelPushed = room14PanelPushed;
    for (int row = 0; row < 3; ++row) {
        std::vector<MenuItem*> items;
        // Cells count from 0 and switches from 1: row 1 holds cells 3 to 5, which are switches 4
        // to 6.
        for (int k = row * 3; k < row * 3 + 3; ++k) {
            const Pair p = switchPictures(k + 1, clothLaid);
            const Handler h = kHandlers[k];
            MenuItemImage* b = MenuItemImage::create(p.off, p.on, [owner, h](Ref*) { (owner->*h)(); });
            showSwitch(b, k + 1, scene.panelCells[static_cast<std::size_t>(k)], clothLaid);
            // Kept so that room14PanelPushed can repaint a single switch.
            scene.panelButtons[static_cast<std::size_t>(k)] = b;
            if (b) items.push_back(b);
        }
        Menu* menu = Menu::createWithArray(items);
        scene.panelRowMenus[static_cast<std::size_t>(row)] = menu;
        if (!menu) continue;
        menu->setPosition(Vec2());
        menu->alignItemsHorizontallyWithPadding(10);
        // The rows stand 300, 220 and 140 above the centre.
        menu->setPosition(fromCentre(scene, -100, 300 - 80.0f * static_cast<float>(row)));
        overlay->addChild(menu, kRowZ);
    }
    if (!cover) return;
    MenuItemImage* dirt =
        MenuItemImage::create("c_s14_m.png", "c_s14_m.png", [owner](Ref*) { owner->stage14_nunoCheck(); });
    if (Menu* menu = dirt ? Menu::create(dirt) : nullptr) {
        menu->setPosition(fromCentre(scene, -100, 200));
        dirt->setPosition(Vec2());
        overlay->addChild(menu, kCoverZ, kCoverTag);
    }
}

void room14PanelPushed(GamePlayScene& scene, int button) {
    if (!scene.touchEnabled || button < 1 || button > 9) return;
    sound(scene, "chari13_a.wav");
    const std::size_t c = static_cast<std::size_t>(button - 1);
    // A reference into the scene's cells, so the flip outlasts this window.
    int& cell = scene.panelCells[c];
    if (cell == 0 || cell == 1) {
        cell = 1 - cell;
        showSwitch(scene.panelButtons[c], button, cell, scene.stageState[2] == 1);
    }
    // With the cloth selected, pressing switch 3 or 5 to 9 starts laying it, just as a tap on the
    // cover does.
    const bool clothButton = button == 3 || button >= 5;
    if (clothButton && selected(scene, kCloth) && scene.stageState[2] == 0) scene.stage14_nunoCheck();
    // The ones stand for switches 2, 6, 7 and 9, the same four the cloth marks. This runs after
    // the cloth test, so one press can both start the wipe and complete the grid. If stageState[2]
    // is 2 by the time layCloth runs, layCloth leaves the panel alone.
    if (panelMatches(scene, 0, {0, 1, 0, 0, 0, 1, 1, 0, 1})) {
        GamePlayScene* owner = &scene;
        solvePanel(scene, "chari05_b.wav", [owner] {
            if (Sprite* s = owner->roomSprites[11]) s->setOpacity(0);
            owner->stageState[2] = 2;
        });
    }
}

}  // namespace play

void GamePlayScene::stage14_nunoCheck() {
    // Only state 0 goes on, so a cloth already laid or a solved grid is not wiped again.
    if (stageState[2] != 0 || !touchEnabled) return;
    if (!play::selected(*this, play::kCloth)) {
        playSound("chari13_a.wav");
        return;
    }
    playSound("wipe1.mp3");
    touchEnabled = false;
    GamePlayScene* owner = this;
    // Touch stays shut for this half second, so no switch can be pressed until layCloth has
    // rebuilt the panel.
    play::runSteps(*this, {play::wait(0.5), play::step([owner] { play::layCloth(*owner); })});
}

void GamePlayScene::stage14_clearCheck() {
    // Until all three states are 1 a call changes nothing, so it can follow a change to any one of
    // them, in whatever order they are set.
    if (stageState[5] != 1 || stageState[7] != 1 || stageState[8] != 1) return;
    exitOpen = 1;
    stageState[9] = 2;
    if (roomSprites[4]) roomSprites[4]->setOpacity(0);
    playSound("cursor17.wav");
}
