// A dialogue line file shown over the room with the typewriter label, the
// two speaker plates and the text box; the last page leads to the stage
// select. Nothing in the game calls it yet.

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "play/board/GamePlayScene.h"
#include "play/board/StageExits.h"
#include "play/items/HintWindow.h"

using namespace engine;

namespace {
// Longer files are cut to this before lineSpeakers and lineEffects are filled by index: of 120
// lines, the last 20 are dropped.
constexpr std::size_t kMaxLines = 100;
}

// Loads the lines, turns them into pages for the label, then adds the plates and the callbacks
// that drive them. A null file name is treated as an empty one.
void GamePlayScene::eventStart(const char* file) {
    const std::string name = file ? file : "";
    winSize = Director::getInstance()->getWinSize();
    const Vec2 c(winSize.width / 2, winSize.height / 2);

    Sprite* backdrop = scenes::makeSprite("i_d.png");
    backdrop->setPosition(c);
    addChild(backdrop, 1);

    loadTextLines(LocAssets::getInstance()->getValueVectorFromFile(name));
    if (textLines.size() > kMaxLines) {
        ENGINE_LOGW("play", "%s: %zu lines, only the first %zu are shown", name.c_str(), textLines.size(), kMaxLines);
        textLines.resize(kMaxLines);
    }
    // Made from the shortened list, so the speakers, effects and pages below all come from the
    // same lines.
    eventLines = scenes::DialogueLines::fromValues(textLines, name);
    for (std::size_t i = 0; i < eventLines.size(); ++i) {
        lineSpeakers[i] = eventLines[i].speaker;
        lineEffects[i] = eventLines[i].effect;
    }
    std::vector<std::string> pages = eventLines.pages();
    // The label needs a page to type and to tap away.
    if (pages.empty()) {
        ENGINE_LOGW("play", "%s holds no dialogue lines; one empty page is shown", name.c_str());
        pages.emplace_back();
    }

    const std::string font = LocAssets::getInstance()->GetMappedLocalizedPath("font001.fnt");
    eventLabel = LabelAttributedBMFont::createWithBMFont(font, pages, TextHAlignment::Left, 0, Vec2());
    if (eventLabel) {
        eventLabel->setLineHeight(38);
        eventLabel->setAnchorPoint(Vec2(0, 1));
        eventLabel->setPosition(c + Vec2(-180, -95));
        addChild(eventLabel, 5, play::kLabelTag);
    } else {
        ENGINE_LOGE("play", "dialogue font %s could not be loaded; the dialogue is skipped", font.c_str());
    }

    nextPageArrow = scenes::makeSprite("i_v.png");
    nextPageArrow->setPosition(c + Vec2(200, -260));
    addChild(nextPageArrow, 3);
    nextPageArrow->setOpacity(0);
    nextPageArrow->runAction(RepeatForever::create(Sequence::create(MoveTo::create(0.5, c + Vec2(200, -265)),
                                                                    MoveTo::create(0.5, c + Vec2(200, -260)))));

    if (eventLabel) eventLabel->start();
    // The hint handlers also test hintWindow, so this flag alone does not let them run.
    hintWindowOpen = 1;

    // These plates and the name box are children of the scene, though the hint window uses the
    // same members. removeHintWindow tells them apart by their parent.
    portraitLeft = scenes::makeSprite("i_k_a1.png");
    portraitLeft->setPosition(c + Vec2(-220, -380));
    portraitLeft->setOpacity(0);
    addChild(portraitLeft, 2, play::kPortraitLeftTag);
    portraitRight = scenes::makeSprite("i_k_b1.png");
    portraitRight->setFlippedX(true);
    portraitRight->setPosition(c + Vec2(220, -380));
    portraitRight->setOpacity(0);
    addChild(portraitRight, 2, play::kPortraitRightTag);
    nameBox = scenes::makeSprite("i_h1.png");
    nameBox->setPosition(c + Vec2(0, -170));
    addChild(nameBox, 1, play::kNameBoxTag);

    auto* skipItem = MenuItemImage::create("g_b_s1.png", "g_b_s2.png", [this](Ref*) { backBtnPushed(); });
    if (Menu* skip = skipItem ? Menu::create(skipItem) : nullptr) {
        skip->setPosition(c + Vec2(240, 480));
        addChild(skip, 10);
    }

    // A fresh object drops whatever an earlier dialogue left in the plates' state.
    eventPlates = scenes::SpeakerPlates();
    eventPlates.setChangesPictures(false);
    // Both callbacks below hang on the label, so without one there is nothing left to set up.
    if (!eventLabel) return;
    eventLabel->setCallback([this](Ref*) {
        // The label is still inside its own touch handler: it goes at the
        // next frame, hidden until then.
        if (eventLabel) {
            // Keeps further taps from ending the dialogue twice while the label waits for its
            // removal.
            eventLabel->ignoreTaps = 1;
            eventLabel->setVisible(false);
            eventLabel->runAction(RemoveSelf::create());
        }
        // The member is cleared now, although the node lives on until RemoveSelf runs, so later
        // code cannot reach a label about to vanish.
        eventLabel = nullptr;
        // Keeps rewardAdUpdate from opening the gate again during the one-second fade to the stage
        // select.
        leavingScene = true;
        if (Scene* next = play::stageSelectScene())
            if (auto* fade = TransitionFade::create(1.0f, next)) Director::getInstance()->replaceScene(fade);
    });
    eventLabel->setCallbackChangedPage([this](int page) {
        // Pages serve as line indexes, which start at 0, so page 1 brings up the speaker of the
        // second line. The test also keeps a negative page from becoming a huge index in the cast.
        if (page < 1) return;
        eventPlates.apply(this, eventLines, static_cast<std::size_t>(page));
    });
}

void GamePlayScene::backBtnPushed() {}
