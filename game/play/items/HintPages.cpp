// A hint's pages inside the hint window: its title, the plate of the first
// line's speaker and one page of text at a time, turned by a tap anywhere on
// the window. Showing the first page stores the hint's unlock.

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/services/Log.h"
#include "platform/LocAssets.h"
#include "play/board/GamePlayScene.h"
#include "play/items/HintTable.h"
#include "play/items/HintWindow.h"

using namespace engine;

namespace {

constexpr std::size_t kMaxPages = 10;
constexpr const char* kNoPage = "null";

bool endsPages(const std::string& slot) { return slot.empty() || slot == kNoPage; }

// One page of text at the prompt's place; its fade ends by opening the gate.
void addPageText(GamePlayScene& scene, const std::string& text, bool pauseAfterFade) {
    const Vec2 c(scene.winSize.width / 2, scene.winSize.height / 2);
    Label* label = scenes::makeTextLabel(endsPages(text) ? std::string() : text, 26);
    if (!label) {
        scene.buttonsEnabled = true;
        return;
    }
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(c + Vec2(-270, -240));
    label->setOpacity(0);
    scene.hintWindow->addChild(label, 4, play::kLabelTag);
    CallFunc* open = CallFunc::create([&scene] { scene.buttonsEnabled = true; });
    if (pauseAfterFade)
        label->runAction(Sequence::create(FadeIn::create(0.5), DelayTime::create(0.5), open));
    else
        label->runAction(Sequence::create(FadeIn::create(0.5), open));
}

}  // namespace

void GamePlayScene::hintBtnPushedCallBack_01() { showHintPages(1); }
void GamePlayScene::hintBtnPushedCallBack_02() { showHintPages(2); }
void GamePlayScene::hintBtnPushedCallBack_03() { showHintPages(3); }

void GamePlayScene::unlockLevel(int n) { hintKey = play::hintKey(getGameModeTag(), n); }

void GamePlayScene::showHintPages(int n) {
    if (n < 1 || n > 3) return;
    // Pages live in the window: without an open one there is nowhere to
    // show them.
    if (!hintWindow || hintWindowOpen != 1) {
        ENGINE_LOGW("play", "hint %d asked for with no hint window open; nothing shown", n);
        return;
    }
    if (shownHint == n) return;
    shownHint = n;
    playSound("hint_pushed.mp3");

    if (MenuItemImage* chosen = hintButtons[static_cast<std::size_t>(n - 1)])
        chosen->runAction(Sequence::create(ScaleTo::create(0.2, 1.2f), ScaleTo::create(0.2, 1.0f)));
    if (hintChoiceMenu) {
        // The choice's entrance, or the end of earlier pages, stops here.
        hintChoiceMenu->stopAllActions();
        hintChoiceMenu->runAction(FadeOut::create(0.4));
    }

    // One page-turn button, whatever was shown before.
    hintWindow->removeChildByTag(play::kHintPageTapTag);
    const Vec2 c(winSize.width / 2, winSize.height / 2);
    auto* turnItem = MenuItemImage::create("help_1.png", "help_1.png", [this](Ref*) { help_page_next(); });
    if (Menu* turn = turnItem ? Menu::create(turnItem) : nullptr) {
        turn->setPosition(c);
        turn->setOpacity(0);
        hintWindow->addChild(turn, 100, play::kHintPageTapTag);
    }

    if (hintTitleSprite) hintTitleSprite->setOpacity(0);
    textLines.clear();
    hintWindow->removeChildByTag(play::kLabelTag);

    const std::string file = play::hintFile(getGameModeTag(), n);
    if (hintTitleSprite) hintTitleSprite->setTexture(play::hintTitlePicture(getGameModeTag(), n));
    loadTextLines(LocAssets::getInstance()->getValueVectorFromFile(file));
    const scenes::DialogueLines lines = scenes::DialogueLines::fromValues(textLines, file);
    if (lines.empty()) ENGINE_LOGW("play", "%s holds no hint lines; an empty page is shown", file.c_str());

    hintTexts.fill(kNoPage);
    if (hintTitleSprite) hintTitleSprite->runAction(FadeIn::create(0.2));
    for (std::size_t i = 0; i < lines.size() && i < kMaxPages; ++i) {
        lineSpeakers[i] = lines[i].speaker;
        lineEffects[i] = lines[i].effect;
        hintTexts[i] = lines[i].text;
    }

    if (!lines.empty()) {
        // The window's plates rest at one place; a hint only brings the
        // first speaker forward and keeps the plates' pictures.
        scenes::SpeakerPlates plates;
        plates.setRestingPlace(c + Vec2(237, -310));
        plates.setChangesPictures(false);
        plates.apply(hintWindow, lines, 0);
    }

    addPageText(*this, hintTexts[0], true);

    unlockLevel(n);
    storeInt(hintKey.c_str(), 1);
    hintPageIndex = 1;
}

void GamePlayScene::help_page_next() {
    // Pages that are ending take no more turns.
    if (!buttonsEnabled || !hintWindow || hintPageIndex == 0) return;
    buttonsEnabled = false;

    const int i = hintPageIndex;
    if (i >= static_cast<int>(kMaxPages) || endsPages(hintTexts[static_cast<std::size_t>(i)])) {
        hintPageIndex = 0;
        if (hintChoiceMenu) {
            hintChoiceMenu->stopAllActions();
            Action* back = Sequence::create(FadeIn::create(0.3), CallFunc::create([this] {
                                                if (hintWindow) hintWindow->removeChildByTag(play::kHintPageTapTag);
                                                buttonsEnabled = true;
                                                shownHint = 0;
                                            }));
            back->setTag(play::kHintPagesEndAction);
            hintChoiceMenu->runAction(back);
        } else {
            hintWindow->removeChildByTag(play::kHintPageTapTag);
            buttonsEnabled = true;
            shownHint = 0;
        }
        if (hintTitleSprite) hintTitleSprite->setOpacity(0);
        return;
    }

    hintWindow->removeChildByTag(play::kLabelTag);
    addPageText(*this, hintTexts[static_cast<std::size_t>(i)], false);
    hintPageIndex = i + 1;
}
