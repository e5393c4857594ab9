// The stage select: where the stair opens and how far it scrolls, which
// places show, taps and their hit boxes, the per-visit reset of the stored
// keys, the ad count, the buttons and the quit exchange with the host.

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/services/Log.h"
#include "platform/HostCallbacks.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "play/board/GamePlayScene.h"
#include "play/items/QuitDialog.h"
#include "scenes/EventScene.h"
#include "scenes/JigsawScene.h"
#include "scenes/OpeningScene.h"
#include "scenes/StageSelect.h"
#include "scenes/TitleScene.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::ScreensTest;
namespace ss = stage_select;

namespace {

// Opens the screen the way the tests need it and offers short cuts into the node tree. A test
// stores its keys first, because a visit reads them while it is being set up, then calls open(),
// which may run several times in one test to make one visit after another.
class StageSelectTest : public ScreensTest {
protected:
    // A new visit; "r_home" is 0 unless the test says otherwise, so the
    // stair opens by the progress keys.
    StageSelect* open(bool keepHome = false) {
        // The key has to be written, not just left out: a store without "r_home" also opens at the
        // top, so without this line the progress keys would be ignored on the first visit of a
        // test.
        if (!keepHome) setKey("r_home", 0);
        director().runWithScene(StageSelect::createScene());
        // This frame counts in the timings below. Music that is due after 60 frames, for example,
        // starts 59 frames after open() returns.
        harness->advanceFrames(1);
        return find<StageSelect>();
    }
    // A position is given in the parent's space, so the parent does the conversion. The node must
    // therefore have a parent.
    static Vec2 worldOf(const Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    // Null as long as the running scene is not a fade, which the tests use to show that a change
    // has not begun yet.
    TransitionFade* fadeTo() { return dynamic_cast<TransitionFade*>(running()); }
    // Counts instead of looking up the first match, so a second dialog stacked on the first would
    // be noticed.
    std::size_t dialogs(StageSelect* s) {
        std::size_t n = 0;
        for (Node* c : s->getChildren())
            if (c->getTag() == quit_dialog::kQuitDialogTag) ++n;
        return n;
    }
    // A touch that goes down and comes up without moving, driven straight
    // into the stair (places below the screen included).
    static void tapStair(StageSelect* s, Vec2 p) {
        // Both calls get the same point, so the distance moved is 0 and the tap rule holds. No
        // frame passes in between, which lets callers count frames from the tap exactly.
        s->touchStageList(p);
        s->touchEndList(p);
    }
};

}  // namespace

TEST(StageSelectTables, OffsetsAndLimitsByProgress) {
    // Up to 6 nothing moves. From 7 to 23 the offset is 54 * (n - 6), so 23 gives 54 * 17 = 918,
    // and from 24 the steps are wider. The limit is 1136 plus the offset up to 26, then slightly
    // more: 27 allows 1350 against an offset of 1349, and 28 allows 1484 against 1480. Past 28 the
    // offsets fall back to 0 while the limit stays at 2620.
    struct Row {
        int n, start, limit, progress;
    } rows[] = {
        {-1, 0, 1136, 0},      {0, 0, 1136, 0},       {6, 0, 1136, 0},       {7, 54, 1190, 54},
        {8, 108, 1244, 108},   {23, 918, 2054, 918},  {24, 1026, 2162, 1026}, {25, 1134, 2270, 1134},
        {26, 1242, 2378, 1242}, {27, 1349, 2486, 1349}, {28, 1480, 2620, 2480}, {29, 0, 2620, 0},
        {40, 0, 2620, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ss::startOffset(r.n), r.start) << r.n;
        EXPECT_EQ(ss::scrollLimit(r.n), r.limit) << r.n;
        EXPECT_EQ(ss::progressOffset(r.n), r.progress) << r.n;
    }
}

TEST(StageSelectTables, PlaceTargets) {
    // Indexed by tag - 1. The rooms follow the tags up to 12 and then jump: tag 13 leads to room
    // 15, tag 14 to room 12, tag 16 to room 21 and tag 23 to room 43. That is why the list is
    // written out and not computed.
    const int rooms[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 12, 14, 21, 16, 17, 18, 19, 25, 41, 43};
    for (int tag = 1; tag <= 23; ++tag) {
        EXPECT_EQ(ss::roomOfTag(tag), rooms[tag - 1]) << tag;
        EXPECT_EQ(ss::eventOfTag(tag), -1) << tag;
    }
    for (int tag = 24; tag <= 28; ++tag) {
        EXPECT_EQ(ss::roomOfTag(tag), -1) << tag;
        EXPECT_EQ(ss::eventOfTag(tag), tag - 24) << tag;
    }
    // A tag outside 1 to 28 has neither a room nor an event. Each lookup answers -1, which makes
    // the sum -2.
    for (int tag : {0, 29, 999}) EXPECT_EQ(ss::roomOfTag(tag) + ss::eventOfTag(tag), -2) << tag;
}

TEST(StageSelectTables, TapRuleAndHitBox) {
    const Vec2 o(100, 100);
    // Each axis is judged by itself and must stay under 10 points. An end at (109.9, 90.1) is 9.9
    // away on both axes, about 14 points in a straight line, and still a tap, while exactly 10 on
    // one axis is not.
    struct Tap {
        Vec2 end;
        bool tap;
    } taps[] = {
        {{100, 100}, true}, {{109.9f, 90.1f}, true}, {{110, 100}, false}, {{90, 100}, false},
        {{100, 110}, false}, {{100, 90}, false},      {{95, 105}, true},
    };
    for (const Tap& t : taps) EXPECT_EQ(ss::isTap(o, t.end), t.tap) << t.end.x << ", " << t.end.y;

    // The box around a place at (100, 100) runs from 50 to 160 across and from 40 to 170 upwards.
    // The left and bottom edges are outside and the right and top edges inside, so a point on a
    // border shared by two boxes lying side by side would belong to one of them.
    struct Hit {
        Vec2 p;
        bool in;
    } hits[] = {
        {{50.1f, 40.1f}, true},  {{160, 170}, true},  {{50, 100}, false},  {{160.1f, 100}, false},
        {{100, 170.1f}, false}, {{100, 40}, false},  {{100, 100}, true},
    };
    for (const Hit& h : hits) EXPECT_EQ(ss::inHitBox(o, h.p), h.in) << h.p.x << ", " << h.p.y;
}

// Where the stair opens: by "lastPlayStageNumber" when it is set, else by
// "latestStage"; "r_home" 1 opens at the top once.
TEST_F(StageSelectTest, OpeningOffsetFollowsTheStoredKeys) {
    // A "lastPlayStageNumber" other than 0 wins and counts from 1, so the offset is the one for
    // last - 1. With 28 / 8 that is startOffset(7) = 54 and a top of 1190; with 12 / 13 it is
    // startOffset(12) = 324 and a top of 1460. The value 30 asks for startOffset(29), which is 0,
    // so the stair opens at the top although "latestStage" is 28.
    struct Case {
        int latest, last, top;
    } cases[] = {
        {0, 0, 1136},  {6, 0, 1136},   {7, 0, 1190},  {27, 0, 2485}, {28, 0, 2616}, {28, 2, 1136},
        {28, 8, 1190}, {0, 29, 2616}, {28, 30, 1136}, {28, 1, 1136}, {12, 13, 1460}, {40, 0, 1136},
    };
    for (const Case& c : cases) {
        setKey("latestStage", c.latest);
        setKey("lastPlayStageNumber", c.last);
        StageSelect* s = open();
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->mapTop(), float(c.top)) << c.latest << " / " << c.last;
        // Every place hangs at its depth below the map top; the spot 300 below.
        EXPECT_FLOAT_EQ(s->openingSpot->getPositionY(), float(c.top - 300));
        // The sprites are indexed by tag - 1, so this is tag 23, the deepest place of the table at
        // 2088.
        EXPECT_FLOAT_EQ(s->placeSprites[22]->getPositionY(), float(c.top - 2088));
    }

    setKey("latestStage", 20);
    setKey("lastPlayStageNumber", 0);
    setKey("r_home", 1);
    // open(true) leaves the stored 1 alone. The visit uses it up by writing 0, so the second visit
    // goes by "latestStage" 20, which gives 54 * 14 = 756 points.
    EXPECT_FLOAT_EQ(open(true)->mapTop(), 1136.0f);
    EXPECT_EQ(key("r_home"), 0);
    EXPECT_FLOAT_EQ(open(true)->mapTop(), 1136.0f + 54 * 14) << "the next visit uses the normal rule";
}

TEST_F(StageSelectTest, StoreWithoutHomeKeyOpensAtTheTopOnce) {
    // "r_home" is deliberately not set here, and open(true) does not add it. The first visit
    // treats the missing key like a 1 and stores 0, which is what makes the second visit follow
    // the progress.
    setKey("latestStage", 20);
    setKey("lastPlayStageNumber", 0);
    EXPECT_FLOAT_EQ(open(true)->mapTop(), 1136.0f);
    EXPECT_EQ(key("r_home"), 0);
    EXPECT_FLOAT_EQ(open(true)->mapTop(), 1136.0f + 54 * 14);
}

TEST_F(StageSelectTest, PlacesShowByLatestStage) {
    // Runs one past the highest useful value: the last place appears at 27, and 28 and 29 must
    // still show them all.
    for (int latest = 0; latest <= 29; ++latest) {
        setKey("latestStage", latest);
        StageSelect* s = open();
        ASSERT_NE(s, nullptr);
        for (std::size_t i = 0; i < ss::places().size(); ++i) {
            const ss::Place& p = ss::places()[i];
            // Table order and sprite order differ. The sixth entry of the table has tag 24, so its
            // sprite is at index 23, not 5.
            Sprite* sprite = s->placeSprites[std::size_t(p.tag - 1)];
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getTag(), p.tag);
            EXPECT_EQ(sprite->getParent(), s);
            const bool shown = latest >= int(i);  // place i + 1 shows from i
            // A hidden place keeps its sprite, tag and parent and is only set aside at x = 1640,
            // well beyond the 640 point wide window. Its box moves with it, so it cannot be tapped
            // there. Shown places are placed around the middle, x = 320.
            EXPECT_FLOAT_EQ(sprite->getPositionX(), shown ? 320 + p.dx : 1640.0f)
                << "place " << i + 1 << " at latestStage " << latest;
        }
        EXPECT_EQ(s->getChildByTag(ss::kOpeningSpotTag), s->openingSpot);
        // The spot is invisible through its opacity alone. It stays in the tree at its position
        // and still takes taps.
        EXPECT_EQ(s->openingSpot->getOpacity(), 0);
    }
}

TEST_F(StageSelectTest, PlaceTableKeepsItsLayout) {
    // The steps are mostly 54 points but not all: 960 is followed by 994, and the last four gaps
    // are 101, 89, 137 and 119. Tap boxes and opening offsets depend on these depths, so a change
    // here has to be checked against both.
    const float depths[] = {420,  474,  528,  582,  636,  690,  744,  798,  852,  906,  960,  994,  1048, 1102,
                            1156, 1210, 1264, 1318, 1372, 1426, 1480, 1534, 1588, 1642, 1743, 1832, 1969, 2088};
    // The story marks, tags 24 to 28, sit between the steps. Their position in this list, not
    // their tag, decides when they show: tag 24 is at index 5 and so appears at "latestStage" 5.
    const int tags[] = {1, 2, 3, 4, 5, 24, 6, 7, 8, 25, 9, 10, 11, 12, 26, 13, 14, 15, 16, 27, 17, 18, 19, 20, 21, 28,
                        22, 23};
    // Distances from the middle of the window. The first step, at -200, stands at x = 120.
    const float dx[] = {-200, -100, 0, 100, 200, 100, 0, -100, -200, -100, 0,    100, 200, 100,
                        0,    -100, -200, -100, 0, 100, 200, 100, 0, -100, -100, 0,   0,   0};
    for (std::size_t i = 0; i < ss::places().size(); ++i) {
        EXPECT_EQ(ss::places()[i].tag, tags[i]) << i;
        EXPECT_FLOAT_EQ(ss::places()[i].depth, depths[i]) << i;
        EXPECT_FLOAT_EQ(ss::places()[i].dx, dx[i]) << i;
    }
}

// Drags scroll the map between the screen's top and the limit of the
// progress, in whole points, and dim every place until the touch ends.
TEST_F(StageSelectTest, DragScrollsWithinLimitsAndDims) {
    // Up to 6 the limit equals the top, so a drag has no room at all. The move of 30.6 loses its
    // fraction and gives 1166. A long drag can end a little above the opening position: 2486
    // against 2485 for 27, and 2620 against 2616 for 28.
    struct Case {
        int latest;
        float dy;  // finger movement
        float top;
    } cases[] = {
        {0, 300, 1136}, {6, 300, 1136}, {7, 30.6f, 1166}, {7, 300, 1190}, {7, -300, 1136},
        {27, 2000, 2486}, {28, 2000, 2620},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest);
        setKey("latestStage", c.latest);
        setKey("lastPlayStageNumber", 1);  // opens at the top
        StageSelect* s = open();
        ASSERT_FLOAT_EQ(s->mapTop(), 1136.0f);
        // Right of all the boxes: the outermost places stand at x = 520 and their boxes end at
        // 580, so the touch does not begin on a place.
        const Vec2 from(600, 500);
        harness->touchDown(from);
        harness->touchMove(from + Vec2(0, c.dy));
        EXPECT_FLOAT_EQ(s->mapTop(), c.top);
        EXPECT_FLOAT_EQ(s->placeSprites[0]->getPositionY(), c.top - 420);
        EXPECT_FLOAT_EQ(s->openingSpot->getPositionY(), c.top - 300);
        // Without room to scroll there is no dimming either, so the places stay at 255 up to
        // "latestStage" 6.
        const std::uint8_t during = c.latest <= 6 ? 255 : 75;
        EXPECT_EQ(s->placeSprites[0]->getOpacity(), during);
        EXPECT_EQ(s->placeSprites[27]->getOpacity(), during) << "hidden places dim too";
        // The spot is left out of the dimming. Giving it the 75 of the places would make it
        // visible.
        EXPECT_EQ(s->openingSpot->getOpacity(), 0);
        harness->touchUp(from + Vec2(0, c.dy));
        EXPECT_FLOAT_EQ(s->mapTop(), c.top) << "the map stays where the drag left it";
        EXPECT_EQ(s->placeSprites[0]->getOpacity(), 255);
        EXPECT_EQ(s->tappedTag, 0);
    }
}

TEST_F(StageSelectTest, TapOnAStepStartsItsFirstRoom) {
    setKey("latestStage", 28);
    setKey("lastPlayStageNumber", 1);
    StageSelect* s = open();
    // The music starts a second into the visit. It has to be playing first, or the later check
    // that the tap stops it would prove nothing.
    harness->advanceSeconds(1.0);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    Sprite* place1 = s->placeSprites[0];
    // The strip that places 1 and 2 share goes to place 1.
    const Vec2 shared = place1->getPosition() + Vec2(55, -30);
    // The point is (175, 686). The box of place 1 at (120, 716) ends at x = 180 and the box of
    // place 2 at (220, 662) begins at 170, so both contain it. Which one answers depends on the
    // order in which the places are tried.
    ASSERT_TRUE(ss::inHitBox(s->placeSprites[1]->getPosition(), shared));
    harness->tap(shared);
    EXPECT_EQ(s->tappedTag, 1);
    EXPECT_FALSE(s->touchEnabled);
    EXPECT_FALSE(s->buttonsEnabled);
    EXPECT_EQ(playedEffects("kira2.mp3"), 1u);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // A few frames give the pulse time to grow before the scale is compared.
    harness->advanceFrames(6);
    EXPECT_GT(place1->getScale(), 1.0f) << "the tapped place pulses";
    EXPECT_FLOAT_EQ(s->placeSprites[1]->getScale(), 1.0f);

    // A second tap and a button during the delay do nothing.
    harness->tap(s->placeSprites[2]->getPosition());
    // The home button would store "r_home" 1 at once, so the key staying 0 shows that the press
    // was dropped.
    harness->tap(worldOf(s->homeButton));
    EXPECT_EQ(s->tappedTag, 1);
    EXPECT_EQ(playedEffects("kira2.mp3"), 1u);
    EXPECT_EQ(key("r_home"), 0);

    // Up on frame P + 1; the start is due 30 frames later.
    harness->advanceFrames(19);
    // The 6 frames above, the 19 just run and the 1 below make 26 of the 30. The two ignored taps
    // use up the rest, so adding or removing a tap in this test shifts the count.
    EXPECT_EQ(sceneChanges(), 0u);
    harness->advanceFrames(1);
    EXPECT_EQ(sceneChanges(), 1u);
    EXPECT_EQ(key("stageNumber"), 1);
    EXPECT_EQ(TextureCache::instance().find("m_d1.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().find("help_1.png"), nullptr);
    // The change asked for on the frame before becomes the running scene one frame later, so the
    // fade can be looked up from here on.
    harness->advanceFrames(1);
    ASSERT_NE(fadeTo(), nullptr);
    EXPECT_FLOAT_EQ(fadeTo()->getDuration(), 0.6f);
    EXPECT_NE(find<GamePlayScene>(true), nullptr);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 0);
    harness->advanceSeconds(1.0);
    // The second that just passed is longer than the 0.6 s fade, so the old screen has been
    // released and has cleared the shared pointer.
    EXPECT_EQ(StageSelect::sharedScene(), nullptr);
}

// Each place answers inside its box and not past its left or top edge; a
// step leads to its room and a mark to its story event (seen before or
// not), each 0.5 s after the tap through a 0.6 s fade.
TEST_F(StageSelectTest, EveryPlaceAnswersInsideItsHitBox) {
    setKey("latestStage", 28);
    // One of the five story events is stored as seen, so the loop meets marks in both states.
    setKey("Event_02_see", 1);
    for (const ss::Place& p : ss::places()) {
        SCOPED_TRACE(p.tag);
        StageSelect* s = open();
        const Vec2 c = s->placeSprites[std::size_t(p.tag - 1)]->getPosition();
        tapStair(s, c);
        EXPECT_EQ(s->tappedTag, p.tag);
        EXPECT_FALSE(s->touchEnabled);
        EXPECT_FALSE(s->buttonsEnabled);
        // The change is asked for on frame 30 and the fade runs from frame 31. 29 frames therefore
        // show nothing yet, and two more are needed.
        harness->advanceFrames(29);
        EXPECT_EQ(fadeTo(), nullptr);
        harness->advanceFrames(2);
        ASSERT_NE(fadeTo(), nullptr);
        EXPECT_FLOAT_EQ(fadeTo()->getDuration(), 0.6f);
        if (p.tag >= ss::kFirstEventTag) {
            EXPECT_NE(find<EventScene>(true), nullptr);
            EXPECT_EQ(EventScene::getEventModeTag(), p.tag - 24);
        } else {
            EXPECT_NE(find<GamePlayScene>(true), nullptr);
            EXPECT_EQ(GamePlayScene::getGameModeTag(), ss::roomOfTag(p.tag));
        }
    }
}

// The box ends 50 points left of a place and 70 above it (places 1 and 3
// have no neighbour there).
TEST_F(StageSelectTest, BoxEdgesOnTheScreen) {
    setKey("latestStage", 3);
    StageSelect* s = open();
    // Exactly 50 to the left is already outside, and so is 70.5 above. Both misses leave the gates
    // open, which is why the same visit can go on to the tap below.
    tapStair(s, s->placeSprites[0]->getPosition() + Vec2(-50, 0));
    tapStair(s, s->placeSprites[2]->getPosition() + Vec2(0, 70.5f));
    EXPECT_EQ(s->tappedTag, 0);
    // Place 3 is at (320, 608), so the point is (379.5, 677.5), just inside its right and top
    // edges. Place 4 reaches across to that x, but its box ends at y = 624, so the answer can only
    // come from place 3.
    tapStair(s, s->placeSprites[2]->getPosition() + Vec2(59.5f, 69.5f));
    EXPECT_EQ(s->tappedTag, 3);
}

TEST_F(StageSelectTest, NearTapIsATapAndTenPointsIsADrag) {
    setKey("latestStage", 3);
    StageSelect* s = open();
    const Vec2 c = s->placeSprites[0]->getPosition();
    // At "latestStage" 3 the map cannot scroll, so the place is still at c after each of these
    // moves and the three attempts can be compared.
    harness->touchDown(c);
    harness->touchUp(c + Vec2(10, 0));
    harness->touchDown(c);
    harness->touchUp(c + Vec2(0, -10));
    EXPECT_EQ(s->tappedTag, 0);
    EXPECT_TRUE(s->touchEnabled);
    harness->touchDown(c);
    harness->touchUp(c + Vec2(9, -9));
    EXPECT_EQ(s->tappedTag, 1);
}

TEST_F(StageSelectTest, InvisibleSpotReplaysTheOpening) {
    StageSelect* s = open();
    harness->advanceSeconds(1.0);
    // Place 1 is at (120, 716), which makes the spot (70, 836), 300 below the map top. That is
    // above the place's box, which ends at y = 786, so the place itself does not answer.
    const Vec2 spot = s->placeSprites[0]->getPosition() + Vec2(-50, 120);
    EXPECT_EQ(spot, Vec2(70, 836));
    harness->tap(spot);
    // Place 1 also stores a 1 here. What tells the two apart is the sound, the missing pulse and
    // the scene that follows.
    EXPECT_EQ(s->tappedTag, 1);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_FLOAT_EQ(s->openingSpot->getScale(), 1.0f);
    harness->advanceSeconds(0.5);
    // Stored when the delay ends. The next visit then uses startOffset(1) = 0 and opens at the
    // top, whatever "latestStage" says.
    EXPECT_EQ(store()->getLastStageNumbered("lastPlayStageNumber"), 2);
    harness->advanceFrames(2);
    ASSERT_NE(fadeTo(), nullptr);
    EXPECT_FLOAT_EQ(fadeTo()->getDuration(), 1.0f);
    EXPECT_NE(find<OpeningScene>(true), nullptr);
}

namespace {

// The keys a visit resets and the values they get, written out here on
// their own so that a key missing from the screen's table shows.
std::vector<std::pair<std::string, int>> expectedReset() {
    // The order matters as well as the content, because the test compares this list with the
    // screen's table entry by entry.
    std::vector<std::pair<std::string, int>> out;
    auto zero = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys) out.emplace_back(k, 0);
    };
    // Pads to two digits: 5 becomes "05" and 12 stays "12".
    auto two = [](int i) { return (i < 10 ? "0" : "") + std::to_string(i); };
    zero({"stage_move_bool", "next_update_scene_bool", "event_next", "cm_bool"});
    zero({"stage_13_door", "stage_13_take", "stage_13_water", "stage_13_denki"});
    zero({"stage_19_ori", "stage_19_cop", "stage_19_0_hashigo_X", "stage_19_0_hashigo_Y"});
    // These two go back to 6 and 4, not 0, so they cannot join the zero lists.
    out.emplace_back("stage_19_1_hashigo_X", 6);
    out.emplace_back("stage_19_1_hashigo_Y", 4);
    // Four prefixes with four suffixes give 16 keys, from "stage_21_hashigo_X_1" to
    // "stage_21_3_hashigo_Y_2". The suffix changes fastest, and the table must have the same
    // order.
    for (const char* prefix : {"stage_21", "stage_21_1", "stage_21_2", "stage_21_3"})
        for (const char* suffix : {"_hashigo_X_1", "_hashigo_Y_1", "_hashigo_X_2", "_hashigo_Y_2"})
            out.emplace_back(std::string(prefix) + suffix, 0);
    zero({"stage_19_tane", "stage_19_ana01", "stage_19_ana02", "stage_19_ana03", "stage_19_ana04", "stage_19_scop",
          "stage_19_pc", "stage_19_ana000", "stage_19_1_ana000"});
    zero({"stage_20_pickaxe", "stage_20_stairs", "stage_20_3_kama"});
    // Number 19 is skipped in each of the three rooms, which leaves 3 * 19 = 57 keys from
    // "stage_20_1_01" to "stage_20_3_20".
    for (int room = 1; room <= 3; ++room)
        for (int i = 1; i <= 20; ++i)
            if (i != 19) out.emplace_back("stage_20_" + std::to_string(room) + "_" + two(i), 0);
    zero({"stage_21_ori", "stage_21_plate", "stage_21_1_key", "stage_21_2_rope", "stage_21_3_plate", "stage_21_3_rope",
          "stage_21_2_secret_door", "stage_21_14_door_open", "stage_22_key", "stage_22_plate", "stage_22_kan",
          "stage_22_kabe", "stage_22_1_ori", "stage_22_match", "stage_22_1_saku"});
    // These two are set to 1, in the middle of a run of zeros.
    out.emplace_back("stage_22_1_gear_up", 1);
    out.emplace_back("stage_22_1_gear_mid", 1);
    zero({"stage_22_1_gear_down", "stage_22_1_switch", "stage_22_1_oil_metar", "stage_22_1_oil", "stage_22_1_kinko",
          "stage_23_book", "stage_23_door", "stage_23_zenmai", "stage_23_1_elevator", "stage_23_1_elevator_int",
          "stage_23_1_panel", "stage_23_1_book"});
    // The six item keys also go to 1, not 0.
    for (int i = 1; i <= 6; ++i) out.emplace_back("item_" + two(i), 1);
    return out;
}

// Progress, flow and carry-over keys that a visit never touches.
std::vector<std::string> keptKeys() {
    // Some of these look much like keys that are reset, such as "stage_20_secretBtn" or
    // "stage21_water", which has no underscore before the number. A reset by prefix would wipe
    // them.
    std::vector<std::string> out = {"latestStage",  "lastPlayStageNumber", "op",   "r_home",  "stageNumber",
                                    "getstage5",    "getstage10",          "getstage15", "getstage20",
                                    "ending_bool_1", "true_ending_bool",   "stage_10_secretBtn",
                                    "stage_14_secretBtn", "stage_20_secretBtn", "stage21_water", "11", "232"};
    for (int i = 1; i <= 5; ++i) out.push_back("Event_0" + std::to_string(i) + "_see");
    for (int i = 1; i <= 5; ++i) out.push_back("tuto_0" + std::to_string(i));
    for (int i = 1; i <= 24; ++i) out.push_back("collection_" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

}  // namespace

TEST_F(StageSelectTest, VisitResetsEveryRoomKeyAndKeepsProgress) {
    const auto expected = expectedReset();
    const auto& table = ss::resetList();
    // Stops the test on a different length, so the loop below cannot read past the end of the
    // table.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].key, expected[i].first) << i;
        EXPECT_EQ(table[i].value, expected[i].second) << table[i].key;
    }
    std::set<std::string> unique;
    for (const auto& v : table) EXPECT_TRUE(unique.insert(v.key).second) << "twice: " << v.key;

    // 7 is not among the reset values, which are 0, 1, 4 and 6, so a key the visit forgets keeps
    // its 7 and is found.
    for (const auto& [k, v] : expected) setKey(k.c_str(), 7);
    for (const std::string& k : keptKeys()) setKey(k.c_str(), 7);
    // Here 7 is a value that triggers neither rule: the ad count is cleared when it equals the
    // host's number, and "ending_hideAd" when it is 2.
    setKey("ad_stageSelect_Count", 7);
    setKey("ending_hideAd", 7);
    // Written after the loop over the kept keys and replaces its 7 there, hence the special case
    // for "latestStage" in the check below.
    setKey("latestStage", 28);
    // open(true) is needed because "r_home" is one of the kept keys, and the plain call would
    // overwrite its 7 with 0.
    StageSelect* s = open(true);
    ASSERT_NE(s, nullptr);
    for (const auto& [k, v] : expected) EXPECT_EQ(key(k.c_str()), v) << k;
    for (const std::string& k : keptKeys()) EXPECT_EQ(key(k.c_str()), k == "latestStage" ? 28 : 7) << k;
    EXPECT_EQ(key("ad_stageSelect_Count"), 7);
    EXPECT_EQ(key("ending_hideAd"), 7);
    EXPECT_TRUE(store()->getSoundOnOff("sound"));
}

TEST_F(StageSelectTest, AdCountAndHideAdRules) {
    // The count goes back to 0 when it equals the host's number and is otherwise kept. A visit
    // does not raise it: 3 against 4 stays 3.
    struct Case {
        const char* name;
        int stored;
        int host;  // -1: the host has no such method (counts as 4)
        int after;
    } cases[] = {
        {"no method, 4", 4, -1, 0}, {"no method, 3", 3, -1, 3}, {"3 against 4", 3, 4, 3},
        {"4 against 4", 4, 4, 0},   {"2 against 2", 2, 2, 0},   {"0 against 5", 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases without the method come first: a method cannot be taken back.
        if (c.host >= 0) {
            const int answer = c.host;
            host->registerInt("getInstAdCont", "()I", [answer] { return answer; });
        }
        setKey("ad_stageSelect_Count", c.stored);
        open();
        EXPECT_EQ(key("ad_stageSelect_Count"), c.after);
    }
    // Only the 2 is turned into 0; the values on either side of it are left as they are.
    for (auto [before, after] : {std::pair{2, 0}, std::pair{1, 1}, std::pair{3, 3}}) {
        setKey("ending_hideAd", before);
        open();
        EXPECT_EQ(key("ending_hideAd"), after) << before;
    }
}

// The set-up loads the title font ahead with a label it never shows.
TEST_F(StageSelectTest, SetUpLoadsTheTitleFontWithAHiddenLabel) {
    auto font = BMFont::load(LocAssets::getInstance()->GetMappedLocalizedPath("titleFont.fnt"));
    ASSERT_TRUE(font);
    ASSERT_FALSE(font->pages.empty());
    // The pages must not be in the cache yet, or finding them after the visit would not show who
    // loaded them.
    for (const std::string& page : font->pages) ASSERT_EQ(TextureCache::instance().find(page), nullptr) << page;

    // Has to exist before the visit begins, since the label is already gone when open() returns.
    LogCapture log;
    StageSelect* s = open();
    ASSERT_NE(s, nullptr);
    for (const std::string& page : font->pages) EXPECT_NE(TextureCache::instance().find(page), nullptr) << page;
    EXPECT_EQ(log.count("~LabelAttributedBMFont()"), 1u) << "made and released within the first frame";
    // Walks the whole running scene with its own stack, so a label hanging at any depth would be
    // found.
    std::vector<Node*> nodes{running()};
    while (!nodes.empty()) {
        Node* n = nodes.back();
        nodes.pop_back();
        EXPECT_EQ(dynamic_cast<LabelAttributedBMFont*>(n), nullptr) << "the label is never shown";
        for (Node* c : n->getChildren()) nodes.push_back(c);
    }
}

TEST_F(StageSelectTest, MusicStartsOnlyWhenNoneIsPlaying) {
    StageSelect* s = open();
    EXPECT_EQ(s->soundButton->describePicture(), "m_b_s1.png");
    // open() has run one frame, so this makes 59. The music starts on frame 60, one second into
    // the visit.
    harness->advanceFrames(58);
    EXPECT_EQ(musicStarts("tuiokunohoshizora.mp3"), 0u);
    harness->advanceFrames(1);
    EXPECT_EQ(musicStarts("tuiokunohoshizora.mp3"), 1u);

    audio->playBackgroundMusic("other.mp3", true);
    open();
    harness->advanceSeconds(2.0);
    EXPECT_EQ(musicStarts("tuiokunohoshizora.mp3"), 1u) << "music from before goes on";
}

// Turning the sound on starts the music: the switch is stored first, so the
// music start that reads it is heard.
TEST_F(StageSelectTest, SoundSwitchTurnsMusicOnAndOff) {
    // Flips the switch, which is on at this point, so the visit begins in silence.
    store()->changeSoundOnOff("sound");
    StageSelect* s = open();
    EXPECT_EQ(s->soundButton->describePicture(), "m_b_s2.png");
    harness->advanceSeconds(2.0);
    EXPECT_EQ(musicStarts("tuiokunohoshizora.mp3"), 0u);

    harness->tap(worldOf(s->soundButton));
    EXPECT_TRUE(store()->getSoundOnOff("sound"));
    EXPECT_EQ(musicStarts("tuiokunohoshizora.mp3"), 1u);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_EQ(s->soundButton->describePicture(), "m_b_s1.png");

    harness->tap(worldOf(s->soundButton));
    EXPECT_FALSE(store()->getSoundOnOff("sound"));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(playedEffects("click2.mp3"), 2u) << "the click is heard with the switch now off";
    EXPECT_EQ(s->soundButton->describePicture(), "m_b_s2.png");

    // Only the stair's gate is closed here and the buttons' gate stays open. The sound button has
    // to look at both.
    s->touchEnabled = false;
    harness->tap(worldOf(s->soundButton));
    EXPECT_FALSE(store()->getSoundOnOff("sound")) << "ignored while the stair's gate is closed";
}

// The buttons stand apart and inside the window: sound and gallery, which
// follow the progress down the map, where the stair opens; home and help,
// at the map's top, while the map is at the top.
TEST_F(StageSelectTest, ButtonsStayApartInsideTheWindow) {
    // Takes the button's position as its middle and its unscaled size, both in window points.
    auto box = [](const MenuItemImage* b) {
        const Vec2 c = worldOf(b);
        const Size z = b->getContentSize();
        return Rect(c.x - z.width / 2, c.y - z.height / 2, z.width, z.height);
    };
    auto checkPair = [&](const MenuItemImage* left, const MenuItemImage* right) {
        const Rect l = box(left), r = box(right);
        EXPECT_LT(l.maxX(), r.minX());
        for (const Rect& b : {l, r}) {
            EXPECT_GE(b.minX(), 0.0f);
            EXPECT_LE(b.maxX(), 640.0f);
            EXPECT_GE(b.minY(), 0.0f);
            EXPECT_LE(b.maxY(), 1136.0f);
        }
    };
    // Covers the places where the offset rule changes: no offset, the first step, the even steps,
    // the last offset that keeps the marker on the screen, and the completed stair.
    for (int latest : {0, 7, 12, 27, 28}) {
        SCOPED_TRACE(latest);
        setKey("latestStage", latest);
        setKey("lastPlayStageNumber", 0);
        StageSelect* s = open();
        checkPair(s->soundButton, s->galleryButton);
        // The progress marker stands where the stair opens, and leaves the
        // map once every place is shown.
        EXPECT_EQ(s->progressPicture->getPositionY(), 776.0f - float(ss::progressOffset(latest)));
        const Vec2 marker = worldOf(s->progressPicture);
        // At 28 the marker is 2480 down the map while the stair opens at 1480, so it lies 1000
        // points further down than the opening. That gives 776 - 2480 = -1704. At 27 both offsets
        // are 1349 and the marker stays in view.
        if (latest < 28) {
            EXPECT_GT(marker.y, 0.0f) << "the progress marker is on the screen";
            EXPECT_LT(marker.y, 1136.0f);
        } else {
            EXPECT_EQ(s->progressPicture->getPositionY(), -1704.0f);
            EXPECT_LT(marker.y, 0.0f) << "the progress marker is below the screen";
        }

        // A 1 gives startOffset(0) = 0, so the map opens at the top for each of these values and
        // brings home and help into the window.
        setKey("lastPlayStageNumber", 1);
        s = open();
        checkPair(s->homeButton, s->helpButton);
    }
}

TEST_F(StageSelectTest, HelpOverlayTurnsFivePagesThenCloses) {
    StageSelect* s = open();
    harness->tap(worldOf(s->helpButton));
    EXPECT_FALSE(s->buttonsEnabled);
    Node* overlay = s->getChildByTag(ss::kHelpOverlayTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), 100);
    EXPECT_EQ(s->helpPageSprite->describePicture(), "help_1.png");
    EXPECT_EQ(s->helpPageLabel->getString(), "1 / 5");
    // The overlay takes no taps during its first second. The tap at 0.9 s is dropped, and the 0.2
    // s after it carry the test past that point.
    harness->advanceSeconds(0.9);
    harness->tap(Vec2(320, 568));  // within the first second
    EXPECT_EQ(s->helpPage, 0);
    harness->advanceSeconds(0.2);
    ASSERT_TRUE(s->buttonsEnabled);
    EXPECT_EQ(s->helpPageSprite->getOpacity(), 255);

    // helpPage counts from 0 while the picture and the label count from 1, so page 2 is helpPage
    // 1, "help_2.png" and "2 / 5".
    for (int page = 2; page <= 5; ++page) {
        harness->tap(Vec2(320, 568));
        harness->tap(Vec2(320, 568));  // during the fade: nothing
        harness->advanceSeconds(0.7);
        EXPECT_EQ(s->helpPage, page - 1);
        EXPECT_EQ(s->helpPageSprite->describePicture(), "help_" + std::to_string(page) + ".png");
        EXPECT_EQ(s->helpPageLabel->getString(), std::to_string(page) + " / 5");
    }
    // The last page has no successor, so a tap on it closes the overlay and puts helpPage back to
    // 0.
    harness->tap(Vec2(320, 568));
    harness->advanceSeconds(0.8);
    EXPECT_EQ(s->getChildByTag(ss::kHelpOverlayTag), nullptr);
    EXPECT_EQ(s->helpPage, 0);
    EXPECT_TRUE(s->buttonsEnabled);
    // One click for the help button, four for the page turns and one for closing. The taps dropped
    // during the fades add none.
    EXPECT_EQ(playedEffects("click2.mp3"), 6u);
}

TEST_F(StageSelectTest, HomeLeadsToTheTitleAndTheNextVisitOpensAtTheTop) {
    setKey("latestStage", 20);
    setKey("lastPlayStageNumber", 0);
    StageSelect* s = open();
    ASSERT_FLOAT_EQ(s->mapTop(), 1136.0f + 54 * 14);
    harness->tap(worldOf(s->homeButton));
    EXPECT_FALSE(s->buttonsEnabled);
    EXPECT_EQ(key("r_home"), 1);
    EXPECT_EQ(TextureCache::instance().find("m_b_h3.png"), nullptr);
    harness->advanceSeconds(0.3);
    harness->advanceFrames(1);
    ASSERT_NE(fadeTo(), nullptr);
    EXPECT_FLOAT_EQ(fadeTo()->getDuration(), 0.6f);
    EXPECT_NE(find<TitleScene>(true), nullptr);
    harness->advanceSeconds(1.0);

    // open() would not do here: by default it writes "r_home" 0 and would erase the 1 that the
    // home button has just stored.
    director().replaceScene(StageSelect::createScene());
    harness->advanceFrames(1);
    EXPECT_FLOAT_EQ(find<StageSelect>()->mapTop(), 1136.0f);
}

// The gallery is pushed over the stair 0.5 s after the button, with both
// gates shut until its back button pops back; the stair is the same screen,
// where it was, and no visit reset runs again.
TEST_F(StageSelectTest, GalleryIsPushedOverTheStairAndPopsBackToIt) {
    setKey("latestStage", 20);
    setKey("collection_15", 1);
    StageSelect* s = open();
    harness->advanceSeconds(1.0);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    const float top = s->mapTop();
    // Calling the handler directly spends no frames, so the 30 frames until the push are counted
    // from this line.
    s->jigsawPushed(nullptr);
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_FALSE(s->touchEnabled);
    EXPECT_FALSE(s->buttonsEnabled);
    s->jigsawPushed(nullptr);
    tapStair(s, s->placeSprites[0]->getPosition());
    EXPECT_EQ(playedEffects("click2.mp3"), 1u) << "shut gates: a second press does nothing";
    EXPECT_EQ(s->tappedTag, 0);

    harness->advanceFrames(29);
    EXPECT_EQ(director().sceneStackSize(), 1u);
    harness->advanceFrames(1);
    // A push keeps the stair on the stack, where a replace would have left the size at 1. The fade
    // shows up one frame later.
    EXPECT_EQ(director().sceneStackSize(), 2u);
    EXPECT_EQ(fadeTo(), nullptr);
    harness->advanceFrames(1);
    ASSERT_NE(fadeTo(), nullptr);
    EXPECT_FLOAT_EQ(fadeTo()->getDuration(), 1.0f);
    JigsawScene* gallery = find<JigsawScene>(true);
    ASSERT_NE(gallery, nullptr);
    EXPECT_NE(Harness::findByTag(gallery, 13), nullptr) << "card 13 shows the owned collectible";
    // Outlasts the 1 s fade, so the gallery is now the running scene and no longer the incoming
    // one.
    harness->advanceSeconds(1.1);
    EXPECT_EQ(find<JigsawScene>(), gallery);
    EXPECT_EQ(StageSelect::sharedScene(), s);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "the stair's music goes on";

    setKey("stage_move_bool", 3);  // a reset would clear it
    gallery->backBtnPushed(nullptr);
    // Both gates open as soon as the back button is pressed, before the fade back has finished.
    EXPECT_TRUE(s->touchEnabled);
    EXPECT_TRUE(s->buttonsEnabled);
    harness->advanceSeconds(1.1);
    EXPECT_EQ(find<StageSelect>(), s);
    EXPECT_EQ(director().sceneStackSize(), 1u);
    EXPECT_FLOAT_EQ(s->mapTop(), top);
    EXPECT_EQ(key("stage_move_bool"), 3);
    // Pushing and popping do not add to this count, which stands for changes that replace the
    // scene.
    EXPECT_EQ(sceneChanges(), 0u);

    // The stair answers again.
    tapStair(s, s->placeSprites[0]->getPosition());
    EXPECT_EQ(s->tappedTag, 1);
}

TEST_F(StageSelectTest, DriftRowsMoveEveryFrameAndWrap) {
    StageSelect* s = open();
    const float a = s->driftRowA[0]->getPositionX(), b = s->driftRowB[0]->getPositionX();
    const float width = s->driftRowA[0]->getContentSize().width;
    EXPECT_FLOAT_EQ(s->driftRowA[1]->getPositionX() - a, width);
    harness->advanceFrames(100);
    // 50 points in 100 frames is 0.5 a frame for row A. Row B covers 20, or 0.2 a frame.
    EXPECT_NEAR(a - s->driftRowA[0]->getPositionX(), 50.0f, 0.01f);
    EXPECT_NEAR(b - s->driftRowB[0]->getPositionX(), 20.0f, 0.01f);

    float lastX = s->driftRowA[0]->getPositionX();
    unsigned frames = 0;
    // The pieces move left, so the first growth in x is the wrap. The comparison includes equality
    // because lastX starts as the present position and the loop would otherwise never begin. The
    // cap ends the loop if no wrap comes.
    while (frames < 5000 && s->driftRowA[0]->getPositionX() <= lastX) {
        lastX = s->driftRowA[0]->getPositionX();
        harness->advanceFrames(1);
        ++frames;
    }
    ASSERT_LT(frames, 5000u);
    // The piece rejoins behind the third one, 5 points closer than a full width, so the two
    // overlap slightly there.
    EXPECT_NEAR(s->driftRowA[0]->getPositionX(), s->driftRowA[2]->getPositionX() + width - 5, 0.01f);
}

TEST_F(StageSelectTest, QuitExchangeForScreenTwo) {
    StageSelect* s = open();
    ASSERT_EQ(StageSelect::sharedScene(), s);
    ASSERT_EQ(host_callbacks::liveScreen(host_callbacks::kStageSelectScreen), s);

    harness->pressBack();
    harness->pressBack();
    // The second press is swallowed while the first request is still unanswered, so the host is
    // asked once, with the number of this screen.
    ASSERT_EQ(quitRequests, std::vector<int>{2});
    host_callbacks::postEndGameCannel(2);
    // A posted answer is not handled on the spot but on a later frame. After it quitPending is 0
    // and the next press asks again.
    harness->advanceFrames(1);
    EXPECT_EQ(s->quitPending, 0);
    harness->pressBack();
    EXPECT_EQ(quitRequests.size(), 2u);

    host_callbacks::postEndGame(2);
    harness->advanceSeconds(0.5);
    ASSERT_EQ(dialogs(s), 1u);
    Node* dialog = s->getChildByTag(quit_dialog::kQuitDialogTag);
    EXPECT_EQ(dialog->getLocalZOrder(), 999);
    EXPECT_EQ(dialog->getChildren()[0]->describePicture(), "menu_zzz.png");

    // The tap guard takes the stair's taps.
    harness->tap(s->placeSprites[0]->getPosition());
    EXPECT_EQ(s->tappedTag, 0);

    // The third child of the dialog holds the buttons, Yes at index 0 and No at index 1.
    harness->tap(worldOf(dialog->getChildren()[2]->getChildren()[1]));  // No
    EXPECT_EQ(dialogs(s), 0u);
    EXPECT_EQ(s->quitPending, 0);
    EXPECT_EQ(playedEffects("cancel4.mp3"), 1u);

    // No has cleared quitPending, so the exchange can run a second time, now ending in Yes.
    harness->pressBack();
    host_callbacks::postEndGame(2);
    harness->advanceSeconds(0.5);
    dialog = s->getChildByTag(quit_dialog::kQuitDialogTag);
    ASSERT_NE(dialog, nullptr);
    harness->tap(worldOf(dialog->getChildren()[2]->getChildren()[0]));  // Yes
    EXPECT_TRUE(director().isEnded());
}

// Once the screen is gone nothing points at it, and a host answer for
// screen 2 reaches nothing.
TEST_F(StageSelectTest, HostAnswersReachOnlyTheLiveStageSelect) {
    EXPECT_EQ(StageSelect::sharedScene(), nullptr);
    // Answers for screen 2 before a visit has been made. There is no live screen to receive it,
    // and the test has to get past this call.
    host_callbacks::endGame(2);
    StageSelect* s = open();
    // Leaves a request open on purpose, so the screen goes away while the host still owes an
    // answer.
    harness->pressBack();
    harness->tap(worldOf(s->homeButton));
    harness->advanceSeconds(2.0);
    ASSERT_NE(find<TitleScene>(), nullptr);
    EXPECT_EQ(StageSelect::sharedScene(), nullptr);
    EXPECT_EQ(host_callbacks::liveScreen(host_callbacks::kStageSelectScreen), nullptr);
    // Both kinds of answer arrive late, with the title running. Neither may put a quit dialog on
    // it.
    host_callbacks::endGame(2);
    host_callbacks::endGameCannel(2);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(find<TitleScene>()->getChildByTag(quit_dialog::kQuitDialogTag), nullptr);
}
