// The monkey: drives the headless game with seeded random input over every
// room and checks the board after every frame.
//
//   monkey [--seed N] [--events N] [--rooms A-B] [--verbose]
//
// Each room is played in episodes. An episode starts from a fresh store
// filled as a player reaching the room would have it, opens the room as the
// stair or a door does, then sends random taps, drags, back keys and host
// answers with random waits between them. Whatever scene the game goes on
// to keeps being played; when no play scene has run for a while the room is
// opened again. The episode ends when its events are used up or the game
// quits. Exit status: 0 all rooms passed, 1 a failure (printed with the
// seed, the room and the events in the program's --script format), 2 a bad
// option.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Texture.h"
#include "platform/GameApplication.h"
#include "platform/HostCallbacks.h"
#include "platform/LocAssets.h"
#include "platform/SavedDataHandler.h"
#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"
#include "play/interactions/ExitsAndDoors.h"
#include "play/items/ItemClass.h"
#include "scenes/StageFlow.h"
#include "scenes/StageSelect.h"

#if defined(__SANITIZE_ADDRESS__)
// Two threads share the work: main's thread runs Monkey, which turns one stream of random numbers
// into events and engine frames, while a watchdog thread watches a heartbeat that each finished
// frame advances. Monkey writes the episode into g_record as script lines before it acts, so a
// failed check, a hang and a crash all print from the same record. A failed check returns false up
// through frame, event, episode and room to main, which stops at the first failed room. The order
// of the random draws is part of the behaviour, because moving one changes everything that follows
// for the same seed.
extern "C" void __asan_set_death_callback(void (*callback)(void));
#endif

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

// ---- options -------------------------------------------------------------------

struct Options {
    std::uint32_t seed = 1;
    int events = 300;
    int firstRoom = 0;
    int lastRoom = play::kRoomCount - 1;
    bool verbose = false;
};

// Accepts decimal digits alone: a null or empty string, a sign or a space fails and leaves out as
// it was. The limit is checked after each digit, so with the limits used here v * 10 + 9 cannot
// overflow 64 bits. With max 1000, "1001" fails at its last digit.
bool parseNumber(const char* s, std::uint64_t max, std::uint64_t& out) {
    if (!s || !*s) return false;
    std::uint64_t v = 0;
    for (const char* p = s; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + std::uint64_t(*p - '0');
        if (v > max) return false;
    }
    out = v;
    return true;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint64_t n = 0;
        if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--seed" && parseNumber(value, 0xffffffffULL, n)) {
            o.seed = std::uint32_t(n);
            ++i;
        } else if (a == "--events" && parseNumber(value, 1000000, n)) {
            o.events = int(n);
            ++i;
        } else if (a == "--rooms" && value) {
            const std::string r = value;
            const auto dash = r.find('-');
            std::uint64_t lo = 0, hi = 0;
            // A single number means one room: "7" has no dash, so both ends are 7, while "3-9"
            // gives 3 and 9. "7-" leaves an empty second part, which parseNumber refuses.
            const std::string a1 = r.substr(0, dash), a2 = dash == std::string::npos ? a1 : r.substr(dash + 1);
            if (!parseNumber(a1.c_str(), play::kRoomCount - 1, lo) || !parseNumber(a2.c_str(), play::kRoomCount - 1, hi) ||
                lo > hi)
                return false;
            o.firstRoom = int(lo);
            o.lastRoom = int(hi);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// ---- what is reported when something goes wrong ------------------------------------

// The replay of the running episode, kept up to date so a crash, a sanitizer
// report or the watchdog can print it.
struct Record {
    // Held while header or script changes and while report or the watchdog puts its text together.
    // It is not recursive, so line and report must be called without it.
    std::mutex mutex;
    std::string header;  // seed, room, episode
    std::string script;  // the episode so far, in --script format
    std::deque<std::string> logTail;
};
Record g_record;
// Raised by Monkey::frame each time mainLoop returns. The watchdog looks at nothing else, so time
// spent filling the store or opening a room counts towards a hang as well.
std::atomic<std::uint64_t> g_heartbeat{0};
std::atomic<bool> g_done{false};
fs::path g_dir;

void writeAll(const std::string& s) {
    const char* p = s.data();
    std::size_t left = s.size();
    while (left > 0) {
        const ssize_t n = ::write(2, p, left);
        if (n <= 0) return;
        p += n;
        left -= std::size_t(n);
    }
}

// Reads g_record without locking it; report and the watchdog hold the lock around the call.
// onDeath does not, since the stopped thread may itself be the holder and the wait would not end.
std::string failureText(const std::string& why) {
    std::string out = "\nmonkey: FAILED: " + why + "\n" + g_record.header + "\n";
    out += "last log lines:\n";
    for (const auto& l : g_record.logTail) out += "  " + l + "\n";
    out += "---- replay script (events the desktop host cannot send are comments) ----\n";
    out += g_record.script;
    out += "---- end of script ----\n";
    return out;
}

// The report is also written next to the run, for replaying.
std::string g_scriptFile = "monkey_failure_script.txt";
void saveScript() {
    std::ofstream(g_scriptFile) << g_record.script;
}

void onDeath() {
    // A sanitizer report or a fatal signal: the record as it stands.
    writeAll(failureText("the game crashed or a sanitizer stopped it (report above)"));
    saveScript();
}

[[maybe_unused]] void onSignal(int sig) {
    onDeath();
    // The default action is put back before the signal is raised again, so the process still ends
    // by that signal and its parent sees the real cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// A frame that does not return within this many seconds of wall time is a hang.
constexpr int kHangSeconds = 60;

void watchdog() {
    // Looks every 200 ms and restarts the clock whenever the heartbeat has moved. g_done is read
    // once a round, so main's join waits about one sleep.
    std::uint64_t last = g_heartbeat.load();
    auto since = std::chrono::steady_clock::now();
    while (!g_done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::uint64_t now = g_heartbeat.load();
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() - since > std::chrono::seconds(kHangSeconds)) {
            std::lock_guard<std::mutex> lock(g_record.mutex);
            writeAll(failureText("a frame has not returned for " + std::to_string(kHangSeconds) + " s (hang)"));
            saveScript();
            // _Exit skips destructors and exit handlers, because the engine's thread is still
            // inside a frame and using its objects. The status 1 is the one main returns for a
            // failed room.
            std::_Exit(1);
        }
    }
}

// ---- the board's consistency -----------------------------------------------------------

struct Footprint {
    // Size in cells, counted from gridX, gridY towards higher numbers. blocks marks the kinds
    // whose cells must be closed in collisionGrid and shared with no other such piece.
    int w = 1, h = 1;
    bool blocks = false;
};

// The default takes the kinds that close no cell; boardProblem asks of them just that they stand
// on the board. A new blocking kind needs its own case here, or its overlaps go unseen.
Footprint footprintOf(int kind) {
    switch (kind) {
        case play::kPlayerTag:
        case play::kSquareBlockTag: return {1, 1, true};
        case play::kWideBlockTag: return {2, 1, true};
        case play::kTallBlockTag: return {1, 2, true};
        case play::kCartTag: return {2, 1, true};
        default: return {1, 1, false};
    }
}

// The corner of a block's picture standing on cell (x, y).
Vec2 blockCorner(int x, int y) { return Vec2(90.0f * float(x - 1) + 5, 90.0f * float(y) + 180); }

bool near(float a, float b) { return a - b < 0.5f && b - a < 0.5f; }

// Every rule the play scene's state keeps between frames; empty when it holds,
// else what is wrong. `touchDown`: a finger is on the screen (a block may be
// between cells while it is dragged).
std::string boardProblem(const GamePlayScene& p, bool touchDown) {
    char buf[256];
    auto fail = [&](const char* fmt, auto... args) {
        std::snprintf(buf, sizeof buf, fmt, args...);
        return std::string(buf);
    };
    // The wall ring round the 7 x 7 board stays blocked.
    for (int i = 1; i <= 7; ++i)
        for (const auto& [x, y] : {std::pair{0, i}, std::pair{8, i}, std::pair{i, 0}, std::pair{i, 8}})
            if (p.collisionGrid[std::size_t(play::cell(x, y))] == 0)
                return fail("wall cell (%d, %d) of collisionGrid is open", x, y);

    // One slot for each cell of the 9 x 9 grid, wall ring included, holding the blocking piece
    // found there. It shows two pieces on one cell, which a closed cell in collisionGrid cannot
    // tell.
    std::array<const BirdClass*, 81> owner{};
    int heroines = 0;
    std::set<const BirdClass*> seen;
    for (const BirdClass* piece : p.boardPieces) {
        if (!piece) return "boardPieces holds a null piece";
        if (!seen.insert(piece).second) return fail("piece kind %d is in boardPieces twice", piece->kind());
        const int kind = piece->kind();
        if (!piece->getParent()) return fail("piece kind %d at (%d, %d) is in boardPieces but off the scene", kind,
                                             piece->gridX, piece->gridY);
        const Footprint f = footprintOf(kind);
        if (!f.blocks) {
            if (!board::onBoard(piece->gridX, piece->gridY))
                return fail("spot kind %d stands on (%d, %d), off the board", kind, piece->gridX, piece->gridY);
            continue;
        }
        if (kind == play::kPlayerTag) ++heroines;
        // The far edge counts too: a 2 x 1 piece on (6, 3) ends at column 6 + 2 - 1 = 7 and fits,
        // on (7, 3) it would end at 8. This has to pass before the loops below use the cells as
        // indexes.
        if (piece->gridX < 1 || piece->gridY < 1 || piece->gridX + f.w - 1 > 7 || piece->gridY + f.h - 1 > 7)
            return fail("piece kind %d stands on (%d, %d): its %d x %d footprint leaves the board", kind, piece->gridX,
                        piece->gridY, f.w, f.h);
        for (int i = 0; i < f.w; ++i)
            for (int j = 0; j < f.h; ++j) {
                const int x = piece->gridX + i, y = piece->gridY + j;
                const std::size_t c = std::size_t(play::cell(x, y));
                // A scene on its way out (the true ending's lead-in) may open
                // cells under the heroine: no touch reaches the board again.
                // Room 44's stair and lift set the heroine's cell without
                // marking it; her next drag end marks it.
                const bool unmarkedRide = kind == play::kPlayerTag && GamePlayScene::getGameModeTag() == 44;
                if (p.collisionGrid[c] == 0 && !p.leavingScene && !unmarkedRide)
                    return fail("piece kind %d at (%d, %d) covers cell (%d, %d), which collisionGrid has open", kind,
                                piece->gridX, piece->gridY, x, y);
                // Checked even where the open-cell rule above is waived, so a riding heroine or a
                // leaving scene still may not put two pieces on one cell.
                if (owner[c])
                    return fail("pieces kind %d at (%d, %d) and kind %d at (%d, %d) both cover cell (%d, %d)",
                                owner[c]->kind(), owner[c]->gridX, owner[c]->gridY, kind, piece->gridX, piece->gridY,
                                x, y);
                owner[c] = piece;
            }
        // A block at rest stands where its cell says.
        const bool block = kind == play::kSquareBlockTag || kind == play::kWideBlockTag || kind == play::kTallBlockTag;
        // The position is compared when nothing should be moving the block: no finger down and no
        // action running on its sprite. The heroine and the cart are left out, though they block
        // cells too.
        if (block && !touchDown && piece->sprite &&
            engine::Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(piece->sprite) == 0) {
            // Cell (3, 2) wants the corner (90 * 2 + 5, 90 * 2 + 180) = (185, 360), give or take
            // less than 0.5 on each axis.
            const Vec2 at = piece->sprite->getPosition(), want = blockCorner(piece->gridX, piece->gridY);
            if (!near(at.x, want.x) || !near(at.y, want.y))
                return fail("block kind %d on cell (%d, %d) rests at (%.1f, %.1f), not at its cell's (%.1f, %.1f)",
                            kind, piece->gridX, piece->gridY, double(at.x), double(at.y), double(want.x),
                            double(want.y));
        }
    }
    if (heroines > 1) return fail("%d heroines on the board", heroines);

    // The item bar: at most six distinct icons, each on the scene and a real item.
    if (p.heldItems.size() > std::size_t(play::kMaxHeldItems))
        return fail("the item bar holds %d items", int(p.heldItems.size()));
    std::set<const ItemClass*> items;
    std::set<int> ids;
    for (const ItemClass* item : p.heldItems) {
        if (!item) return "the item bar holds a null item";
        if (!items.insert(item).second) return fail("item %d is in the bar twice (one icon)", item->itemId());
        if (!item->getParent()) return fail("item %d is in the bar but off the scene", item->itemId());
        if (!ItemClass::hasIcon(item->itemId())) return fail("the bar holds item %d, which has no icon", item->itemId());
        if (!ids.insert(item->itemId()).second) return fail("item %d is in the bar twice", item->itemId());
    }
    const int sel = p.itemSelectState;
    // Two ranges of states, 1 to 6 and 11 to 16, share their last digit as the place in the bar,
    // counted from 1; 0 points at no place.
    if (!(sel == 0 || (sel >= 1 && sel <= 6) || (sel >= 11 && sel <= 16)))
        return fail("itemSelectState is %d", sel);
    // State 13 has the last digit 3: with two items held it points at nothing and fails, with
    // three it passes.
    if (sel != 0 && sel % 10 > int(p.heldItems.size()))
        return fail("itemSelectState %d points past the %d items of the bar", sel, int(p.heldItems.size()));
    return {};
}

// ---- the store a player reaching a room has ------------------------------------------

// Rooms the stair opens.
bool stairRoom(int room) {
    for (int t = 1; t <= stage_select::kStepCount; ++t)
        if (stage_select::roomOfTag(t) == room) return true;
    return false;
}

// The entry numbers a room is entered with: 0 from the stair, those of the
// doors and passages that lead into it, and those its start table knows.
std::vector<int> entriesOf(int room) {
    std::set<int> e;
    if (stairRoom(room)) e.insert(0);
    for (const play::DoorRule& d : play::doorRules())
        if (d.destination == room)
            for (const play::DoorCell& c : d.cells)
                if (c.entry != play::kEntryUnchanged) e.insert(c.entry);
    int code = 0;
    for (const board::RoomFile& f : board::kRoomFiles)
        if (f.room == room) code = f.roomCode;
    // A row stands for a range with both ends included: entryFrom 2 and entryTo 4 add 2, 3 and 4.
    // A row for kAnyEntry names no number and adds nothing.
    for (const board::StartRow& r : board::kStartRows)
        if (r.roomCode == code && r.entryFrom != board::kAnyEntry)
            for (int i = r.entryFrom; i <= r.entryTo; ++i) e.insert(i);
    for (const board::MarkerRow& m : board::kMarkerRows)
        if (m.room == room && m.entryFrom != board::kAnyEntry)
            for (int i = m.entryFrom; i <= m.entryTo; ++i) e.insert(i);
    // Keeps the result from being empty, which openRoom needs for its random choice.
    if (e.empty()) e = {0, 1};
    return {e.begin(), e.end()};
}

// "latestStage" on a first visit: the stair place before the room's stage
// is cleared. A room without a progress row belongs to the stage of the
// nearest room below that has one or that the stair opens; a stair room
// without a row opens once the stage before it is cleared.
int firstVisitStage(int room) {
    // The outer walk goes down to the first room with a progress row and takes its before, unless
    // it meets a stair room without a row; then the inner walk takes the after of the nearest
    // lower row. Say rooms 4 and 6 have rows and 8 is on the stair without one: 8 gives row 6's
    // after, while 7, off the stair and without a row, gives row 6's before. With no row found the
    // answer is 0.
    for (int r = room; r >= 0; --r) {
        if (const stage_flow::ProgressRow* row = stage_flow::progressRow(r)) return row->before;
        if (!stairRoom(r)) continue;
        for (int q = r - 1; q >= 0; --q)
            if (const stage_flow::ProgressRow* row = stage_flow::progressRow(q)) return row->after;
        return 0;
    }
    return 0;
}

// The inner wall cells (BLOCK_ZERO) of a room's file.
std::vector<std::pair<int, int>> innerWalls(int room) {
    std::vector<std::pair<int, int>> out;
    const play::RoomInfo* info = play::roomInfo(room);
    if (!info || !info->stageFile) return out;
    for (const engine::Value& v : LocAssets::getInstance()->getValueVectorFromFile(info->stageFile)) {
        if (v.getType() != engine::Value::Type::Map) continue;
        const engine::ValueMap& m = v.asValueMap();
        auto t = m.find("type"), x = m.find("position_x"), y = m.find("position_y");
        if (t == m.end() || x == m.end() || y == m.end() || t->second.asString() != "BLOCK_ZERO_0") continue;
        const int cx = x->second.asInt(), cy = y->second.asInt();
        if (board::onBoard(cx, cy)) out.emplace_back(cx, cy);
    }
    return out;
}

// Keys the rooms store as they are played (0 or 1 each).
const char* const kFlagKeys[] = {
    "stage21_water", "stage_10_secretBtn", "stage_13_denki", "stage_13_door", "stage_13_take", "stage_13_water",
    "stage_14_secretBtn", "stage_19_cop", "stage_19_ori", "stage_19_pc", "stage_19_scop", "stage_19_tane",
    "stage_19_1_ana000", "stage_19_ana000", "stage_19_ana01", "stage_19_ana02", "stage_19_ana03", "stage_19_ana04",
    "stage_20_1_01", "stage_20_1_10", "stage_20_1_20", "stage_20_2_08", "stage_20_2_09", "stage_20_2_20",
    "stage_20_3_02", "stage_20_3_14", "stage_20_3_20", "stage_20_3_kama", "stage_20_pickaxe", "stage_20_secretBtn",
    "stage_20_stairs", "stage_21_14_door_open", "stage_21_1_key", "stage_21_2_rope", "stage_21_2_secret_door",
    "stage_21_3_plate", "stage_21_3_rope", "stage_21_ori", "stage_21_plate", "stage_22_1_gear_down",
    "stage_22_1_gear_mid", "stage_22_1_gear_up", "stage_22_1_kinko", "stage_22_1_oil", "stage_22_1_oil_metar",
    "stage_22_1_ori", "stage_22_1_saku", "stage_22_1_switch", "stage_22_kabe", "stage_22_kan", "stage_22_key",
    "stage_22_match", "stage_22_plate", "stage_23_1_book", "stage_23_1_elevator", "stage_23_1_elevator_int",
    "stage_23_1_panel", "stage_23_book", "stage_23_door", "stage_23_zenmai", "getstage5", "getstage10",
    "getstage15", "getstage20", "event_next", "true_ending_bool", "ending_bool_1",
};

// ---- one room's episodes ------------------------------------------------------------------

class Monkey {
public:
    // Keeps references to the options and the application and a plain pointer to the audio
    // recorder, so all three must last as long as rooms are played. A null audio just skips its
    // clearing in frame.
    Monkey(const Options& o, GameApplication& app, engine::RecordingAudio* audio) : opt_(o), app_(app), audio_(audio) {}

    // What the last room's run did.
    struct Stats {
        long frames = 0, playFrames = 0;
        int episodes = 0, reopens = 0;
    };
    const Stats& stats() const { return stats_; }

    // Plays room `room`; false on a failure (already reported).
    bool playRoom(int room) {
        room_ = room;
        stats_ = {};
        // Seeded anew for each room, so its draws do not depend on how many rooms were played
        // before it. Seed 1 and room 2 give 1000003 + 15838 + 17 = 1015858; larger results wrap
        // round, which is defined for unsigned numbers.
        rng_.seed(opt_.seed * 1000003u + std::uint32_t(room) * 7919u + 17u);
        int left = opt_.events;
        episode_ = 0;
        while (left > 0) {
            // left is passed by reference and goes down by at least one, so the loop ends. A game
            // that quits after 40 of 300 events leaves 260 for the next episode.
            if (!playEpisode(left)) return false;
            ++episode_;
            ++stats_.episodes;
        }
        return true;
    }

private:
    using Rng = std::mt19937;
    // lo must not be above hi, so callers that index a list make sure first that it is not empty.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    engine::Director& director() { return *engine::Director::getInstance(); }

    // Takes the record's lock itself. Events are written before their frames run, so when a frame
    // crashes or hangs the script already holds the event that led to it.
    void line(const std::string& s) {
        std::lock_guard<std::mutex> lock(g_record.mutex);
        g_record.script += s + "\n";
    }

    // ---- the episode ----
    bool playEpisode(int& left) {
        // Drawn once per episode and given to srand below. This is the --seed for the replay,
        // while the monkey's own seed is the one that repeats the whole run.
        const std::uint32_t gameSeed = std::uint32_t(rng_());
        {
            std::lock_guard<std::mutex> lock(g_record.mutex);
            g_record.script.clear();
            g_record.logTail.clear();
            char h[512];
            std::snprintf(h, sizeof h,
                          "  monkey seed %u, room %d, episode %d\n"
                          "  replay: lumbrava --headless --seed %u --user-dir <empty folder> --script %s",
                          opt_.seed, room_, episode_, gameSeed, g_scriptFile.c_str());
            g_record.header = h;
        }
        line("# monkey: seed " + std::to_string(opt_.seed) + ", room " + std::to_string(room_) + ", episode " +
             std::to_string(episode_) + " (run with --seed " + std::to_string(gameSeed) + ")");

        harness_ = std::make_unique<engine::Harness>();
        const fs::path store = g_dir / ("store_" + std::to_string(room_) + ".sqlite");
        // The order matters from here to launch: the old store is closed before its file is
        // removed, the new path is set before fillStore writes, and the bridge is installed before
        // the game starts and can call the host.
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        fs::remove(store, ec);
        engine::KeyValueStore::instance().setPath(store.string());
        engine::TextureCache::instance().removeAll();
        installHost();
        std::srand(gameSeed);
        // A request left over from the last episode would otherwise be answered in this one.
        quitPending_.reset();
        rewardAsked_ = 0;
        endAdAsked_ = false;
        touching_ = false;

        fillStore();
        // The program starts on the splash; the room replaces it before the first frame.
        if (!app_.launch()) return report("the game did not start");
        if (!openRoom(room_)) return false;
        outOfPlay_ = 0;
        frameCount_ = 0;

        // An upper limit on the frames of one episode. Waits average about 38 frames and reach 400
        // at most, so for 300 events the cap of 300 * 400 + 20000 = 140000 lies far above a usual
        // episode. At the largest --events, one million, it still fits an int.
        const int frameCap = opt_.events * 400 + 20000;
        while (left > 0) {
            --left;
            if (!oneEvent()) return false;
            // A quit ends the episode without failing it. The test is made again after the wait,
            // because the game may end during either.
            if (director().isEnded()) {
                line("# the game quit: the episode ends here");
                break;
            }
            if (frameCount_ > frameCap) return report("room " + std::to_string(room_) + " ran past its frame cap");
            if (!wait(randomWait())) return false;
            if (director().isEnded()) {
                line("# the game quit: the episode ends here");
                break;
            }
        }
        // Let the last steps finish under the checks.
        if (!director().isEnded() && !wait(pick(0, 120))) return false;
        harness_.reset();
        // Takes away the bridge whose handlers point at this object. bridge_ must not be used
        // after this until installHost sets it again.
        engine::HostBridge::install(nullptr);
        return true;
    }

    // Writes the store and the script together, so a replay starts from the same store. A key
    // written past this method would be missing there.
    void set(const char* key, int value) {
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(value, key);
        line(std::string("set-key ") + key + " " + std::to_string(value));
    }

    void fillStore() {
        const play::RoomInfo* info = play::roomInfo(room_);
        const stage_flow::ProgressRow* row = stage_flow::progressRow(room_);
        int place = info && info->stairPlace ? info->stairPlace : (row ? row->after : 1);
        // A first visit, a replay, or a player further on.
        const int first = firstVisitStage(room_);
        (void)place;
        // Six times in ten the stage of a first visit, otherwise a place from there up to 27, both
        // included. pick needs first to be 27 or less.
        const int latest = chance(0.6) ? first : pick(first, 27);
        set("latestStage", latest);
        set("op", chance(0.9) ? 1 : 0);
        for (const char* k : {"tuto_01", "tuto_02", "tuto_03", "tuto_04", "tuto_05"})
            if (chance(0.5)) set(k, 1);
        // While latestStage is 0 none of these keys is set. Above 0 each has its own chance of one
        // in four, so the mix changes from episode to episode.
        if (latest > 0)
            for (const char* k : kFlagKeys)
                if (chance(0.25)) set(k, 1);
        for (int n = 1; n <= 24; ++n)
            if (chance(0.3)) {
                char k[32];
                std::snprintf(k, sizeof k, "collection_%02d", n);
                set(k, 1);
            }
        // Ladders set up on an earlier visit: they stand on the room's inner
        // walls, whose cells they open.
        const std::vector<std::pair<int, int>> walls = innerWalls(room_);
        for (const board::StoredLadder& l : board::kStoredLadders)
            if (l.room == room_ && !walls.empty() && chance(0.3)) {
                // The column and the row come from the same wall cell; taken from two different
                // ones they could name a place that is no wall. Two ladders may get the same cell.
                const auto& [x, y] = walls[std::size_t(pick(0, int(walls.size()) - 1))];
                set(l.columnKey, x);
                set(l.rowKey, y);
            }
        // Items carried in from the room before.
        if (info && info->carriesItems) {
            std::vector<int> ids;
            for (int id = 101; id <= 170; ++id)
                if (ItemClass::hasIcon(id)) ids.push_back(id);
            std::shuffle(ids.begin(), ids.end(), rng_);
            // One at most: random pairs could be two halves of one item.
            const int n = chance(0.5) ? 0 : 1;
            const char* keys[] = {"item_01", "item_02", "item_03", "item_04", "item_05", "item_06"};
            // All six keys are written: the places without an item get 1, which lies outside the
            // ids offered here, 101 to 170.
            for (int i = 0; i < 6; ++i) set(keys[i], i < n ? ids[std::size_t(i)] : 1);
        }
    }

    bool openRoom(int room) {
        const std::vector<int> entries = entriesOf(room);
        // The entry is stored before the scene is made, so that it is in place while the room is
        // set up. Opening the room again draws a new entry but leaves the rest of the store as
        // play has made it.
        const int entry = entries[std::size_t(pick(0, int(entries.size()) - 1))];
        set("stage_move_bool", entry);
        line("open-room " + std::to_string(room));
        engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
        if (!scene) return report("room " + std::to_string(room) + " did not open");
        director().replaceScene(scene);
        return true;
    }

    void installHost() {
        // No handler answers from inside the call. Requests for a reward, an end ad or a quit are
        // just noted in a field, and back or hostEvent deals with them later, so the game also
        // runs through the time without an answer.
        auto b = std::make_unique<engine::InProcessHostBridge>();
        for (const char* name : {"hideAd", "showAd", "showAdRect", "hideAdRect", "displayInterstitial",
                                 "displayEndFullVideoAd"})
            b->registerVoid(name, "()V", [] {});
        b->registerInt("getInstAdCont", "()I", [] { return 0; });
        b->registerVoidInt("displayRewardAd", "(I)V", [this](std::int32_t n) { rewardAsked_ = n; });
        b->registerVoid("displayEndNativeAd", "()V", [this] { endAdAsked_ = true; });
        b->registerVoidInt("endGame", "(I)V", [this](std::int32_t s) { quitPending_ = s; });
        bridge_ = b.get();
        engine::HostBridge::install(std::move(b));
    }

    // ---- frames ----
    bool frame() {
        // False means a failure that is already reported. True may also mean that the game has
        // ended, so callers that go on must look at isEnded themselves.
        const std::uint64_t before = director().getTotalFrames();
        director().mainLoop(engine::Director::kFrameDt);
        g_heartbeat.fetch_add(1);
        ++frameCount_;
        ++stats_.frames;
        if (director().isEnded()) return true;
        // One mainLoop has to advance the count by exactly one: with before at 100, anything but
        // 101 is reported.
        if (director().getTotalFrames() != before + 1)
            return report("the frame count stood still at " + std::to_string(before));
        if (const GamePlayScene* p = GamePlayScene::sharedScene()) {
            // Back to zero in each frame with a play scene, so oneEvent reopens the room after an
            // unbroken stretch without one.
            outOfPlay_ = 0;
            ++stats_.playFrames;
            const std::string problem = boardProblem(*p, touching_);
            if (!problem.empty()) return report("inconsistent board: " + problem);
        } else {
            ++outOfPlay_;
        }
        if (bridge_ && frameCount_ % 600 == 0) bridge_->clear();
        if (audio_ && frameCount_ % 600 == 0) audio_->clear();
        return true;
    }

    bool wait(int frames) {
        if (frames <= 0) return true;
        line("frames " + std::to_string(frames));
        for (int i = 0; i < frames; ++i) {
            if (!frame()) return false;
            if (director().isEnded()) return true;
        }
        return true;
    }

    int randomWait() {
        // Of 100 waits 30 are zero, 30 take 1 to 10 frames, 25 take 11 to 60, 12 take 61 to 240
        // and 3 take up to 400, so events often follow closely.
        const int r = pick(0, 99);
        if (r < 30) return 0;
        if (r < 60) return pick(1, 10);
        if (r < 85) return pick(11, 60);
        if (r < 97) return pick(61, 240);
        return pick(241, 400);
    }

    bool touch(engine::EventDispatcher::TouchPhase phase, Vec2 at) {
        director().queueTouch(phase, 0, at);
        // Set before the frame runs, because the board check inside frame reads it. On Ended it is
        // already false, so a released block must be on its cell, or have an action running, by
        // the end of that same frame.
        touching_ = phase == engine::EventDispatcher::TouchPhase::Began ||
                    phase == engine::EventDispatcher::TouchPhase::Moved;
        return frame();
    }

    static std::string num(float v) { return std::to_string(int(v)); }

    bool tap(Vec2 at) {
        // Fractions are cut off before the touch is sent, so the whole numbers in the script are
        // what the game received: (123.7, 45.2) is both sent and written as 123 45.
        at = Vec2(float(int(at.x)), float(int(at.y)));
        line("tap " + num(at.x) + " " + num(at.y));
        using P = engine::EventDispatcher::TouchPhase;
        return touch(P::Began, at) && touch(P::Ended, at);
    }

    bool drag(Vec2 from, Vec2 to, int n) {
        from = Vec2(float(int(from.x)), float(int(from.y)));
        to = Vec2(float(int(to.x)), float(int(to.y)));
        line("drag " + num(from.x) + " " + num(from.y) + " " + num(to.x) + " " + num(to.y) + " " +
             std::to_string(n));
        using P = engine::EventDispatcher::TouchPhase;
        // The finger goes down for one frame, moves for n and lifts for one. From x = 50 to 140
        // with n = 3 the moves are at 80, 110 and 140. With n = 0 the loop is not entered, so
        // nothing is divided by zero and the finger lifts at the far end without a move.
        if (!touch(P::Began, from)) return false;
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n);
            if (!touch(P::Moved, from + (to - from) * t)) return false;
        }
        return touch(P::Ended, to);
    }

    bool back() {
        line("back");
        // Remembered so that a request raised by this key press is told from one still open, which
        // is left to hostEvent.
        const bool asked = quitPending_.has_value();
        director().queueKey(engine::KeyCode::Back, true);
        director().queueKey(engine::KeyCode::Back, false);
        if (!frame()) return false;
        // A request of this frame: answered before the next one, as the
        // desktop host (quit) or a script (either) does; or left for a late
        // answer that only another host gives.
        if (!asked && quitPending_) {
            if (chance(0.7)) answerQuit(chance(0.3), "");
            else line("# host: no answer yet (the desktop host answers quit here)");
        }
        return true;
    }

    void answerQuit(bool quit, const char* late) {
        // quitPending_ must hold a value here. A non-empty late makes the script line a comment;
        // otherwise it is a command that the replay carries out.
        const int s = *quitPending_;
        quitPending_.reset();
        if (*late) line(std::string("# host: ") + (quit ? "quit" : "stay") + late);
        else line(quit ? "host quit" : "host stay");
        if (quit) host_callbacks::postEndGame(s);
        else host_callbacks::postEndGameCannel(s);
    }

    // ---- where to touch ----
    Vec2 cellCentre(int x, int y) { return Vec2(90.0f * float(x) - 40, 90.0f * float(y) + 225); }

    // Empty when there is no play scene, piece or sprite; the callers then choose another place.
    // When the heroine is there she is taken four times in ten, and she can also come up in the
    // even pick over all pieces.
    std::optional<Vec2> pieceCentre() {
        const GamePlayScene* p = GamePlayScene::sharedScene();
        if (!p || p->boardPieces.empty()) return std::nullopt;
        const BirdClass* piece = chance(0.4) && p->heroine()
                                     ? p->heroine()
                                     : p->boardPieces.at(std::size_t(pick(0, int(p->boardPieces.size()) - 1)));
        if (!piece || !piece->sprite) return std::nullopt;
        const engine::Size s = piece->sprite->getContentSize();
        return piece->sprite->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }

    // The centre of a menu item of the running scene.
    std::optional<Vec2> buttonCentre() {
        std::vector<const engine::MenuItem*> items;
        collect(director().getRunningScene(), items);
        if (items.empty()) return std::nullopt;
        const engine::MenuItem* item = items[std::size_t(pick(0, int(items.size()) - 1))];
        const engine::Size s = item->getContentSize();
        return item->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }

    // Walks the tree depth first. A hidden node ends its branch, so buttons under a hidden parent
    // are not offered, while covered ones still are.
    static void collect(const engine::Node* n, std::vector<const engine::MenuItem*>& out) {
        if (!n || !n->isVisible()) return;
        if (auto* m = dynamic_cast<const engine::MenuItem*>(n)) out.push_back(m);
        for (const engine::Node* c : n->getChildren()) collect(c, out);
    }

    Vec2 anywhere() { return Vec2(float(pick(0, 640)), float(pick(0, 1136))); }
    Vec2 offScreen() {
        switch (pick(0, 3)) {
            case 0: return Vec2(float(pick(-60, -1)), float(pick(-60, 1196)));
            case 1: return Vec2(float(pick(641, 700)), float(pick(-60, 1196)));
            case 2: return Vec2(float(pick(-60, 700)), float(pick(-60, -1)));
            default: return Vec2(float(pick(-60, 700)), float(pick(1137, 1196)));
        }
    }

    Vec2 tapTarget() {
        // Of 100 taps 30 go near a cell of the board or its ring, 15 to a piece, 15 to a row of
        // six places 108 apart, 20 to a button, 15 anywhere and 5 off the screen. A choice without
        // a target falls to the next: with no piece r = 35 lands in the row of six, and with no
        // button r = 70 goes anywhere.
        const int r = pick(0, 99);
        if (r < 30) return cellCentre(pick(0, 8), pick(0, 8)) + Vec2(float(pick(-30, 30)), float(pick(-30, 30)));
        if (r < 45)
            if (auto c = pieceCentre()) return *c;
        if (r < 60) return Vec2(50.0f + 108.0f * float(pick(0, 5)) + float(pick(-20, 20)), float(228 + pick(-20, 20)));
        if (r < 80)
            if (auto b = buttonCentre()) return *b;
        if (r < 95) return anywhere();
        return offScreen();
    }

    bool randomDrag() {
        // The fallback cell is drawn even when a piece is found, because value_or has its argument
        // evaluated first.
        Vec2 from = pieceCentre().value_or(cellCentre(pick(1, 7), pick(1, 7)));
        if (chance(0.1)) from = anywhere();
        Vec2 delta;
        const int kind = pick(0, 99);
        if (kind < 60) {
            // A straight pull of one to six cells of 90, give or take 30, with up to 10 of
            // sideways drift: two cells backwards are -180, and 25 added gives -155.
            const float d = 90.0f * float(pick(1, 6)) * (chance(0.5) ? 1.0f : -1.0f) + float(pick(-30, 30));
            delta = chance(0.5) ? Vec2(d, float(pick(-10, 10))) : Vec2(float(pick(-10, 10)), d);
        } else if (kind < 75) {
            delta = Vec2(float(pick(-400, 400)), float(pick(-400, 400)));
        } else if (kind < 85) {
            delta = chance(0.5) ? Vec2(float(pick(-1400, 1400)), 0) : Vec2(0, float(pick(-1400, 1400)));
        } else if (kind < 92) {
            delta = Vec2(0, 0);
        } else {
            delta = Vec2(float(pick(-20, 20)), float(pick(-20, 20)));
        }
        // n is the number of move frames: one drag in five has 0 to 2 and jumps, three in five
        // have 3 to 20, and one in five takes 21 to 90.
        const int speed = pick(0, 99);
        const int n = speed < 20 ? pick(0, 2) : speed < 80 ? pick(3, 20) : pick(21, 90);
        return drag(from, from + delta, n);
    }

    // ---- one event ----
    bool oneEvent() {
        // Out of the play scenes for long: back into the room.
        if (outOfPlay_ > 20 * 60) {
            // Set to zero at once, so the reopened room has the full time again to bring up its
            // play scene.
            outOfPlay_ = 0;
            line("# out of the play scenes for 20 s: the room again");
            ++stats_.reopens;
            if (!openRoom(room_)) return false;
            return frame();
        }
        const int r = pick(0, 99);
        if (r < 40) return tap(tapTarget());
        if (r < 75) return randomDrag();
        if (r < 81) return back();
        return hostEvent();
    }

    bool hostEvent() {
        // One number decides for all open requests, in a fixed order. With quit, reward and end ad
        // all open the shares are 40, 20 and 20, and 20 for an unasked answer; with the end ad
        // alone open it gets everything below 80. No frame is run here: the next one comes with
        // the following wait or event.
        const int r = pick(0, 99);
        if (quitPending_ && r < 40) {
            answerQuit(chance(0.3), ", late (the desktop host answers quit before the next frame)");
            return true;
        }
        if (rewardAsked_ && r < 60) {
            const int n = rewardAsked_;
            // Cleared before the answer is posted, so a new request raised in reply would not be
            // wiped out.
            rewardAsked_ = 0;
            if (chance(0.7)) {
                line("# host: reward " + std::to_string(n) + " granted (the desktop host grants every reward itself)");
                host_callbacks::postAddReward(n);
            } else {
                line("# host: reward " + std::to_string(n) + " refused (the video was closed early)");
            }
            return true;
        }
        if (endAdAsked_ && r < 80) {
            endAdAsked_ = false;
            line("# host: IntoStage, the end-of-room ad closed (the desktop host sends it at once)");
            host_callbacks::postIntoStage();
            return true;
        }
        // Answers nobody asked for.
        switch (pick(0, 4)) {
            case 0: {
                const int n = pick(0, 4);
                line("# host: an unasked reward " + std::to_string(n));
                host_callbacks::postAddReward(n);
                break;
            }
            case 1:
                line("# host: an unasked IntoStage");
                host_callbacks::postIntoStage();
                break;
            case 2: {
                const int s = pick(0, 4);
                line("# host: an unasked quit for screen " + std::to_string(s));
                host_callbacks::postEndGame(s);
                break;
            }
            case 3: {
                const int s = pick(0, 4);
                line("# host: an unasked stay for screen " + std::to_string(s));
                host_callbacks::postEndGameCannel(s);
                break;
            }
            default: break;
        }
        return true;
    }

    bool report(const std::string& why) {
        // Callers must not hold this lock already. The result is false in every case, so a check
        // can fail with return report(...).
        std::lock_guard<std::mutex> lock(g_record.mutex);
        std::string text = failureText(why);
        char at[128];
        std::snprintf(at, sizeof at, "  at frame %llu of the episode\n",
                      (unsigned long long)director().getTotalFrames());
        text.insert(text.find("last log lines:"), at);
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        saveScript();
        return false;
    }

    const Options& opt_;
    GameApplication& app_;
    engine::RecordingAudio* audio_;
    Rng rng_;
    int room_ = 0;
    int episode_ = 0;
    std::unique_ptr<engine::Harness> harness_;
    engine::InProcessHostBridge* bridge_ = nullptr;
    std::optional<int> quitPending_;
    // 0 means that no reward is waiting. A second request replaces one that is still open.
    int rewardAsked_ = 0;
    bool endAdAsked_ = false;
    bool touching_ = false;
    int outOfPlay_ = 0;
    int frameCount_ = 0;
    Stats stats_;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        std::fprintf(stderr, "usage: monkey [--seed N] [--events N] [--rooms A-B] [--verbose]\n");
        return 2;
    }
    // The last argument 0 keeps a value that is already set, so the caller's environment can
    // choose other drivers.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The process id in the name keeps runs at the same time from sharing a store.
    g_dir = fs::temp_directory_path() / ("lumbrava_monkey_" + std::to_string(getpid()));
    fs::create_directories(g_dir);

#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer handles fatal signals itself and calls onDeath when it stops the program;
    // signal handlers set here would take the place of its own.
    __asan_set_death_callback(onDeath);
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, onSignal);
#endif

    {
        std::error_code ec;
        // The room range in the name lets runs over different ranges in one folder keep separate
        // files. If the current folder cannot be read, current_path gives an empty path and the
        // bare file name remains.
        g_scriptFile = (fs::current_path(ec) / ("monkey_failure_rooms_" + std::to_string(o.firstRoom) + "-" +
                                                std::to_string(o.lastRoom) + ".txt"))
                           .string();
    }
    const bool verbose = o.verbose;
    engine::setLogSink([verbose](engine::LogPriority pr, const std::string& tag, const std::string& text) {
        std::string l = std::string(engine::logPriorityName(pr)) + "/" + tag + ": " + text;
        if (verbose) std::fprintf(stderr, "%s\n", l.c_str());
        // The record's lock is not taken here: log lines come from the engine's thread only.
        g_record.logTail.push_back(std::move(l));
        if (g_record.logTail.size() > 30) g_record.logTail.pop_front();
    });

    engine::installSdlImageDecoder();
    engine::Label::setTextBackend(std::make_shared<engine::MeasuringTextBackend>());
    engine::RecordingAudio* audio = nullptr;
    {
        auto a = std::make_unique<engine::RecordingAudio>();
        audio = a.get();
        engine::AudioEngine::install(std::move(a));
    }

    // Started before the game is created, so a hang in its setup is caught as well. The thread
    // must be joined before main returns, since destroying a joinable thread ends the program.
    std::thread dog(watchdog);
    std::unique_ptr<GameApplication> app(lumbrava_native_init());
    Monkey monkey(o, *app, audio);
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int room = o.firstRoom; room <= o.lastRoom && status == 0; ++room) {
        // Numbers without a table entry are skipped, so a range made up of nothing else passes
        // with no room played.
        if (!play::roomInfo(room)) continue;
        const auto t0 = std::chrono::steady_clock::now();
        if (!monkey.playRoom(room)) status = 1;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const auto& st = monkey.stats();
        std::printf("monkey: room %d %s (%.1f s; %ld frames, %ld in a play scene, %d episodes, %d re-entries)\n",
                    room, status == 0 ? "passed" : "FAILED", s, st.frames, st.playFrames, st.episodes, st.reopens);
        std::fflush(stdout);
    }
    // Has to be set before the join, or the watchdog would not leave its loop. The shutdown steps
    // below then run unwatched.
    g_done = true;
    dog.join();
    engine::Director::getInstance()->reset();
    app.reset();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("monkey: seed %u, %d events per room, rooms %d-%d: %s in %.1f s\n", o.seed, o.events, o.firstRoom,
                o.lastRoom, status == 0 ? "passed" : "FAILED", total);
    engine::setLogSink({});
    engine::Label::setTextBackend(nullptr);
    // Closed before its folder is deleted below. The failure script was written to the current
    // folder instead, so it outlives the clean-up.
    engine::KeyValueStore::instance().close();
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return status;
}
