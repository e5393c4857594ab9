/*
 * Plays one of the story events as typed dialogue with moving figures. The event number selects a
 * row of kEvents; init builds the screen from it, stores the progress and, 2 s later, starts the
 * label and the music. From then on the label drives the scene: each page change goes to
 * reactToPage and the speaker plates, and the last page ends in onDialogueFinished, while the skip
 * button ends in backBtnPushed. Both exits set `leaving` first, so whichever comes first wins and
 * the other does nothing. The event number is static and must be set before create().
 */
#include "scenes/EventScene.h"

#include "common/SceneSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "platform/SavedDataHandler.h"
#include "play/board/GamePlayScene.h"
#include "scenes/DialogueFurniture.h"
#include "scenes/FigureLoop.h"
#include "scenes/StageFlow.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {
using scenes::placeSprite;
using scenes::setPicture;
using scenes::replaceWithFade;

// The row index is the event number. The test for event 2 in init and the cases in reactToPage
// rely on it, so rows cannot be reordered on their own.
const EventScene::EventInfo kEvents[EventScene::kEventCount] = {
    {6, "i_d4.png", "cave1.mp3", "event_001.plist", "Event_01_see", 5, "k_e", scenes::kPortraitLeftTag},
    {10, "i_d2.png", "cave1.mp3", "event_002.plist", "Event_02_see", 8, "k_f", scenes::kPortraitRightTag},
    {15, "i_d3.png", "cave1.mp3", "event_003.plist", "Event_03_see", 15, "k_d", scenes::kPortraitLeftTag},
    {20, "i_d8.png", "stream01.mp3", "event_004.plist", "Event_04_see", 16, "k_b", scenes::kPortraitLeftTag},
    {26, "i_d9.png", "wind01.mp3", "event_005.plist", "Event_05_see", 41, "k_b", scenes::kPortraitLeftTag},
};

SavedDataHandler* store() { return SavedDataHandler::sharedSavedDataHandler(); }

}  // namespace

// Keeps its value between scenes: calling scene() or create() directly shows the event that was
// chosen last.
int EventScene::eventModeTag = 0;

// Falls back to the first row, so callers get a valid reference for any number.
const EventScene::EventInfo& EventScene::info(int n) {
    if (n < 0 || n >= kEventCount) return kEvents[0];
    return kEvents[n];
}

Scene* EventScene::sceneWithEventModeTag(int tag) {
    if (tag < 0 || tag >= kEventCount) {
        ENGINE_LOGW("event", "story event %d does not exist; event 0 is shown", tag);
        // Corrected before it is stored, because reactToPage switches on the stored number itself.
        // A bad number kept there would show the background of event 0 without its figure changes.
        tag = 0;
    }
    eventModeTag = tag;
    return scene();
}

Scene* EventScene::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (EventScene* layer = EventScene::create()) s->addChild(layer);
    return s;
}

EventScene* EventScene::create() { return createWith(new EventScene(), &EventScene::init); }

int EventScene::getEventModeTag() { return eventModeTag; }

EventScene::~EventScene() = default;

// One list serves all the events and both exits, so it also names pictures that the current event
// did not use.
std::vector<std::string> EventScene::textureList() {
    std::vector<std::string> t = {"i_d2.png", "i_d3.png", "i_d4.png", "i_d8.png", "i_d9.png"};
    scenes::appendNumbered(t, "k_g", 1, 4);
    t.push_back("i_v.png");
    scenes::appendNumbered(t, "k_d", 1, 4);
    t.insert(t.end(), {"k_h1.png", "k_h2.png", "k_f1.png", "k_f2.png", "k_f4.png"});
    scenes::appendNumbered(t, "k_c", 1, 4);
    scenes::appendNumbered(t, "k_l", 1, 4);
    scenes::appendNumbered(t, "k_e", 1, 4);
    scenes::appendNumbered(t, "k_m", 1, 4);
    scenes::appendNumbered(t, "i_k_a", 1, 3);
    scenes::appendNumbered(t, "i_k_b", 1, 3);
    return t;
}

bool EventScene::init() {
    if (!Layer::init()) return false;
    const EventInfo& ev = info(eventModeTag);

    backgroundSprite = placeSprite(this, ev.background, Vec2(320, 568), 1);
    if (backgroundSprite) backgroundSprite->setOpacity(0);

    nextPageArrow = scenes::addPageArrow(this, 3);

    leadFigure = placeSprite(this, "k_b1.png", Vec2(180, 638), 8);
    if (leadFigure) {
        leadFigure->setOpacity(0);
        // "k_b1.png" is only the picture the sprite is created with; the event's own loop takes
        // over from here.
        scenes::changeFigureLoop(leadFigure, ev.startLoop);
    }

    // The second and third figures are created for event 2 alone. The second waits to the right at
    // x 790 and crosses the screen in the page 8, 9 and 42 steps of reactToPage.
    if (eventModeTag == 2) {
        if (leadFigure) leadFigure->setPosition(460, 638);
        secondFigure = placeSprite(this, "k_h1.png", Vec2(790, 808), 8);
        if (secondFigure)
            scenes::changeTwoFrameLoop(secondFigure, "k_h1.png", "k_h2.png", 0.3, scenes::kSecondFigureLoopTag);
        thirdFigure = placeSprite(this, "k_o1.png", Vec2(170, 598), 8);
        if (thirdFigure) thirdFigure->setFlippedX(true);
    }

    const scenes::DialogueFrame frame =
        scenes::addDialogueFrame(this, plates, 2, 1, [this](Ref* s) { backBtnPushed(s); });
    portraitLeft = frame.portraitLeft;
    portraitRight = frame.portraitRight;
    nameBox = frame.nameBox;

    // Progress: entering the event completes its stair place.
    SavedDataHandler* st = store();
    st->saveLastPlayedStageNumber(ev.stairPlace, "lastPlayStageNumber");
    textLines = scenes::DialogueLines::readFile(ev.lineFile);
    // Advances by exactly one place: with a stair place of 6, a stored 5 becomes 6, while 4 or 9
    // is left alone. Replaying an old event therefore never lowers the progress.
    if (st->getStageCleaed("latestStage") == ev.stairPlace - 1)
        st->changeStageCleared(ev.stairPlace, "latestStage");
    // The answer is kept in seenBefore because the key is set right here; by the time
    // leadsIntoRoom asks, the store would report the event as seen even on a first visit.
    if (st->getStageCleaed(ev.seenKey) == 0) {
        st->changeStageCleared(1, ev.seenKey);
        seenBefore = 0;
    } else {
        seenBefore = 1;
    }

    if (backgroundSprite) backgroundSprite->runAction(FadeIn::create(2.0));
    if (leadFigure) leadFigure->runAction(FadeIn::create(2.0));
    // The name box starts to appear at 2 s, together with the dialogue, and is fully visible at 3
    // s.
    if (nameBox) nameBox->runAction(Sequence::create(DelayTime::create(2.0), FadeIn::create(1.0)));

    // The dialogue and the music start on the same frame, the dialogue first.
    skipEnabled = false;
    runAction(Sequence::create(DelayTime::create(2.0), CallFunc::create([this] {
                                   dialogueStep();
                                   // An event without lines or without a font has already begun to
                                   // leave inside dialogueStep. Starting the music or enabling the
                                   // skip button then would work against the exit that is running.
                                   if (leaving) return;
                                   musicStart();
                                   skipEnabled = true;
                               })));
    return true;
}

void EventScene::dialogueStep() {
    setStageBMLabel();
    if (leaving) return;
    const int first = info(eventModeTag).firstPlateTag;
    // The first plate has to be shown here, because onDialoguePageChanged ignores page 0. Any tag
    // other than the right plate's selects the left one.
    if (Sprite* plate = first == scenes::kPortraitRightTag ? portraitRight : portraitLeft) plate->setOpacity(255);
}

void EventScene::setStageBMLabel() {
    // A second call does nothing once the label exists, so the dialogue cannot be started twice.
    if (dialogueLabel || leaving) return;
    if (textLines.empty()) {
        ENGINE_LOGW("event", "story event %d has no lines; it ends at once", eventModeTag);
        onDialogueFinished(nullptr);
        return;
    }
    const std::string font = LocAssets::getInstance()->GetMappedLocalizedPath("font001.fnt");
    dialogueLabel = LabelAttributedBMFont::createWithBMFont(font, textLines.pages(), TextHAlignment::Left, 0, Vec2());
    if (!dialogueLabel) {
        ENGINE_LOGE("event", "dialogue font %s could not be loaded; the event ends", font.c_str());
        onDialogueFinished(nullptr);
        return;
    }
    dialogueLabel->setLineHeight(38);
    dialogueLabel->setAnchorPoint(Vec2(0, 1));
    dialogueLabel->setPosition(210, 328);
    addChild(dialogueLabel, 5, scenes::kLabelTag);
    // Both callbacks are set before start(), so no page change or end of text can pass unheard.
    dialogueLabel->setCallback([this](Ref* label) { onDialogueFinished(label); });
    dialogueLabel->setCallbackChangedPage([this](int page) { onDialoguePageChanged(page); });
    dialogueLabel->ignoreTaps = 0;
    dialogueLabel->start();
    scheduleUpdate();
}

void EventScene::musicStart() {
    if (!scenes::soundOn()) return;
    auto& audio = AudioEngine::get();
    // Music that is already playing is left to run, even if it is a different track from the
    // event's own.
    if (audio.isBackgroundMusicPlaying()) return;
    audio.playBackgroundMusic(info(eventModeTag).music, true);
}

void EventScene::update(float dt) {
    // Until the label exists the page counts as not typed, which keeps the arrow hidden and its
    // timer at 0.
    scenes::updatePageArrow(nextPageArrow, arrowTimer, dialogueLabel && dialogueLabel->getIsAllCharDisplayed(), dt);
}

void EventScene::holdTaps(bool held) {
    // Does nothing once the scene is leaving: backBtnPushed has locked the taps for good, and a
    // figure movement that finishes during the fade would otherwise unlock them.
    if (dialogueLabel && !leaving) dialogueLabel->ignoreTaps = held ? 1 : 0;
}

// A first viewing leads into the room; a repeat does so only while "event_next" is 1.
bool EventScene::leadsIntoRoom() const {
    return seenBefore == 0 || store()->getStageCleaed("event_next") == 1;
}

// Skipping goes back to the stage select even on a first viewing. The seen key was written in
// init, so the next visit then counts as a repeat.
void EventScene::backBtnPushed(Ref*) {
    if (!skipEnabled || leaving) return;
    skipEnabled = false;
    leaving = true;
    if (dialogueLabel) dialogueLabel->ignoreTaps = 1;
    scenes::playEffect("click2.mp3");
    auto& audio = AudioEngine::get();
    audio.stopBackgroundMusic();
    audio.setBackgroundMusicVolume(1.0f);

    SavedDataHandler* st = store();
    const int count = st->getStageCleaed("ad_stageSelect_Count");
    // Cycles through 0 to 4: 3 becomes 4 and 4 becomes 0. A value outside that range is left
    // untouched.
    if (count >= 0 && count <= 4) st->changeStageCleared(count == 4 ? 0 : count + 1, "ad_stageSelect_Count");

    scenes::removeTextures(textureList());
    replaceWithFade(1.0f, StageSelect::createScene());
}

void EventScene::onDialogueFinished(Ref*) {
    if (leaving) return;
    // Set before the volume steps, so the skip button is dead during the second they take.
    leaving = true;
    skipEnabled = false;
    scenes::removeTextures(textureList());
    // Decided now and captured by value, so the closing callback depends neither on the store nor
    // on the static event number a second later.
    const bool intoRoom = leadsIntoRoom();
    const int room = info(eventModeTag).roomAfter;
    if (intoRoom) stage_flow::preloadRoom(room);  // built a second from now
    auto volume = [](float v) { return CallFunc::create([v] { AudioEngine::get().setBackgroundMusicVolume(v); }); };
    // Five delays of 0.2 s make up that second. The volume is lowered four times, and after the
    // stop it returns to 1.0, because the setting would otherwise stay at 0.2 for the next track.
    runAction(Sequence::create(
        DelayTime::create(0.2), volume(0.8f), DelayTime::create(0.2), volume(0.6f), DelayTime::create(0.2),
        volume(0.4f), DelayTime::create(0.2), volume(0.2f), DelayTime::create(0.2), CallFunc::create([intoRoom, room] {
            auto& audio = AudioEngine::get();
            audio.stopBackgroundMusic();
            audio.setBackgroundMusicVolume(1.0f);
            if (intoRoom)
                replaceWithFade(3.0f, GamePlayScene::sceneWithGameModeTag(room));
            else
                replaceWithFade(1.0f, StageSelect::createScene());
        })));
}

void EventScene::onDialoguePageChanged(int page) {
    if (page <= 0) return;
    reactToPage(page);
    // The page number is also the index into textLines, which is why the label was given
    // textLines.pages() unchanged.
    plates.apply(this, textLines, static_cast<std::size_t>(page));
}

// The cases are positions in the event's line file, so a line inserted there shifts every later
// case of that event. A page without a case keeps the current loop: in event 0 "k_b" runs from
// page 5 to page 9, and page 10 changes it to "k_l".
void EventScene::reactToPage(int page) {
    auto loop = [this](const char* family) { scenes::changeFigureLoop(leadFigure, family); };
    auto unflipped = [this] {
        if (leadFigure) leadFigure->setFlippedX(false);
    };
    switch (eventModeTag) {
    case 0:
        switch (page) {
        case 5: loop("k_b"); break;
        case 10: loop("k_l"); break;
        case 14: loop("k_b"); break;
        case 21: loop("k_k"); unflipped(); break;
        case 28: loop("k_n"); unflipped(); break;
        default: break;
        }
        break;
    case 1:
        switch (page) {
        case 8: loop("k_e"); break;
        case 13: loop("k_b"); break;
        case 27: loop("k_l"); break;
        case 30: loop("k_e"); break;
        case 40: loop("k_f"); break;
        case 44: loop("k_e"); break;
        case 49: loop("k_b"); break;
        case 56: loop("k_c"); break;
        default: break;
        }
        break;
    case 2:
        switch (page) {
        case 2: loop("k_m"); break;
        // The flip stays until it is undone, so the figure faces the other way for page 3 only and
        // page 4 turns it back.
        case 3:
            loop("k_m");
            if (leadFigure) leadFigure->setFlippedX(true);
            break;
        case 4: loop("k_m"); unflipped(); break;
        case 5:
        case 7: loop("k_g"); break;
        case 8:
            // Tested before the taps are held: only the end of the sequence releases them, and
            // without the figure no sequence would run and the reader would be stuck on this page.
            if (!secondFigure) break;
            holdTaps(true);
            // The figure leaves to the left and is flipped once it has arrived at x -100, ready to
            // come back the other way on page 9.
            secondFigure->runAction(Sequence::create(MoveTo::create(1.5, Vec2(-100, 808)), CallFunc::create([this] {
                                                         if (leadFigure) leadFigure->setFlippedX(true);
                                                         scenes::changeFigureLoop(leadFigure, "k_d");
                                                         secondFigure->setFlippedX(true);
                                                         holdTaps(false);
                                                     })));
            break;
        case 9:
            if (!secondFigure) break;
            holdTaps(true);
            // The second figure runs up to the third, which stands at (170, 598), and vanishes
            // there as the third changes picture. Taps return after 1.5 + 0.4 + 1.0 = 2.9 s.
            secondFigure->runAction(Sequence::create(
                EaseOut::create(MoveTo::create(1.5, Vec2(160, 668)), 2.0f), CallFunc::create([this] {
                    secondFigure->setOpacity(0);
                    setPicture(thirdFigure, "k_o2.png");
                }),
                DelayTime::create(0.4), CallFunc::create([this] { setPicture(thirdFigure, "k_o3.png"); }),
                DelayTime::create(1.0), CallFunc::create([this] { holdTaps(false); })));
            break;
        case 42: {
            if (!secondFigure) break;
            holdTaps(true);
            // The callback keeps only the pointer, so it must be given string literals, which
            // outlive the sequence.
            auto show = [this](const char* file) {
                return CallFunc::create([this, file] { setPicture(leadFigure, file); });
            };
            // Undoes page 9: the second figure reappears beside the third, moves over to the lead
            // figure and vanishes there. The lead then shows f1, f2, f4, f2, f1 at 0.4 s each
            // before its loop returns. Taps are released after 1.5 + 2.0 + 1.0 = 4.5 s.
            secondFigure->runAction(Sequence::create(
                CallFunc::create([this] {
                    secondFigure->setOpacity(255);
                    setPicture(thirdFigure, "k_o1.png");
                }),
                EaseOut::create(MoveTo::create(1.5, Vec2(480, 688)), 2.0f), CallFunc::create([this] {
                    secondFigure->setOpacity(0);
                    // The running loop has to stop first, or its next frame would replace the
                    // single pictures set below.
                    if (leadFigure) leadFigure->stopActionByTag(scenes::kFigureLoopTag);
                    setPicture(leadFigure, "k_f1.png");
                }),
                DelayTime::create(0.4), show("k_f2.png"), DelayTime::create(0.4), show("k_f4.png"),
                DelayTime::create(0.4), show("k_f2.png"), DelayTime::create(0.4), show("k_f1.png"),
                DelayTime::create(0.4), CallFunc::create([this] { scenes::changeFigureLoop(leadFigure, "k_b"); }),
                DelayTime::create(1.0), CallFunc::create([this] { holdTaps(false); })));
            break;
        }
        default: break;
        }
        break;
    case 3:
        switch (page) {
        case 9: loop("k_l"); break;
        case 11: loop("k_e"); break;
        case 13: loop("k_b"); break;
        case 21: loop("k_c"); break;
        default: break;
        }
        break;
    // Event 4 ends up here: its lead figure keeps the starting loop through the whole dialogue.
    default:
        break;
    }
}
