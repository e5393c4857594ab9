// The tutorial of the first rooms of five stages: a few lines of talk between
// the heroine and her companion beside a speaker picture, then a help picture
// that shows how to play; each tap shows the next page. It runs once per
// installation: its stored key is set when it starts.

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "platform/LocAssets.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

namespace {

constexpr int kTutorialTapTag = 998;
constexpr int kTutorialPortraitTag = 999;
constexpr int kTutorialPictureTag = 997;

// `key` is looked up in the label texts, and `speaker` is the portrait picture shown beside the
// line.
struct Line {
    const char* key;
    const char* speaker;
    const char* text;  // shown when the label texts lack the key
};

// `room` is compared with getGameModeTag(). `storedKey` marks the tutorial as seen, so changing
// one would show that tutorial again on existing installations. The keys do not follow the room
// order: room 6 uses tuto_05 and room 7 uses tuto_04.
struct Tutorial {
    int room;
    const char* storedKey;
    const char* helpPicture;
    std::vector<Line> lines;  // in the order shown
};

// Built at the first call and constant afterwards, so the pointers that tutorialOf returns stay
// valid while the program runs. The label keys count from 1 and the rooms from 0: room 6 uses
// STAGE_07.
const std::vector<Tutorial>& tutorials() {
    static const std::vector<Tutorial> kTutorials = {
        {0, "tuto_01", "help_1.png",
         {{"STAGE_01_0", "tuto_a1.png", "あ、ヨーム見て！\nあそこに階段があるよ。"},
          {"STAGE_01_1", "tuto_b1.png", "思ったより深そうですな。\n嫌な予感がしますぞ。"},
          {"STAGE_01_2", "tuto_a2.png", "大丈夫だよ。\nあそこまで行ってみよう。"}}},
        {1, "tuto_02", "help_2.png",
         {{"STAGE_02_0", "tuto_b1.png", "姫さま、あそこの階段は\n鍵がかかっているようですな。"},
          {"STAGE_02_1", "tuto_b1.png", "帰るしかなさそうですな。\n残念ですな〜。"},
          {"STAGE_02_2", "tuto_a1.png", "まって、あそこの棚が怪しい。\n気にならない？"},
          {"STAGE_02_3", "tuto_b1.png", "気になりません！"},
          {"STAGE_02_4", "tuto_a2.png", "ちょっと見てくるね。"},
          {"STAGE_02_5", "tuto_b2.png", "・・・・・・・・。"}}},
        {2, "tuto_03", "help_3.png",
         {{"STAGE_03_0", "tuto_a1.png", "道がない・・・・。\nこれ以上は無理かなぁ。"},
          {"STAGE_03_1", "tuto_b1.png", "橋が崩れたのでしょうな。\nしかたありませぬな。"},
          {"STAGE_03_2", "tuto_a1.png", "そんな簡単に諦めないの。\n何か方法がきっとあるよ。"},
          {"STAGE_03_3", "tuto_a1.png", "ようは橋の代わりになるものが\nあればいいんでしょ？"},
          {"STAGE_03_4", "tuto_b1.png", "橋の代わりですか。\n材料があればですな〜。"},
          {"STAGE_03_5", "tuto_a1.png", "材料？\n・・・なるほど！！"},
          {"STAGE_03_6", "tuto_b1.png", "あ・・・！"}}},
        {6, "tuto_05", "help_5.png",
         {{"STAGE_07_0", "tuto_a1.png", "あっ！さっきの荷物\nバラバラになっちゃった。\nもう使えないかな。"},
          {"STAGE_07_1", "tuto_b1.png", "姫さま、諦めてはなりませんぞ。\nものは使いようと\n申しますからな。"},
          {"STAGE_07_2", "tuto_b1.png", "バラバラに分解してこそ\n役に立つものもありますぞ。\n"},
          {"STAGE_07_3", "tuto_a1.png", "えー。\nたとえばどんなの？"},
          {"STAGE_07_4", "tuto_b1.png", "すべてがそうですな。\n分解はロマンですからな〜。\n"},
          {"STAGE_07_5", "tuto_a1.png", "・・・・・・・。\n"}}},
        {7, "tuto_04", "help_4.png",
         {{"STAGE_08_0", "tuto_b1.png", "姫さま。\n持ち物は\nよく見ておられますかな？"},
          {"STAGE_08_1", "tuto_b1.png", "たまに貴重な情報がありますぞ。\n要チェックですな〜。"}}},
    };
    return kTutorials;
}

// Returns null for a room without a tutorial, and both callers then do nothing.
const Tutorial* tutorialOf(int room) {
    for (const Tutorial& t : tutorials())
        if (t.room == room) return &t;
    return nullptr;
}

}  // namespace

void GamePlayScene::startTutorial() {
    const Tutorial* t = tutorialOf(getGameModeTag());
    if (!t || storedInt(t->storedKey) != 0) return;
    // Stored first: leaving the room before the end does not bring it back.
    storeInt(t->storedKey, 1);
    // Every text line, then the help picture.
    tutorialPage = static_cast<int>(t->lines.size()) + 1;
    // The first line appears without a tap. If buttonsEnabled is false at this moment the call
    // returns at once, and the first accepted tap shows that line instead.
    tutorialNextPage();

    // An invisible button that turns the pages. It lies at z 200, with the portrait, the text and
    // the help picture above it at 201 to 203.
    auto* tapItem = MenuItemImage::create("sc_1a.png", "sc_1a.png", [this](Ref*) { tutorialNextPage(); });
    if (Menu* tap = tapItem ? Menu::create(tapItem) : nullptr) {
        tap->setPosition(winSize.width / 2, winSize.height / 2);
        tap->setOpacity(0);
        addChild(tap, 200, kTutorialTapTag);
    }
}

// Shows the page that tutorialPage names and counts it down. buttonsEnabled is the gate: it shuts
// here and opens when the page's fade ends, so quick taps cannot skip a page. Each way out after
// the gate shuts must open it again.
void GamePlayScene::tutorialNextPage() {
    if (!buttonsEnabled) return;
    const Tutorial* t = tutorialOf(getGameModeTag());
    if (!t) return;
    buttonsEnabled = false;
    const Vec2 c(winSize.width / 2, winSize.height / 2);
    const int count = static_cast<int>(t->lines.size()) + 1;

    if (tutorialPage >= 2 && tutorialPage <= count) {
        const std::size_t index = static_cast<std::size_t>(count - tutorialPage);
        const Line& line = t->lines[index];
        removeChildByTag(play::kLabelTag);
        Label* text = scenes::makeTextLabel(LocAssets::getInstance()->GetLabelText(line.key, line.text), 24);
        // The first line creates the portrait. Later lines swap its texture and keep its place,
        // and a missing portrait is created again.
        if (index == 0 || !tutorialSprite) {
            removeChildByTag(kTutorialPortraitTag);
            tutorialSprite = scenes::makeSprite(line.speaker);
            tutorialSprite->setAnchorPoint(Vec2(0, 1));
            tutorialSprite->setPosition(c + Vec2(-340, 0));
            addChild(tutorialSprite, 201, kTutorialPortraitTag);
        } else {
            tutorialSprite->setTexture(line.speaker);
        }
        // Without a label there is no fade to wait for, so the gate opens at once.
        if (text) {
            text->setAnchorPoint(Vec2(0, 1));
            text->setPosition(c + Vec2(-175, -24));
            text->setOpacity(0);
            addChild(text, 202, play::kLabelTag);
            text->runAction(Sequence::create(FadeIn::create(0.5), CallFunc::create([this] { buttonsEnabled = true; })));
        } else {
            buttonsEnabled = true;
        }
        --tutorialPage;
        return;
    }

    if (tutorialPage == 1) {
        removeChildByTag(play::kLabelTag);
        removeChildByTag(kTutorialPortraitTag);
        // The portrait has just been removed, so the pointer must not be kept.
        tutorialSprite = nullptr;
        tutorialHelpSprite = scenes::makeSprite(t->helpPicture);
        tutorialHelpSprite->setPosition(c);
        tutorialHelpSprite->setOpacity(0);
        addChild(tutorialHelpSprite, 203, kTutorialPictureTag);
        tutorialHelpSprite->runAction(
            Sequence::create(FadeIn::create(0.3), CallFunc::create([this] { buttonsEnabled = true; })));
        // Page 0 matches neither branch above, so the next tap falls through to the end.
        tutorialPage = 0;
        return;
    }

    // The end: the help picture fades, then the picture and the tap button go.
    if (!tutorialHelpSprite) {
        buttonsEnabled = true;
        return;
    }
    Sprite* help = tutorialHelpSprite;
    // Cleared before the fade, so a later call takes the early return above instead of starting a
    // second fade. The fade itself works on the local pointer.
    tutorialHelpSprite = nullptr;
    // The tap button is removed when the fade ends, half a second after the press, and not inside
    // its own press handler.
    help->runAction(Sequence::create(FadeOut::create(0.5), CallFunc::create([this] {
                                         buttonsEnabled = true;
                                         removeChildByTag(kTutorialTapTag);
                                         removeChildByTag(kTutorialPictureTag);
                                     })));
}
