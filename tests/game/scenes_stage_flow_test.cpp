// The way on from a room: the clear sequence, the progress table, the
// end-of-stage ad exchange with the host, the loading screen and its
// routes, and the HUD back button's way to the stage select.

#include <set>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "play/board/RoomSetup.h"
#include "play/interactions/ExitsAndDoors.h"
#include "play_fixture.h"
#include "scenes/EventScene.h"
#include "scenes/NextLoadingScene.h"
#include "scenes/StageFlow.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {

const char* const kMilestones[] = {"getstage5", "getstage10", "getstage15", "getstage20"};

class StageFlowTest : public play_test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        host->registerVoid("displayEndNativeAd", "()V", [this] { endAds.push_back(harness->frame()); });
        for (const char* call : {"hideAd", "showAd", "showAdRect", "hideAdRect"})
            host->registerVoid(call, "()V", [this, call] { hostCalls.push_back(call); });
    }

    // A room entered through a door, with its real board, ready for play.
    GamePlayScene* openRoom(int room) {
        GamePlayScene* p = open(room, 1);
        harness->advanceSeconds(1.1);
        return p;
    }

    TransitionFade* fade() { return dynamic_cast<TransitionFade*>(running()); }

    static void soundOff() {
        if (store()->getSoundOnOff("sound")) store()->changeSoundOnOff("sound");
    }

    std::vector<std::uint64_t> endAds;  // frames of the end-of-stage ad requests
    std::vector<std::string> hostCalls;
};

}  // namespace

// --- the progress table -----------------------------------------------------------

// Every room with an exit, cleared for the first time: the ad (none in room
// 0), then on the host's answer "latestStage" moves from before to after, the
// row's milestone key (only it) becomes 2, and a 1.0 s fade leads to the
// loading screen of the next room.
TEST_F(StageFlowTest, EveryRowOfTheProgressTableOnAFirstClear) {
    struct Row {
        int room, before, after;
        const char* milestone;
        int next;
    } rows[] = {
        {0, 0, 1, nullptr, 1},       {1, 1, 2, nullptr, 2},     {2, 2, 3, nullptr, 3},
        {3, 3, 4, nullptr, 4},       {4, 4, 5, "getstage5", 5}, {5, 6, 7, nullptr, 6},
        {6, 7, 8, nullptr, 7},       {7, 8, 9, nullptr, 8},     {8, 10, 11, nullptr, 9},
        {9, 11, 12, "getstage10", 10}, {10, 12, 13, nullptr, 11}, {11, 13, 14, nullptr, 15},
        {15, 15, 16, "getstage15", 12}, {12, 16, 17, nullptr, 14}, {14, 17, 18, nullptr, 21},
        {21, 18, 19, "getstage20", 16}, {16, 20, 21, nullptr, 17}, {17, 21, 22, nullptr, 18},
        {18, 22, 23, nullptr, 19},   {19, 23, 24, nullptr, 25}, {25, 24, 25, nullptr, 41},
        {42, 26, 27, nullptr, 43},
    };
    ASSERT_EQ(stage_flow::progressTable().size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE("room " + std::to_string(r.room));
        for (const char* m : kMilestones) setKey(m, 0);
        setKey("latestStage", r.before);
        endAds.clear();
        GamePlayScene* p = openRoom(r.room);
        ASSERT_NE(p, nullptr);
        p->gameClear();
        harness->advanceSeconds(1.5);
        if (r.room == 0) {
            EXPECT_TRUE(endAds.empty()) << "room 0 goes on without the ad";
        } else {
            EXPECT_EQ(endAds.size(), 1u);
            EXPECT_EQ(key("latestStage"), r.before) << "nothing is stored before the host answers";
            host_callbacks::postIntoStage();
        }
        harness->advanceFrames(2);
        EXPECT_EQ(key("latestStage"), r.after);
        for (const char* m : kMilestones)
            EXPECT_EQ(key(m), r.milestone && std::string(m) == r.milestone ? 2 : 0) << m;
        ASSERT_NE(fade(), nullptr);
        EXPECT_FLOAT_EQ(fade()->getDuration(), 1.0f);
        EXPECT_NE(find<NextLoadingScene>(true), nullptr);
        EXPECT_EQ(NextLoadingScene::nextRoom(), r.next);
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// A stored "latestStage" other than the row's before value stores nothing,
// so a replay never moves progress back (nor forward past a gap); the
// loading screen of the next room follows all the same.
TEST_F(StageFlowTest, ReplaysStoreNothingAndStillLeadOn) {
    struct Case {
        int room, stored, next;
        const char* milestone;
    } cases[] = {
        {0, 10, 1, nullptr},  {4, 28, 5, "getstage5"}, {9, 12, 10, "getstage10"},
        {42, 28, 43, nullptr}, {5, 3, 6, nullptr},      {21, 17, 16, "getstage20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room) + " at " + std::to_string(c.stored));
        setKey("latestStage", c.stored);
        if (c.milestone) setKey(c.milestone, 0);
        GamePlayScene* p = openRoom(c.room);
        ASSERT_NE(p, nullptr);
        p->gameClear();
        harness->advanceSeconds(1.5);
        if (c.room != 0) host_callbacks::postIntoStage();
        harness->advanceFrames(2);
        EXPECT_EQ(key("latestStage"), c.stored);
        if (c.milestone) {
            EXPECT_EQ(key(c.milestone), 0);
        }
        EXPECT_NE(find<NextLoadingScene>(true), nullptr);
        EXPECT_EQ(NextLoadingScene::nextRoom(), c.next);
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// Rooms without an exit have no row: the step stores nothing and the room
// stays; their hand-over asks for no ad.
TEST_F(StageFlowTest, RoomsWithoutAnExitHaveNoProgress) {
    for (int room : {13, 20, 22, 23, 24, 26, 39, 41, 43, 44, 45})
        EXPECT_EQ(stage_flow::progressRow(room), nullptr) << room;
    for (int room : {13, 22, 43}) {
        SCOPED_TRACE(room);
        setKey("latestStage", 16);
        GamePlayScene* p = openRoom(room);
        ASSERT_NE(p, nullptr);
        director().clearEventLog();
        endAds.clear();
        p->gameClear();
        harness->advanceSeconds(2.0);
        EXPECT_TRUE(endAds.empty());
        p->progressStep();
        harness->advanceFrames(2);
        EXPECT_EQ(key("latestStage"), 16);
        EXPECT_EQ(sceneChanges(), 0u);
        EXPECT_EQ(find<GamePlayScene>(), p);
    }
}

// --- the clear sequence ----------------------------------------------------------

TEST(StageFlowTables, ClearPoseByRoom) {
    const std::set<int> one = {0, 1, 2, 5, 8, 10, 12, 16, 18, 42}, two = {3, 6, 9, 14, 17, 21};
    for (const stage_flow::ProgressRow& r : stage_flow::progressTable()) {
        const int want = one.count(r.room) ? 1 : two.count(r.room) ? 2 : 3;
        EXPECT_EQ(stage_flow::clearPose(r.room), want) << r.room;
    }
}

// The pose shows on the heroine, moved 35 left and 40 down while it plays.
TEST_F(StageFlowTest, ThePoseOfTheRoomPlaysOnTheHeroine) {
    struct Case {
        int room;
        const char* frame;
    } cases[] = {{4, "gc_7b.png"}, {42, "gc_7.png"}, {21, "gc_7a.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        GamePlayScene* p = openRoom(c.room);
        ASSERT_NE(p, nullptr);
        BirdClass* hero = p->heroine();
        ASSERT_NE(hero, nullptr);
        const Vec2 at = hero->sprite->getPosition();
        p->draggedPiece = hero;
        p->gameClear();
        harness->advanceFrames(3);
        EXPECT_EQ(hero->sprite->getFileName(), c.frame);
        EXPECT_EQ(hero->sprite->getPosition(), at + Vec2(-35, -40));
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// Frame by frame: the gates shut at once; the confirmation sound and the end
// of the music 0.3 s in; "step03.wav" and the ad request at 1.5 s. A second
// clear starts nothing more; releases are ignored from the start.
TEST_F(StageFlowTest, ClearTimingWithTheSoundOn) {
    GamePlayScene* p = openRoom(5);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    p->draggedPiece = p->heroine();
    p->gameClear();
    EXPECT_EQ(p->clearStarted, 1);
    EXPECT_EQ(p->touchEndState, 9);
    EXPECT_FALSE(p->buttonsEnabled);
    harness->advanceFrames(17);
    p->gameClear();
    EXPECT_EQ(playedEffects("decision25.mp3"), 0u);
    harness->advanceFrames(1);
    EXPECT_EQ(playedEffects("decision25.mp3"), 1u);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    harness->advanceFrames(71);
    EXPECT_TRUE(endAds.empty());
    EXPECT_EQ(playedEffects("step03.wav"), 0u);
    harness->advanceFrames(1);
    EXPECT_EQ(endAds.size(), 1u);
    EXPECT_EQ(playedEffects("step03.wav"), 1u);
    harness->advanceSeconds(3);
    EXPECT_EQ(endAds.size(), 1u);
    EXPECT_EQ(playedEffects("decision25.mp3"), 1u);
    EXPECT_EQ(find<GamePlayScene>(), p) << "frozen until the host answers";
}

TEST_F(StageFlowTest, ClearWithTheSoundOffIsSilentAndKeepsItsTiming) {
    soundOff();
    GamePlayScene* p = openRoom(5);
    ASSERT_NE(p, nullptr);
    p->gameClear();
    harness->advanceFrames(89);
    EXPECT_TRUE(endAds.empty());
    harness->advanceFrames(1);
    EXPECT_EQ(endAds.size(), 1u);
    EXPECT_EQ(playedEffects("decision25.mp3") + playedEffects("step03.wav"), 0u);
    EXPECT_EQ(audio->count("stopBackgroundMusic"), 0u);
}

// The back button and the hint button stay shut from the start of the clear,
// even when something opens the HUD gate again (here the end of the room's
// start sequence, 4.5 s after a fresh entry).
TEST_F(StageFlowTest, HudStaysShutFromTheStartOfTheClear) {
    GamePlayScene* p = open(5, 0);
    ASSERT_NE(p, nullptr);
    p->gameClear();
    harness->advanceSeconds(5.0);
    ASSERT_TRUE(p->buttonsEnabled) << "the start sequence's last step reopened the gate";
    director().clearEventLog();
    LogCapture log;
    p->pressBackBtn();
    p->pressHelpBtn();
    harness->advanceSeconds(1.5);
    EXPECT_EQ(sceneChanges(), 0u);
    EXPECT_EQ(find<GamePlayScene>(), p);
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);
    EXPECT_EQ(log.count("hint window asked for"), 0u);
}

// --- the host's answer ------------------------------------------------------------

// IntoStage counts only once the clear has asked for the ad: one that comes
// before the clear, during it, twice, or after the scene has gone does
// nothing and says so.
TEST_F(StageFlowTest, IntoStageEarlyTwiceAndLate) {
    setKey("latestStage", 6);
    GamePlayScene* p = openRoom(5);
    ASSERT_NE(p, nullptr);
    director().clearEventLog();
    LogCapture log;

    host_callbacks::postIntoStage();  // no clear yet
    harness->advanceFrames(2);
    p->gameClear();
    harness->advanceSeconds(1.0);
    host_callbacks::postIntoStage();  // the clear runs, the ad not asked for yet
    harness->advanceFrames(2);
    EXPECT_EQ(log.count("before its end-of-stage ad was asked for"), 2u);
    EXPECT_EQ(key("latestStage"), 6);
    EXPECT_EQ(sceneChanges(), 0u);

    harness->advanceSeconds(0.5);
    ASSERT_EQ(endAds.size(), 1u);
    host_callbacks::postIntoStage();
    host_callbacks::postIntoStage();  // a duplicate
    harness->advanceFrames(2);
    EXPECT_EQ(key("latestStage"), 7);
    EXPECT_EQ(sceneChanges(), 1u);
    EXPECT_EQ(log.count("after the progress step already ran"), 1u);

    // During the fade the old scene still lives; afterwards none does.
    harness->advanceSeconds(0.5);
    host_callbacks::postIntoStage();
    harness->advanceFrames(1);
    EXPECT_EQ(log.count("after the progress step already ran"), 2u);
    harness->advanceSeconds(1.0);
    ASSERT_EQ(GamePlayScene::sharedScene(), nullptr);
    host_callbacks::postIntoStage();
    harness->advanceFrames(2);
    EXPECT_EQ(log.count("IntoStage with no play scene live"), 1u);
    EXPECT_EQ(sceneChanges(), 1u);
    EXPECT_EQ(key("latestStage"), 7);
    EXPECT_NE(find<NextLoadingScene>(), nullptr);
}

// A host that answers inside the ad request (as the desktop does, posted)
// still reaches the step.
TEST_F(StageFlowTest, AHostThatClosesTheAdAtOnce) {
    host->registerVoid("displayEndNativeAd", "()V", [] { host_callbacks::postIntoStage(); });
    setKey("latestStage", 1);
    GamePlayScene* p = openRoom(1);
    ASSERT_NE(p, nullptr);
    p->gameClear();
    harness->advanceSeconds(1.5);
    harness->advanceFrames(2);
    EXPECT_EQ(key("latestStage"), 2);
    EXPECT_NE(find<NextLoadingScene>(true), nullptr);
}

// --- texture lists -----------------------------------------------------------------

// The sizes of the lists, no name twice in a list, and every name a picture
// the game ships (a misspelt name would silently stay cached).
TEST(StageFlowTables, TextureListsNameRealPictures) {
    const int counts[46] = {10, 13, 9,  20, 23, 21, 14, 12, 21, 9,  9,  8,  8,  10, 10, 13,
                            21, 11, 20, 12, 15, 26, 0,  0,  0,  6,  3,  4,  6,  3,  2,  8,
                            7,  8,  8,  2,  2,  2,  2,  4,  0,  0,  16, 4,  10, 7};
    EXPECT_EQ(stage_flow::sharedTextures().size(), 17u);
    std::vector<std::vector<std::string>> lists = {stage_flow::sharedTextures()};
    for (int room = 0; room <= 45; ++room) {
        EXPECT_EQ(stage_flow::roomTextures(room).size(), std::size_t(counts[room])) << room;
        lists.push_back(stage_flow::roomTextures(room));
    }
    EXPECT_TRUE(stage_flow::roomTextures(-1).empty());
    EXPECT_TRUE(stage_flow::roomTextures(46).empty());
    for (const auto& list : lists) {
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
        for (const std::string& name : list) EXPECT_TRUE(FileUtils::instance().isFileExist(name)) << name;
    }
}

// The clear's hand-over drops the shared and the room's pictures, nothing else.
TEST_F(StageFlowTest, TheHandOverDropsTheRoomsPictures) {
    GamePlayScene* p = openRoom(0);
    ASSERT_NE(p, nullptr);
    auto& cache = TextureCache::instance();
    ASSERT_NE(cache.find("sd1_1.png"), nullptr);
    ASSERT_NE(cache.find("g_b_s1.png"), nullptr);
    cache.addImage("s2_w1.png");  // room 1's
    p->gameClear();
    harness->advanceFrames(89);
    EXPECT_NE(cache.find("sd1_1.png"), nullptr);
    harness->advanceFrames(1);
    for (const std::string& n : stage_flow::sharedTextures()) EXPECT_EQ(cache.find(n), nullptr) << n;
    for (const std::string& n : stage_flow::roomTextures(0)) EXPECT_EQ(cache.find(n), nullptr) << n;
    EXPECT_NE(cache.find("s2_w1.png"), nullptr);
}

// --- the HUD back button -----------------------------------------------------------

TEST(StageFlowTables, AdCountCycle) {
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {7, 7}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(stage_flow::nextAdCount(c[0]), c[1]) << c[0];
}

TEST_F(StageFlowTest, BackButtonCountsTheAdDropsThePicturesAndFadesToTheStair) {
    struct Case {
        int room, count, stored;
        bool sound;
    } cases[] = {{0, 4, 0, true}, {1, 7, 7, true}, {23, 2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        if (store()->getSoundOnOff("sound") != c.sound) store()->changeSoundOnOff("sound");
        setKey("ad_stageSelect_Count", c.count);
        setKey("latestStage", 12);
        setKey("item_01", 105);
        GamePlayScene* p = openRoom(c.room);
        ASSERT_NE(p, nullptr);
        auto& cache = TextureCache::instance();
        cache.addImage("sd1_1.png");
        ASSERT_NE(cache.find("g_b_s1.png"), nullptr);
        const std::size_t clicks = playedEffects("click2.mp3");
        const std::size_t stops = audio->count("stopBackgroundMusic");
        director().clearEventLog();
        p->buttonsEnabled = true;
        p->pressBackBtn();
        p->pressBackBtn();
        EXPECT_EQ(playedEffects("click2.mp3") - clicks, c.sound ? 1u : 0u);
        EXPECT_EQ(audio->count("stopBackgroundMusic") - stops, 1u);
        EXPECT_EQ(key("ad_stageSelect_Count"), c.stored);
        EXPECT_EQ(cache.find("g_b_s1.png"), nullptr);
        EXPECT_EQ(cache.find("sd1_1.png") == nullptr, c.room == 0) << "only the room's own list goes";
        EXPECT_EQ(sceneChanges(), 1u);
        harness->advanceFrames(1);
        ASSERT_NE(fade(), nullptr);
        EXPECT_FLOAT_EQ(fade()->getDuration(), 1.0f);
        EXPECT_NE(find<StageSelect>(true), nullptr);
        EXPECT_EQ(key("latestStage"), 12);
        harness->advanceSeconds(1.1);
        EXPECT_EQ(GamePlayScene::sharedScene(), nullptr);
    }
}

// --- the loading screen ------------------------------------------------------------

// Every next room of the progress table and one without a picture: the
// picture, then 6.0 s after the screen is in, its story event (with
// "event_next" 1) or the room itself, through a 2.0 s fade.
TEST_F(StageFlowTest, LoadingRoutes) {
    struct Route {
        int next;
        const char* picture;
        int event;
    } routes[] = {
        {1, "cm_1.png", -1},   {2, "cm_2.png", -1},   {3, "cm_3.png", -1},   {4, "cm_4.png", -1},
        {5, "cm_5.png", 0},    {6, "cm_6.png", -1},   {7, "cm_7.png", -1},   {8, "cm_8.png", 1},
        {9, "cm_9.png", -1},   {10, "cm_10.png", -1}, {11, "cm_11.png", -1}, {15, "cm_12.png", 2},
        {12, "cm_13.png", -1}, {14, "cm_14.png", -1}, {21, "cm_15.png", -1}, {16, "cm_16.png", 3},
        {17, "cm_17.png", -1}, {18, "cm_18.png", -1}, {19, "cm_19.png", -1}, {25, "cm_20.png", -1},
        {41, "cm_21.png", 4},  {43, "cm_22.png", -1}, {13, "cm_1.png", -1},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.next);
        setKey("event_next", 0);
        setKey("cm_bool", 1);
        hostCalls.clear();
        director().runWithScene(NextLoadingScene::sceneWithGameModeTag(r.next));
        harness->advanceFrames(1);
        NextLoadingScene* l = find<NextLoadingScene>();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->picture->getFileName(), r.picture);
        EXPECT_EQ(l->picture->getPosition(), Vec2(320, 318));
        EXPECT_EQ(key("cm_bool"), 0);
        director().clearEventLog();
        // Run from frame F + 1, counted from F: the way on starts on F + 360.
        harness->advanceFrames(358);
        EXPECT_EQ(sceneChanges(), 0u);
        harness->advanceFrames(1);
        EXPECT_EQ(sceneChanges(), 1u);
        harness->advanceFrames(1);
        ASSERT_NE(fade(), nullptr);
        EXPECT_FLOAT_EQ(fade()->getDuration(), 2.0f);
        EXPECT_EQ(key("event_next"), r.event >= 0 ? 1 : 0);
        if (r.event >= 0) {
            EXPECT_NE(find<EventScene>(true), nullptr);
            EXPECT_EQ(EventScene::getEventModeTag(), r.event);
        } else {
            EXPECT_NE(find<GamePlayScene>(true), nullptr);
            EXPECT_EQ(GamePlayScene::getGameModeTag(), r.next);
        }
        EXPECT_EQ(hostCalls, (std::vector<std::string>{"hideAd", "showAdRect", "hideAdRect", "showAd"}));
        EXPECT_EQ(TextureCache::instance().find("cm_1.png"), nullptr);
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// From the clear of room 4: the 1.0 s fade in, the jingle and the
// rectangle ad when it has finished, the walker setting off 1.0 s after the
// screen starts and passing the right edge 4.5 s later, and 6.0 s after the
// fade-in the way into story event 0. With the sound off the timing holds.
TEST_F(StageFlowTest, LoadingTimingsFromAClear) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        if (!sound) soundOff();
        setKey("latestStage", 4);
        GamePlayScene* p = openRoom(4);
        ASSERT_NE(p, nullptr);
        p->gameClear();
        harness->advanceSeconds(1.5);
        host_callbacks::postIntoStage();
        harness->advanceFrames(2);
        ASSERT_NE(fade(), nullptr);
        NextLoadingScene* l = find<NextLoadingScene>(true);
        ASSERT_NE(l, nullptr);
        Sprite* walker = l->walker;
        EXPECT_EQ(walker->getPosition(), Vec2(-50, 238));
        hostCalls.clear();
        const std::size_t jingles = playedEffects("jingle31.mp3");
        harness->advanceFrames(59);
        EXPECT_TRUE(hostCalls.empty());
        harness->advanceFrames(1);
        ASSERT_EQ(fade(), nullptr);
        EXPECT_EQ(playedEffects("jingle31.mp3") - jingles, sound ? 1u : 0u);
        harness->advanceFrames(1);
        EXPECT_EQ(hostCalls, std::vector<std::string>{"showAdRect"});
        EXPECT_GT(walker->getPositionX(), -50.0f);
        harness->advanceSeconds(4.5);
        EXPECT_FLOAT_EQ(walker->getPositionX(), 690.0f);
        director().clearEventLog();
        // The fade-in ended at the top of frame G (the last of the 60), so
        // the 6.0 s count from G - 1: the way on starts on G + 359.
        harness->advanceFrames(87);
        EXPECT_EQ(sceneChanges(), 0u);
        harness->advanceFrames(1);
        EXPECT_EQ(sceneChanges(), 1u);
        harness->advanceFrames(1);
        ASSERT_NE(fade(), nullptr);
        EXPECT_NE(find<EventScene>(true), nullptr);
        EXPECT_EQ(EventScene::getEventModeTag(), 0);
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// --- decoding ahead -----------------------------------------------------------------

// The clear starts decoding the loading screen's pictures, 1.5 s before the
// fade to it builds the screen.
TEST_F(StageFlowTest, TheClearDecodesTheLoadingScreenAhead) {
    GamePlayScene* p = openRoom(0);
    ASSERT_NE(p, nullptr);
    auto& cache = TextureCache::instance();
    const std::size_t before = cache.preloadCount();
    p->gameClear();
    EXPECT_EQ(cache.preloadCount(), before + 4) << "the picture before room 1 and the walker's three";
    for (const char* n : {"cm_1.png", "gc_z1.png", "gc_z2.png", "gc_z3.png"}) EXPECT_EQ(cache.find(n), nullptr) << n;
}

// Counts the pictures decoded on the engine's thread while alive (the
// workers' decoders count nothing); the SDL decoder is put back after.
class MainThreadDecodes {
public:
    MainThreadDecodes() { TextureCache::instance().setDecoder(std::make_shared<Counting>(count_)); }
    ~MainThreadDecodes() { installSdlImageDecoder(); }
    int count() const { return *count_; }

private:
    class Counting : public SdlImageDecoder {
    public:
        explicit Counting(std::shared_ptr<int> count) : count_(std::move(count)) {}
        bool decode(const std::string& fullPath, Image& out) override {
            ++*count_;
            return SdlImageDecoder::decode(fullPath, out);
        }

    private:
        std::shared_ptr<int> count_;
    };
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
};

// A room built after preloadRoom decodes none of its pictures on the
// engine's thread: each one it asks for was decoded ahead.
// Built on a fresh store and again with every key its set-up reads turned
// the other way (the pictures shown instead).
TEST_F(StageFlowTest, ARoomDecodedAheadDecodesNothingWhenBuilt) {
    auto& cache = TextureCache::instance();
    MainThreadDecodes decodes;
    auto turn = [](const play::KeyTest& k) {
        if (!k.key) return;
        switch (k.op) {
            case play::KeyTest::Op::NonZero: setKey(k.key, 1); break;
            case play::KeyTest::Op::Zero: setKey(k.key, 0); break;
            case play::KeyTest::Op::Equals: setKey(k.key, k.value); break;
            case play::KeyTest::Op::NotEquals: setKey(k.key, k.value + 1); break;
        }
    };
    for (bool turned : {false, true})
        for (int room = 0; room <= 45; ++room) {
            if (room == 40) continue;  // there is no room 40
            SCOPED_TRACE(std::to_string(room) + (turned ? " with its keys turned" : ""));
            if (const play::RoomSetup* setup = play::roomSetup(room); setup && turned)
                for (const play::Picture& p : setup->pictures) {
                    turn(p.hiddenWhen);
                    turn(p.otherWhen);
                }
            cache.removeAll();
            stage_flow::preloadRoom(room);
            cache.finishPreloads();
            const int before = decodes.count();
            ASSERT_NE(GamePlayScene::sceneWithGameModeTag(room), nullptr);
            EXPECT_EQ(decodes.count(), before) << "pictures decoded while building";
            AutoreleasePool::instance().drain();
        }
}

// Through each door the next room is built from pictures decoded while the
// room before it was shown: the door's frame decodes nothing itself.
TEST_F(StageFlowTest, ADoorBuildsTheNextRoomFromPicturesDecodedAhead) {
    auto& cache = TextureCache::instance();
    MainThreadDecodes decodes;
    for (const play::DoorRule& door : play::doorRules()) {
        SCOPED_TRACE(std::to_string(door.room) + " to " + std::to_string(door.destination));
        cache.removeAll();
        ASSERT_NE(GamePlayScene::sceneWithGameModeTag(door.room), nullptr);
        cache.finishPreloads();
        // What the door itself lets go of, as it does on leaving.
        for (const std::string& name : door.textures) cache.removeTextureForKey(name);
        const int before = decodes.count();
        ASSERT_NE(GamePlayScene::sceneWithGameModeTag(door.destination), nullptr);
        EXPECT_EQ(decodes.count(), before) << "pictures decoded while building";
        AutoreleasePool::instance().drain();
    }
}

// A room keeps ahead only its own pictures and those of the rooms its doors
// lead to: what an earlier room asked for goes.
TEST_F(StageFlowTest, ARoomLetsGoOfPicturesDecodedAheadForOtherRooms) {
    auto& cache = TextureCache::instance();
    cache.removeAll();
    stage_flow::preloadRoom(15);  // a room with no door into or out of 26's
    stage_flow::preloadRoom(26);
    ASSERT_NE(GamePlayScene::sceneWithGameModeTag(26), nullptr);
    ASSERT_NE(GamePlayScene::sharedScene(), nullptr);
    cache.finishPreloads();
    std::set<std::string> wanted;
    for (const std::string& n : stage_flow::roomPreloadList(26)) wanted.insert(n);
    for (const play::DoorRule& door : play::doorRules())
        if (door.room == 26)
            for (const play::DoorCell& c : door.cells)
                for (const std::string& n : play::picturesOnTheWayTo(*GamePlayScene::sharedScene(), door.destination, c.entry))
                    wanted.insert(n);
    for (const std::string& n : stage_flow::roomPreloadList(15)) {
        if (wanted.count(n) || cache.find(n)) continue;
        SCOPED_TRACE(n);
        const std::size_t before = cache.preloadCount();
        Texture* t = cache.addImage(n);
        if (!t) continue;
        EXPECT_EQ(cache.preloadCount(), before) << "it was still held decoded ahead";
    }
    AutoreleasePool::instance().drain();
}

