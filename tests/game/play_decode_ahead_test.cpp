// What is decoded ahead of a room's build: exactly the pictures that build
// asks for with the stored keys, whatever they hold, and through every door
// and passage the next room is built from pictures decoded ahead.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "play/board/RoomSetup.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/ExitsAndDoors.h"
#include "play_fixture.h"
#include "scenes/StageFlow.h"

using namespace engine;

namespace {

using Names = std::set<std::string>;

// Every picture a 2 x 2 white square: builds stay quick, and the names asked
// for are all that counts here.
class Squares : public ImageDecoder {
public:
    bool decode(const std::string&, Image& out) override {
        out.width = out.height = 2;
        out.rgba.assign(16, 255);
        return true;
    }
    std::unique_ptr<ImageDecoder> newForWorker() const override { return std::make_unique<Squares>(); }
};

// The picture names a trace saw asked for.
Names asked(const TextureCache::Trace& trace) { return Names(trace.asked.begin(), trace.asked.end()); }

class DecodeAheadTest : public play_test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        markTutorialsSeen();
        TextureCache::instance().setDecoder(std::make_shared<Squares>());
    }
    void TearDown() override {
        TextureCache::instance().setTrace(nullptr);
        KeyValueStore::instance().setReadTrace(nullptr);
        installSdlImageDecoder();
        PlayTest::TearDown();
    }

    // Builds `room` from an empty cache and runs it on its own for 1.5 s (a
    // turn of its loops): what it asked for; `keys` gets the keys the build
    // read.
    Names build(int room, std::vector<std::string>* keys = nullptr) {
        director().reset();
        TextureCache::Trace trace;
        TextureCache::instance().setTrace(&trace);
        KeyValueStore::instance().setReadTrace(keys);
        Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
        KeyValueStore::instance().setReadTrace(nullptr);
        if (scene) {
            director().runWithScene(scene);
            harness->advanceSeconds(1.5);
        }
        TextureCache::instance().setTrace(nullptr);
        director().reset();
        return asked(trace);
    }

    static Names listed(int room) {
        const std::vector<std::string> l = stage_flow::roomPreloadList(room);
        return Names(l.begin(), l.end());
    }
};

// The values a key is tried with: the small ones, and any a set-up or a
// build table compares it with.
std::vector<int> valuesFor(const std::string& key) {
    std::set<int> v = {0, 1, 2, 3, 4};
    if (key.rfind("item_0", 0) == 0) v.insert({101, 105, 130});
    if (key == "latestStage") v.insert(28);
    return std::vector<int>(v.begin(), v.end());
}

// Rooms 0 to 45 but 40.
std::vector<int> rooms() {
    std::vector<int> r;
    for (int room = 0; room <= 45; ++room)
        if (room != 40) r.push_back(room);
    return r;
}

}  // namespace

// For every room, entered by the stair or by each entry number a door or
// passage stores, and with each key its build reads turned to each value in
// turn, the list decoded ahead is what the build asks for: nothing is
// missing (it would be decoded while building) and nothing is more.
TEST_F(DecodeAheadTest, EveryPictureDecodedAheadIsAskedForByTheRoomsBuildAndNoneIsMissing) {
    for (int room : rooms()) {
        std::set<int> entries = {0, 1};
        for (const play::DoorRule& d : play::doorRules())
            if (d.destination == room)
                for (const play::DoorCell& c : d.cells)
                    if (c.entry != play::kEntryUnchanged) entries.insert(c.entry);
        for (const play::PassageRule& p : play::passageRules())
            if (p.destination == room && p.entry != play::kEntryUnchanged) entries.insert(p.entry);
        for (int entry : entries) {
            SCOPED_TRACE("room " + std::to_string(room) + ", entry " + std::to_string(entry));
            setKey("stage_move_bool", entry);
            std::vector<std::string> keys;
            EXPECT_EQ(listed(room), build(room, &keys));
            if (entry != *entries.rbegin()) continue;
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            for (const std::string& k : keys) {
                if (k == "stage_move_bool") continue;
                const int was = key(k.c_str());
                for (int v : valuesFor(k)) {
                    SCOPED_TRACE(k + " = " + std::to_string(v));
                    setKey(k.c_str(), v);
                    EXPECT_EQ(listed(room), build(room));
                }
                setKey(k.c_str(), was);
            }
        }
        setKey("stage_move_bool", 0);
    }
}

// Every door and passage, with the keys its room's next build reads as they
// are and turned: once the room's decode-ahead is done (the player's time
// in the room), leaving builds the next room without decoding anything on
// the engine's thread. Keys stored while in the room count: the decode-ahead
// follows them.
TEST_F(DecodeAheadTest, EveryDoorAndPassageBuildsTheNextRoomFromPicturesDecodedAhead) {
    struct Way {
        int room, destination, entry;
        int x, y;  // the door cell; 0, 0 for a passage
    };
    std::vector<Way> ways;
    for (const play::DoorRule& d : play::doorRules())
        for (const play::DoorCell& c : d.cells) ways.push_back({d.room, d.destination, c.entry, c.x, c.y});
    for (const play::PassageRule& p : play::passageRules()) ways.push_back({p.room, p.destination, p.entry, 0, 0});
    auto& cache = TextureCache::instance();
    for (const Way& w : ways) {
        const bool door = w.x != 0;
        // The keys the next room's build reads, each turned in the room before.
        std::vector<std::string> keys;
        setKey("stage_move_bool", w.entry == play::kEntryUnchanged ? 1 : w.entry);
        build(w.destination, &keys);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        keys.insert(keys.begin(), "");  // none turned
        for (const std::string& k : keys) {
            if (k == "stage_move_bool" || k.rfind("item_0", 0) == 0) continue;
            SCOPED_TRACE(std::string(door ? "door" : "passage") + " from " + std::to_string(w.room) + " to " +
                         std::to_string(w.destination) + " (entry " + std::to_string(w.entry) + ")" +
                         (k.empty() ? "" : ", " + k + " turned"));
            director().reset();
            cache.removeAll();
            GamePlayScene* from = open(w.room, 1);
            ASSERT_NE(from, nullptr);
            harness->advanceSeconds(1.1);
            if (!k.empty()) GamePlayScene::storeInt(k.c_str(), key(k.c_str()) == 0 ? 1 : 0);
            harness->advanceFrames(1);
            cache.finishPreloads();
            TextureCache::Trace trace;
            BirdClass* hero = from->heroine();
            ASSERT_NE(hero, nullptr);
            if (door) {
                // The heroine's drag ends on the door's cell (open, where it
                // must be): the next room is built at once.
                cache.setTrace(&trace);
                hero->gridX = w.x;
                hero->gridY = w.y;
                from->lastDragMoved = 1;
                from->exitOpen = 1;
                play::exitAndDoorTests(*from, *hero);
            } else {
                if (w.destination == 45) {
                    // Room 44's way down, when the drag ends on (4, 3) with the exit open.
                    hero->gridX = 4;
                    hero->gridY = 3;
                    from->lastDragMoved = 1;
                    from->exitOpen = 1;
                    play::exitAndDoorTests(*from, *hero);
                } else {
                    play::storeCarriedItems(*from);
                    if (w.entry != play::kEntryUnchanged) play::storeEntryNumber(w.entry);
                    play::runSteps(*from, {play::wait(0.3), play::passageStep(*from, w.destination)});
                }
                // What the walk there shows is the room's own: only the frame of the build counts.
                for (int i = 0; i < 120 && GamePlayScene::getGameModeTag() != w.destination; ++i) {
                    trace = {};
                    cache.setTrace(&trace);
                    harness->advanceFrames(1);
                }
            }
            harness->advanceSeconds(1.1);
            cache.setTrace(nullptr);
            EXPECT_EQ(GamePlayScene::getGameModeTag(), w.destination) << "the next room was built";
            EXPECT_EQ(trace.decodedHere, std::vector<std::string>{}) << "decoded while building";
            // Decoded ahead in time: nothing the build asked for was queued
            // only as the room was left (the build would wait for it).
            std::vector<std::string> late;
            for (const std::string& n : trace.queued)
                if (std::find(trace.asked.begin(), trace.asked.end(), n) != trace.asked.end()) late.push_back(n);
            EXPECT_EQ(late, std::vector<std::string>{}) << "only decoded as the room was left";
            if (!k.empty()) setKey(k.c_str(), 0);
        }
    }
}
