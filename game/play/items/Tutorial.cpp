// The tutorial of the first rooms of five stages: a few lines beside a
// speaker picture, then a help picture; each tap shows the next page. It
// runs once per installation: its stored key is set when it starts.

#include "engine/core/Action.h"
#include "platform/LocAssets.h"
#include "play/board/GamePlayScene.h"
#include "scenes/SceneSupport.h"

using namespace engine;

namespace {

constexpr int kTutorialTapTag = 998;
constexpr int kTutorialPortraitTag = 999;
constexpr int kTutorialPictureTag = 997;

struct Line {
    const char* key;
    const char* speaker;
    const char* text;  // shown when the label texts lack the key
};

struct Tutorial {
    int room;
    const char* storedKey;
    const char* helpPicture;
    std::vector<Line> lines;  // in the order shown
};

const std::vector<Tutorial>& tutorials() {
    static const std::vector<Tutorial> kTutorials = {
        {0, "tuto_01", "help_1.png",
         {{"STAGE_01_0", "tuto_a1.png", "主人公をなぞって動かそう"},
          {"STAGE_01_1", "tuto_b1.png", "壁や物にぶつかるまで進むよ"},
          {"STAGE_01_2", "tuto_a2.png", "出口までたどり着けばクリア！"}}},
        {1, "tuto_02", "help_2.png",
         {{"STAGE_02_0", "tuto_b1.png", "ブロックもなぞって動かせる"},
          {"STAGE_02_1", "tuto_b1.png", "ブロックも何かに当たるまで進む"},
          {"STAGE_02_2", "tuto_a1.png", "主人公のすぐ隣のブロックは"},
          {"STAGE_02_3", "tuto_b1.png", "なぞっても動かせないよ"},
          {"STAGE_02_4", "tuto_a2.png", "ブロックで道を作ろう"},
          {"STAGE_02_5", "tuto_b2.png", "動かした回数は数えられているよ"}}},
        {2, "tuto_03", "help_3.png",
         {{"STAGE_03_0", "tuto_a1.png", "気になる物の隣に立って"},
          {"STAGE_03_1", "tuto_b1.png", "その物をタップしてみよう"},
          {"STAGE_03_2", "tuto_a1.png", "調べたり開けたりできるよ"},
          {"STAGE_03_3", "tuto_a1.png", "見つけたアイテムは"},
          {"STAGE_03_4", "tuto_b1.png", "画面下のアイテム欄に入る"},
          {"STAGE_03_5", "tuto_a1.png", "アイテムをタップして選び"},
          {"STAGE_03_6", "tuto_b1.png", "使いたい物の前で使おう"}}},
        {6, "tuto_05", "help_5.png",
         {{"STAGE_07_0", "tuto_a1.png", "アイテムは組み合わせられる"},
          {"STAGE_07_1", "tuto_b1.png", "選んだアイテムをもう一度タップすると"},
          {"STAGE_07_2", "tuto_b1.png", "大きく表示されるよ"},
          {"STAGE_07_3", "tuto_a1.png", "その状態で別のアイテムを選ぶと"},
          {"STAGE_07_4", "tuto_b1.png", "二つを組み合わせられる"},
          {"STAGE_07_5", "tuto_a1.png", "いろいろ試してみよう"}}},
        {7, "tuto_04", "help_4.png",
         {{"STAGE_08_0", "tuto_b1.png", "困ったときはヒントボタン"},
          {"STAGE_08_1", "tuto_b1.png", "動画を見るとヒントが読めるよ"}}},
    };
    return kTutorials;
}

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
    tutorialNextPage();

    auto* tapItem = MenuItemImage::create("sc_1a.png", "sc_1a.png", [this](Ref*) { tutorialNextPage(); });
    if (Menu* tap = tapItem ? Menu::create(tapItem) : nullptr) {
        tap->setPosition(winSize.width / 2, winSize.height / 2);
        tap->setOpacity(0);
        addChild(tap, 200, kTutorialTapTag);
    }
}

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
        if (index == 0 || !tutorialSprite) {
            removeChildByTag(kTutorialPortraitTag);
            tutorialSprite = scenes::makeSprite(line.speaker);
            tutorialSprite->setAnchorPoint(Vec2(0, 1));
            tutorialSprite->setPosition(c + Vec2(-340, 0));
            addChild(tutorialSprite, 201, kTutorialPortraitTag);
        } else {
            tutorialSprite->setTexture(line.speaker);
        }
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
        tutorialSprite = nullptr;
        tutorialHelpSprite = scenes::makeSprite(t->helpPicture);
        tutorialHelpSprite->setPosition(c);
        tutorialHelpSprite->setOpacity(0);
        addChild(tutorialHelpSprite, 203, kTutorialPictureTag);
        tutorialHelpSprite->runAction(
            Sequence::create(FadeIn::create(0.3), CallFunc::create([this] { buttonsEnabled = true; })));
        tutorialPage = 0;
        return;
    }

    // The end: the help picture fades, then the picture and the tap button go.
    if (!tutorialHelpSprite) {
        buttonsEnabled = true;
        return;
    }
    Sprite* help = tutorialHelpSprite;
    tutorialHelpSprite = nullptr;
    help->runAction(Sequence::create(FadeOut::create(0.5), CallFunc::create([this] {
                                         buttonsEnabled = true;
                                         removeChildByTag(kTutorialTapTag);
                                         removeChildByTag(kTutorialPictureTag);
                                     })));
}
