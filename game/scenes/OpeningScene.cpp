/*
 * Plays the opening in three stretches: seven intro lines fading in on timers, a change of cover
 * picture, then a typed dialogue whose page numbers drive the staging. init places the sprites up
 * front, and the action on the last intro line calls start_01, which leads on to setStageBMLabel.
 * From then on the dialogue label reports page changes and its end. Longer stage moves block taps
 * through holdTaps and release them in their last step. The skip button and the end of the
 * dialogue both finish in leaveTo, and leaving keeps them from changing the scene twice.
 */
#include "scenes/OpeningScene.h"

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "platform/SavedDataHandler.h"
#include "scenes/DialogueFurniture.h"
#include "scenes/FigureLoop.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {
using scenes::placeSprite;
using scenes::setPicture;

// `start` is the delay in seconds before the line fades in. The labels' delays run side by side,
// so the times are absolute, not gaps between lines.
struct IntroLine {
    const char* key;
    const char* text;
    float y;
    double start;
};
constexpr IntroLine kIntro[7] = {
    {"OPENING_0", "私は大きな音で目を覚ました", 918, 1.5},
    {"OPENING_1", "まるで星でも落ちてきたような音", 818, 3.0},
    {"OPENING_2", "経験したことのない大きな揺れ", 718, 4.5},
    {"OPENING_3", "激しく揺さぶられてベッドから落ちる", 618, 6.0},
    {"OPENING_4", "急いでテーブルの下に隠れて", 518, 7.5},
    {"OPENING_5", "揺れが収まるのを待っていた", 418, 9.0},
    {"OPENING_6", "城の裏庭で何かが崩れる音が聞こえた", 318, 11.5},
};

}  // namespace

Scene* OpeningScene::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (OpeningScene* layer = OpeningScene::create()) s->addChild(layer);
    return s;
}

OpeningScene* OpeningScene::create() { return createWith(new OpeningScene(), &OpeningScene::init); }

OpeningScene::~OpeningScene() = default;

std::vector<std::string> OpeningScene::textureList() {
    std::vector<std::string> t = {"k.png",      "i_d5.png",   "k_a1.png", "k_a2.png", "i_v.png",
                                  "i_k_a1.png", "i_k_b1.png", "i_h1.png", "i_d6.png", "i_d7.png"};
    scenes::appendNumbered(t, "k_d", 1, 4);
    scenes::appendNumbered(t, "k_g", 1, 4);
    t.insert(t.end(), {"k_h1.png", "k_h2.png", "k_f1.png", "k_f2.png", "k_f4.png"});
    scenes::appendNumbered(t, "k_c", 1, 4);
    t.insert(t.end(), {"i_k_a2.png", "i_k_a3.png"});
    scenes::appendNumbered(t, "i_k_b", 2, 5);
    return t;
}

std::vector<std::string> OpeningScene::openingPictures() {
    return {"k.png",  "i_d5.png",   "k_b1.png",   "k_a1.png", "i_v.png",   "i_k_a1.png",
            "i_k_b1.png", "i_h1.png", "skip_a.png", "skip_b.png", "k_g1.png"};
}

// Once the title is gone, the stair's pictures are decoded ahead for the skip.
void OpeningScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    scenes::preloadTextures(StageSelect::openingPictures());
}

bool OpeningScene::init() {
    if (!Layer::init()) return false;

    coverSprite = placeSprite(this, "k.png", Vec2(320, 568), 2);
    backgroundSprite = placeSprite(this, "i_d5.png", Vec2(320, 568), 1);

    LocAssets* loc = LocAssets::getInstance();
    // One index walks both arrays, so introLines must not be longer than kIntro.
    for (std::size_t i = 0; i < introLines.size(); ++i) {
        const IntroLine& line = kIntro[i];
        Label* l = scenes::makeTextLabel(loc->GetLabelText(line.key, line.text), 26);
        if (!l) continue;
        l->setHorizontalAlignment(TextHAlignment::Left);
        l->setAnchorPoint(Vec2(0.5f, 0.5f));
        l->setPosition(320, line.y);
        l->setOpacity(0);
        addChild(l, 4, scenes::kLabelTag);
        introLines[i] = l;
        // The last line starts at 11.5 s, fades for 1.0 s and rests for 2.0 s, so start_01 runs at
        // 14.5 s.
        if (i + 1 < introLines.size())
            l->runAction(Sequence::create(DelayTime::create(line.start), FadeIn::create(1.0)));
        else
            l->runAction(Sequence::create(DelayTime::create(line.start), FadeIn::create(1.0), DelayTime::create(2.0),
                                          CallFunc::create([this] { start_01(); })));
    }

    // Both figures run their loops unseen at opacity 0 from the start; page 11 fades them in.
    leadFigure = placeSprite(this, "k_b1.png", Vec2(520, 688), 8);
    if (leadFigure) {
        leadFigure->setFlippedX(true);
        leadFigure->setOpacity(0);
        scenes::changeFigureLoop(leadFigure, "k_g");
    }
    secondFigure = placeSprite(this, "k_a1.png", Vec2(320, 568), 8);
    if (secondFigure) {
        secondFigure->setOpacity(0);
        scenes::changeTwoFrameLoop(secondFigure, "k_a1.png", "k_a2.png", 0.3, scenes::kSecondFigureLoopTag);
    }

    nextPageArrow = scenes::addPageArrow(this, 6);

    const scenes::DialogueFrame frame =
        scenes::addDialogueFrame(this, plates, 4, 5, [this](Ref* s) { backBtnPushed(s); });
    portraitLeft = frame.portraitLeft;
    portraitRight = frame.portraitRight;
    nameBox = frame.nameBox;

    // The skip button works from here on, so it can end the intro before any dialogue exists.
    skipEnabled = true;
    // Stored when the scene is built, so a skipped opening leaves the same mark as one read to the
    // end.
    SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(1, "op");
    return true;
}

void OpeningScene::start_01() {
    if (coverSprite)
        coverSprite->runAction(Sequence::create(FadeOut::create(1.0), CallFunc::create([this] {
                                                    setPicture(coverSprite, "i_d6.png");
                                                }),
                                                DelayTime::create(4.0), FadeIn::create(1.0), DelayTime::create(1.0),
                                                CallFunc::create([this] { setStageBMLabel(); })));
    for (Label* l : introLines)
        if (l) l->runAction(FadeOut::create(1.0));
}

void OpeningScene::setStageBMLabel() {
    // The cover's sequence can still arrive here during the skip's fade-out; no dialogue may start
    // then.
    if (leaving) return;
    if (!dialogueStarted_) {
        dialogueStarted_ = true;
        if (nameBox) nameBox->runAction(FadeIn::create(1.0));
        if (portraitLeft) portraitLeft->runAction(FadeIn::create(0.5));
    }
    textLines = scenes::DialogueLines::readFile(kLineFile);
    if (textLines.empty()) {
        // Nothing to type: the dialogue is over before it began.
        onDialogueFinished(nullptr);
        return;
    }
    const std::string font = LocAssets::getInstance()->GetMappedLocalizedPath("font001.fnt");
    dialogueLabel = LabelAttributedBMFont::createWithBMFont(font, textLines.pages(), TextHAlignment::Left, 0, Vec2());
    if (!dialogueLabel) {
        ENGINE_LOGE("opening", "dialogue font %s could not be loaded; the opening ends", font.c_str());
        onDialogueFinished(nullptr);
        return;
    }
    dialogueLabel->setAnchorPoint(Vec2(0, 1));
    dialogueLabel->setPosition(210, 337);
    addChild(dialogueLabel, 6, scenes::kLabelTag);
    dialogueLabel->start();
    dialogueLabel->setCallback([this](Ref* label) { onDialogueFinished(label); });
    musicStart();
    dialogueLabel->setCallbackChangedPage([this](int page) { onDialoguePageChanged(page); });
    // update only serves the page arrow, so it is scheduled once there is a label to ask.
    scheduleUpdate();
}

void OpeningScene::musicStart() { scenes::playMusic("nitiyouno_gogo.mp3"); }

void OpeningScene::update(float dt) {
    scenes::updatePageArrow(nextPageArrow, arrowTimer, dialogueLabel && dialogueLabel->getIsAllCharDisplayed(), dt);
}

// Blocks or frees the label's taps while a staged move runs. A page that holds taps must release
// them at the end of its sequence, or the reader cannot go on.
void OpeningScene::holdTaps(bool held) {
    if (dialogueLabel) dialogueLabel->ignoreTaps = held ? 1 : 0;
}

void OpeningScene::onDialoguePageChanged(int page) {
    // Page 0 needs no change here: its name box and left portrait are faded in by setStageBMLabel.
    if (page <= 0) return;
    reactToPage(page);
    plates.apply(this, textLines, static_cast<std::size_t>(page));
}

void OpeningScene::reactToPage(int page) {
    switch (page) {
    case 11: {
        // Taps are held for 1.0 + 0.5 + 0.3 = 1.8 s, until the last picture of the second figure
        // is set.
        holdTaps(true);
        if (backgroundSprite) {
            backgroundSprite->setTexture("i_d7.png");
            // Depth 3 puts the background above the cover at 2, which has hidden it until now;
            // from opacity 0 the new picture fades in over the cover's.
            reorderChild(backgroundSprite, 3);
            backgroundSprite->setOpacity(0);
            backgroundSprite->runAction(FadeIn::create(1.0));
        }
        for (Sprite* f : {leadFigure, secondFigure})
            if (f) f->runAction(FadeIn::create(1.0));
        runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([this] {
                                       if (!secondFigure) return;
                                       // The loop must stop first, or its next frame would
                                       // overwrite the still picture.
                                       secondFigure->stopActionByTag(scenes::kSecondFigureLoopTag);
                                       secondFigure->setTexture("k_a3.png");
                                   }),
                                   DelayTime::create(0.5), CallFunc::create([this] { setPicture(secondFigure, "k_a2.png"); }),
                                   DelayTime::create(0.3), CallFunc::create([this] {
                                       setPicture(secondFigure, "k_a3.png");
                                       holdTaps(false);
                                   })));
        break;
    }
    case 13:
        scenes::changeFigureLoop(leadFigure, "k_d");
        break;
    case 17:
        scenes::changeFigureLoop(leadFigure, "k_g");
        break;
    case 18: {
        holdTaps(true);
        if (coverSprite) {
            coverSprite->setOpacity(0);
            // Depth 9 lifts the cover above the figures at 8.
            reorderChild(coverSprite, 9);
            coverSprite->setTexture("k.png");
            coverSprite->runAction(FadeIn::create(1.0));
        }
        // The cover takes 1.0 s to close and the swap waits 1.5 s, so places and pictures change
        // behind it. Taps come back after 1.5 + 2.0 = 3.5 s, once the cover has faded out again.
        runAction(Sequence::create(DelayTime::create(1.5), CallFunc::create([this] {
                                       // The label is just hidden, not removed; page 19 sets it
                                       // back to 255.
                                       if (dialogueLabel) dialogueLabel->setOpacity(0);
                                       if (portraitRight) portraitRight->setOpacity(0);
                                       if (leadFigure) {
                                           leadFigure->setFlippedX(false);
                                           leadFigure->setPosition(160, 638);
                                           scenes::changeFigureLoop(leadFigure, "k_d");
                                       }
                                       // Parks the figure beyond the left edge, from where page 22
                                       // sends it across.
                                       if (secondFigure) secondFigure->setPosition(-100, 808);
                                       setPicture(backgroundSprite, "i_d1.png");
                                       if (coverSprite) coverSprite->runAction(FadeOut::create(1.0));
                                   }),
                                   DelayTime::create(2.0), CallFunc::create([this] { holdTaps(false); })));
        break;
    }
    case 19:
        if (dialogueLabel) dialogueLabel->setOpacity(255);
        break;
    case 20:
        if (secondFigure) {
            secondFigure->stopActionByTag(scenes::kSecondFigureLoopTag);
            secondFigure->setTexture("k_h1.png");
            secondFigure->setFlippedX(true);
            scenes::changeTwoFrameLoop(secondFigure, "k_h1.png", "k_h2.png", 0.3, scenes::kSecondFigureLoopTag);
        }
        break;
    case 22:
        if (!secondFigure) break;
        holdTaps(true);
        // Crosses from x -100 to x 740 in 1.5 s and is turned round only at the far side, before
        // page 23 brings it back.
        secondFigure->runAction(Sequence::create(MoveTo::create(1.5, Vec2(740, 808)), CallFunc::create([this] {
                                                     secondFigure->setFlippedX(false);
                                                     holdTaps(false);
                                                 })));
        break;
    case 23: {
        if (!secondFigure) break;
        // Held for 1.5 s of movement, five pauses of 0.4 s and a last 1.0 s, 4.5 s in all.
        holdTaps(true);
        // `file` is captured as a pointer and read long after this method returns, so pass string
        // literals.
        auto show = [this](const char* file) { return CallFunc::create([this, file] { setPicture(leadFigure, file); }); };
        secondFigure->runAction(Sequence::create(
            EaseOut::create(MoveTo::create(1.5, Vec2(160, 688)), 2.0f), CallFunc::create([this] {
                // The second figure vanishes beside the first, whose still pictures take over; the
                // first one's loop is stopped so that it cannot replace them.
                secondFigure->setOpacity(0);
                if (leadFigure) leadFigure->stopActionByTag(scenes::kFigureLoopTag);
                setPicture(leadFigure, "k_f1.png");
            }),
            DelayTime::create(0.4), show("k_f2.png"), DelayTime::create(0.4), show("k_f4.png"), DelayTime::create(0.4),
            show("k_f2.png"), DelayTime::create(0.4), show("k_f1.png"), DelayTime::create(0.4),
            CallFunc::create([this] { scenes::changeFigureLoop(leadFigure, "k_b"); }), DelayTime::create(1.0),
            CallFunc::create([this] { holdTaps(false); })));
        break;
    }
    case 29:
        scenes::changeFigureLoop(leadFigure, "k_c");
        break;
    default:
        break;
    }
}

void OpeningScene::leaveTo(float fadeSeconds) {
    // Set before anything else, so that callbacks still running in this scene during the fade find
    // it and stop.
    leaving = true;
    skipEnabled = false;
    holdTaps(true);
    scenes::removeTextures(textureList());
    Scene* next = StageSelect::createScene();
    if (!next) return;
    if (auto* fade = TransitionFade::create(fadeSeconds, next)) Director::getInstance()->replaceScene(fade);
}

void OpeningScene::backBtnPushed(Ref*) {
    if (!skipEnabled || leaving) return;
    skipEnabled = false;
    scenes::playEffect("click2.mp3");
    scenes::stopMusic();
    leaveTo(1.0f);
}

// Also called directly with null when there is no text or no font, so the argument must stay
// unused.
void OpeningScene::onDialogueFinished(Ref*) {
    if (leaving) return;
    scenes::stopMusic();
    leaveTo(3.0f);
}
