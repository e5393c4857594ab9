/*
 * Builds a grid of card buttons from the saved card keys and runs the opening and closing of one
 * enlarged card above it. The three press handlers check buttonsEnabled, which is false while a
 * card fades in or out and is set again by the last step of that fade. bigCardMenu is non-null
 * just while a card is enlarged, so it decides which of the two card handlers may act. The back
 * button sets leaving once, which shuts all three handlers for good.
 */
#include "scenes/JigsawScene.h"

#include <string>

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "platform/SavedDataHandler.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {
// Card k belongs to the stage on stair step k; the keys carry the stage
// file's number.
constexpr const char* kCardKeys[JigsawScene::kCardCount] = {
    "collection_01", "collection_02", "collection_03", "collection_04", "collection_05", "collection_06",
    "collection_07", "collection_08", "collection_09", "collection_10", "collection_11", "collection_12",
    "collection_15", "collection_13", "collection_14", "collection_20", "collection_16", "collection_17",
    "collection_18", "collection_19", "collection_21", "collection_22", "collection_23", "collection_24"};
// Offsets from the screen centre, so the grid stays centred at other window sizes; rows run from
// top to bottom because y grows upward.
constexpr float kColumnX[4] = {-220, -72, 72, 220};
constexpr float kRowY[6] = {350, 218, 86, -46, -177, -308};
}  // namespace

Scene* JigsawScene::scene(std::function<void()> reopenGates) {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (JigsawScene* layer = JigsawScene::create()) {
        // The layer keeps the callback until the back button acts; an empty one is allowed and
        // skipped there.
        layer->reopenGates_ = std::move(reopenGates);
        s->addChild(layer);
    }
    return s;
}

JigsawScene* JigsawScene::create() { return createWith(new JigsawScene(), &JigsawScene::init); }

JigsawScene::~JigsawScene() = default;

const char* JigsawScene::cardKey(int card) {
    if (card < 1 || card > kCardCount) return nullptr;
    return kCardKeys[card - 1];
}

Vec2 JigsawScene::cardPosition(int card) {
    const Size win = Director::getInstance()->getWinSize();
    // A number outside the grid takes the place of card 1. Card 6 gives column 5 % 4 = 1 and row 5
    // / 4 = 1, so it sits at x -72, y +218 from the centre.
    if (card < 1 || card > kCardCount) card = 1;
    return Vec2(win.width / 2 + kColumnX[(card - 1) % 4], win.height / 2 + kRowY[(card - 1) / 4]);
}

bool JigsawScene::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    buttonsEnabled = true;

    Sprite* back = scenes::makeSprite("s_d1.png");
    back->setPosition(w / 2, h / 2);
    addChild(back, 0);

    backButton = MenuItemImage::create("s_d3.png", "s_d3.png", [this](Ref* s) { backBtnPushed(s); });
    if (Menu* m = Menu::create(backButton)) {
        m->setPosition(w / 2 + 250, h / 2 + 460);
        addChild(m, 3);
    }

    SavedDataHandler* store = SavedDataHandler::sharedSavedDataHandler();
    for (int k = 1; k <= kCardCount; ++k) {
        // A card not owned gets no button, and its grid place stays empty.
        if (store->getStageCleaed(cardKey(k)) != 1) continue;
        const std::string file = "s_i" + std::to_string(k) + ".png";
        auto* card = MenuItemImage::create(file, file, [this](Ref* s) { cardBtnPushed(s); });
        Menu* m = Menu::create(card);
        if (!m) continue;
        m->setPosition(cardPosition(k));
        addChild(m, 1);
        // cardBtnPushed reads this tag to learn which card was tapped.
        card->setTag(k);
    }
    return true;
}

void JigsawScene::cardBtnPushed(Ref* sender) {
    // One enlarged card at a time: a card beside the enlarged one does nothing.
    if (!buttonsEnabled || leaving || bigCardMenu) return;
    buttonsEnabled = false;
    scenes::playEffect("page10.mp3");

    const Size win = Director::getInstance()->getWinSize();
    auto* node = dynamic_cast<Node*>(sender);
    int t = node ? node->getTag() : 0;
    // A sender without a card number from 1 to 24 opens picture 6.
    if (t < 1 || t > kCardCount) t = 6;
    const std::string file = "s_t" + std::to_string(t) + ".png";
    auto* big = MenuItemImage::create(file, file, [this](Ref* s) { pressReturnBtn(s); });
    bigCardMenu = Menu::create(big);
    if (!bigCardMenu) {
        // No fade-in will run on this path to reopen the gate, so it is opened here; otherwise the
        // gallery would take no more presses.
        buttonsEnabled = true;
        return;
    }
    bigCardMenu->setPosition(win.width / 2, win.height / 2);
    bigCardMenu->setOpacity(0);
    addChild(bigCardMenu, 4, bigCardTag);
    // Presses stay shut for the full 1.0 s fade-in, so the card cannot be closed while it is still
    // appearing.
    bigCardMenu->runAction(Sequence::create(FadeIn::create(1.0), CallFunc::create([this] { buttonsEnabled = true; })));

    Sprite* shade = scenes::makeSprite("s_d2.png");
    shade->setPosition(win.width / 2, win.height / 2);
    addChild(shade, 3, bigCardShadeTag);
}

void JigsawScene::pressReturnBtn(Ref*) {
    if (!buttonsEnabled || leaving || !bigCardMenu) return;
    buttonsEnabled = false;
    scenes::playEffect("page09.mp3");
    bigCardMenu->runAction(Sequence::create(FadeOut::create(0.2), CallFunc::create([this] {
                                                // Cleared along with the removal: left set, it would
                                                // make cardBtnPushed believe a card is still
                                                // enlarged.
                                                bigCardMenu = nullptr;
                                                removeChildByTag(bigCardShadeTag);
                                                removeChildByTag(bigCardTag);
                                                buttonsEnabled = true;
                                            })));
}

void JigsawScene::backBtnPushed(Ref*) {
    // The first press closes the gate for good: the gallery pops once.
    if (!buttonsEnabled || leaving) return;
    // An enlarged card at rest does not hold back the exit, but a running card fade does.
    leaving = true;
    buttonsEnabled = false;
    scenes::playEffect("click2.mp3");
    if (reopenGates_) reopenGates_();
    if (backButton)
        backButton->runAction(Sequence::create(ScaleTo::create(0.2, 1.2f), ScaleTo::create(0.2, 1.0f)));
    Director* d = Director::getInstance();
    if (d->sceneStackSize() >= 2) {
        d->popSceneWithTransition(1.0f);
    } else if (Scene* next = StageSelect::createScene()) {
        // Opened with nothing underneath: a stage select takes its place.
        if (auto* fade = TransitionFade::create(1.0f, next)) d->replaceScene(fade);
    }
}
