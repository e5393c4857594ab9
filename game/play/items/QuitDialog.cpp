/*
 * Builds a Yes/No window over a screen and finds it again by its tag. show adds nothing while
 * isShown still finds a window; otherwise it gathers the picture, the tap guard and the answers
 * under one dimming layer and adds that to the screen last. The caller's callbacks are moved into
 * the menu items, and closing the window is left to them.
 */
#include "play/items/QuitDialog.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace quit_dialog {

bool isShown(const engine::Node* screen) { return screen && screen->getChildByTag(kQuitDialogTag); }

engine::Node* show(engine::Node* screen, int z, Actions actions) {
    if (!screen || isShown(screen)) return nullptr;
    engine::LayerColor* root = engine::LayerColor::create(engine::Color4B{0, 0, 0, 50});
    if (!root) return nullptr;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);

    if (engine::Sprite* picture = engine::Sprite::create("menu_zzz.png")) {
        picture->setPosition(centre + engine::Vec2(0, 110));
        root->addChild(picture, 0);
    }

    engine::MenuItemImage* guardItem = engine::MenuItemImage::create("sc_1b.png", "sc_1b.png", std::move(actions.empty));
    if (engine::Menu* guard = engine::Menu::create(guardItem)) {
        guard->setPosition(centre);
        guard->setOpacity(0);
        root->addChild(guard, 0);
    }

    engine::MenuItemImage* yes = engine::MenuItemImage::create("ok.png", "ok.png", std::move(actions.yes));
    engine::MenuItemImage* no = engine::MenuItemImage::create("no.png", "no.png", std::move(actions.no));
    // Added after the guard at the same z, so the answers lie in front of it.
    if (engine::Menu* answers = engine::Menu::create(yes, no)) {
        answers->alignItemsHorizontallyWithPadding(50);
        answers->setPosition(centre + engine::Vec2(-25, 110));
        root->addChild(answers, 0);
    }

    screen->addChild(root, z, kQuitDialogTag);
    return root;
}

}  // namespace quit_dialog
