/*
 * Gathers what each composed room picture has to show, from the game's set-up tables, the room
 * files and assets/art/rooms/spots.txt. loadRoomArt parses spots.txt first, then ties composed
 * pictures to rooms, then builds one model for each room with a stage file, using the checked
 * entries from readRoomFile. Drawings are loaded on the way, because whether a thing stands on the
 * floor decides if the wall in its cell shows. Problems are collected in the error list and in
 * art.warnings instead of stopping the run.
 */
#include "roomdata.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"
#include "play/board/BoardRules.h"
#include "play/board/RoomSetup.h"
#include "play/board/RoomTable.h"
#include "play/interactions/CartRails.h"
#include "play/interactions/ExitsAndDoors.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

struct FileEntry {
    std::string type;
    board::PieceType kind;
    int x = 0, y = 0;
};

// The room file as the game reads it: the language folder's copy first.
std::vector<FileEntry> readRoomFile(const fs::path& sourceDir, const std::string& name, std::vector<std::string>& errors) {
    fs::path file = sourceDir / "Localize/CN" / name;
    std::error_code ec;
    // This form of is_regular_file does not throw, so a missing localised copy simply falls back
    // to the common file.
    if (!fs::is_regular_file(file, ec)) file = sourceDir / name;
    std::string bytes;
    // A failure gives an empty list: loadRoomArt still builds the room with its exits, doors and
    // rails, but without walls and spots.
    if (!engine::FileUtils::readFile(file.string(), bytes)) {
        errors.push_back(file.generic_string() + ": cannot be read, its room pictures cannot be composed");
        return {};
    }
    engine::Value root;
    std::string error;
    if (!engine::parsePlist(bytes.data(), bytes.size(), root, error)) {
        errors.push_back(file.generic_string() + ": is no property list (" + error + ")");
        return {};
    }
    std::vector<FileEntry> out;
    for (const engine::Value& v : root.asValueVector()) {
        const engine::ValueMap& m = v.asValueMap();
        auto field = [&m](const char* k) -> const engine::Value* {
            auto it = m.find(k);
            return it == m.end() ? nullptr : &it->second;
        };
        const engine::Value *t = field("type"), *x = field("position_x"), *y = field("position_y");
        if (!t || !x || !y) continue;
        FileEntry e;
        e.type = t->asString();
        e.x = x->asInt();
        e.y = y->asInt();
        const auto kind = board::pieceType(e.type);
        // The room-file checker reports bad entries; they draw nothing here.
        if (!kind || board::positionProblem(*kind, e.x, e.y)) continue;
        e.kind = *kind;
        out.push_back(e);
    }
    return out;
}

// Strips '\r' too, so a file with CRLF line ends reads the same.
std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

// A line that fails a check gives one error and is skipped, and parsing goes on, so one run
// reports the bad lines of the whole table.
std::vector<SpotLine> parseSpotTable(std::string_view text, std::vector<std::string>& errors) {
    std::vector<SpotLine> out;
    std::set<std::pair<int, std::string>> seen;
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        auto nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // A '#' opens a comment only at the start of the line or after a blank, because drawings
        // use it as well: in "3 EVENT_05 objects/box.svg#open" it follows a 'g' and stays. A note
        // behind such a drawing does no harm, since no more than three words are read.
        if (const auto hash = line.find('#'); hash != std::string_view::npos && (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t'))
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        std::istringstream words{std::string(line)};
        std::string room, type, drawing;
        words >> room >> type >> drawing;
        auto fail = [&](const std::string& why) {
            errors.push_back("spots.txt:" + std::to_string(lineNo) + ": " + why);
        };
        SpotLine s;
        s.line = lineNo;
        try {
            std::size_t used = 0;
            s.room = std::stoi(room, &used);
            // std::stoi stops at the first character that is no digit: "12x" gives 12 with used =
            // 2 against a size of 3 and is refused. Words without a number and numbers too big for
            // an int throw by themselves.
            if (used != room.size()) throw std::invalid_argument(room);
        } catch (const std::exception&) {
            fail("expected: room type drawing");
            continue;
        }
        if (drawing.empty()) { fail("expected: room type drawing"); continue; }
        if (!play::roomInfo(s.room)) { fail("room " + room + " does not exist"); continue; }
        const auto kind = board::pieceType(type);
        if (!kind || !(board::isSpotKind(kind->kind))) { fail("'" + type + "' is not a spot type (EVENT_nn)"); continue; }
        s.type = type;
        // With "-" the line is kept but has no drawing, which is enough to silence the warning
        // loadRoomArt gives for a spot that nothing shows.
        if (drawing != "-") {
            s.drawing = parseDrawingRef(drawing);
            // The size test has to come before substr, which would throw for a path under four
            // characters. The shortest path let through is one like "a.svg".
            if (!isSafeRelativePath(s.drawing->svg) || s.drawing->svg.size() < 5 ||
                s.drawing->svg.substr(s.drawing->svg.size() - 4) != ".svg") {
                fail("bad drawing '" + drawing + "', expected a .svg path inside the art folder");
                continue;
            }
        }
        // Recorded after the other checks, so a faulty line does not make a later good one look
        // like a duplicate. Of two good lines the first is kept.
        if (!seen.insert({s.room, s.type}).second) { fail("room " + room + " " + type + " is listed twice"); continue; }
        out.push_back(std::move(s));
    }
    return out;
}

void loadRoomArt(const Manifest& manifest, const fs::path& sourceDir, const fs::path& artDir, RoomArt& art,
                 std::vector<std::string>& errors) {
    std::map<std::string, const Entry*> byName;
    for (const Entry& e : manifest.entries) byName[e.name] = &e;

    std::vector<SpotLine> table;
    {
        // A spots.txt that cannot be read is no error: the table stays empty, and spots that
        // nothing else shows become warnings.
        bool ok = false;
        const std::string text = readWhole(artDir / "rooms/spots.txt", ok);
        if (ok) table = parseSpotTable(text, errors);
    }
    auto tableLine = [&table](int room, const std::string& type) -> const SpotLine* {
        for (const SpotLine& s : table)
            if (s.room == room && s.type == type) return &s;
        return nullptr;
    };
    auto loadDrawing = [&](const DrawingRef& ref) {
        std::string error;
        if (!art.drawings.load(artDir, ref, error)) {
            errors.push_back(error);
            return false;
        }
        return true;
    };

    // Which room shows each composed picture, from the set-up tables.
    std::map<std::string, std::set<int>> shownBy;
    for (int r = 0; r < play::kRoomCount; ++r) {
        const play::RoomSetup* setup = play::roomSetup(r);
        if (!setup) continue;
        for (const play::Picture& p : setup->pictures)
            for (const char* f : {p.file, p.otherFile})
                if (f) shownBy[f].insert(r);
    }
    for (const Entry& e : manifest.entries) {
        if (e.kind != Kind::Room || e.room >= 0) continue;
        auto it = shownBy.find(e.name);
        if (it == shownBy.end()) continue;
        // A backdrop holds the walls and spots of one room, so it must be clear whose they are.
        // Other roles take the lowest room number, such as 3 for a picture that rooms 3 and 7
        // show.
        if (it->second.size() > 1 && e.role == "backdrop") {
            errors.push_back(e.name + ": the set-ups of several rooms show it: name its room in the manifest (backdrop@N)");
            continue;
        }
        art.roomOfPicture[e.name] = *it->second.begin();
    }

    for (int r = 0; r < play::kRoomCount; ++r) {
        const play::RoomInfo* info = play::roomInfo(r);
        if (!info || !info->stageFile) continue;
        RoomModel model;
        model.room = r;
        for (const play::ExitRule& x : play::exitRules())
            if (x.room == r) model.exits.push_back({x.x, x.y});
        for (const play::DoorRule& d : play::doorRules())
            if (d.room == r)
                for (const play::DoorCell& c : d.cells) model.doors.push_back({c.x, c.y});
        // Rail.to is inclusive: stops 2 and 4 give a rail over cells 2 to 5, one cell past the
        // right stop.
        if (const play::CartRail* rail = play::cartRail(r))
            model.rails.push_back({rail->row, rail->leftStop, rail->rightStop + 1});

        // The cells a room picture stands on, and whether what it shows stands on the floor.
        std::map<std::pair<int, int>, bool> pictured;
        if (const play::RoomSetup* setup = play::roomSetup(r))
            for (const play::Picture& p : setup->pictures) {
                if (p.at.from != play::Place::From::Cell) continue;
                // The look-up enters the cell with false even if neither file leads to a drawing,
                // and being in the map is what makes a cell pictured. One floor drawing among the
                // cell's pictures is enough to turn it true.
                bool& onFloor = pictured[{int(p.at.x), int(p.at.y)}];
                for (const char* f : {p.file, p.otherFile}) {
                    auto it = f ? byName.find(f) : byName.end();
                    if (it == byName.end() || it->second->kind != Kind::Svg) continue;
                    const DrawingRef ref{it->second->svg, it->second->state};
                    if (loadDrawing(ref) && art.drawings.find(ref)->standsOnFloor) onFloor = true;
                }
            }

        const std::vector<FileEntry> entries = readRoomFile(sourceDir, info->stageFile, errors);
        // Walls are gathered in a pass of their own, since a spot may come before the wall of its
        // cell in the file and wallShows needs to know of it.
        std::set<std::pair<int, int>> wallCells, spotCells;
        for (const FileEntry& e : entries)
            if (e.kind.kind == board::kWallKind) wallCells.insert({e.x, e.y});
        auto isWay = [&model](int x, int y) {
            for (const auto* cells : {&model.exits, &model.doors})
                for (const CellPos& c : *cells)
                    if (c.x == x && c.y == y) return true;
            return false;
        };
        for (const FileEntry& e : entries) {
            const int k = e.kind.kind;
            if (k == board::kLadderSpotKind) {
                model.ladderSpots.push_back({e.x, e.y});
                continue;
            }
            if (!board::isSpotKind(k)) continue;
            RoomSpot spot;
            spot.type = e.type;
            spot.at = {e.x, e.y};
            spotCells.insert({e.x, e.y});
            auto pic = pictured.find({e.x, e.y});
            spot.pictured = pic != pictured.end();
            bool onFloor = spot.pictured && pic->second;
            // This keeps the picture's answer, while onFloor is replaced below if spots.txt names
            // a drawing. On a wall cell with a floor picture and a drawing that does not stand on
            // the floor, pictureOnFloor and wallShows both end up true.
            spot.pictureOnFloor = onFloor;
            const SpotLine* line = tableLine(r, e.type);
            // A drawing spots.txt names is drawn even under a room picture
            // (a slot that the picture of its item fills).
            if (line && line->drawing && loadDrawing(*line->drawing)) {
                spot.drawing = line->drawing;
                onFloor = art.drawings.find(*line->drawing)->standsOnFloor;
            }
            if (!spot.pictured && !line && !isWay(e.x, e.y))
                art.warnings.push_back("room " + std::to_string(r) + " (" + info->stageFile + ") " + e.type + " at " +
                                       std::to_string(e.x) + ", " + std::to_string(e.y) +
                                       ": no room picture shows it and spots.txt names no drawing for it");
            spot.wallShows = wallCells.count({e.x, e.y}) && !onFloor;
            model.spots.push_back(std::move(spot));
        }
        // A wall that shares its cell with a spot is told by wallShows instead, and one on an exit
        // or door is left out, so neither is listed here.
        for (const auto& [x, y] : wallCells)
            if (!spotCells.count({x, y}) && !isWay(x, y)) model.walls.push_back({x, y});
        art.rooms[r] = std::move(model);
    }
    // Has to follow the room loop, as it searches the finished models. A room without a stage file
    // has no model, so its lines are warned about too.
    for (const SpotLine& s : table) {
        bool used = false;
        if (auto it = art.rooms.find(s.room); it != art.rooms.end())
            for (const RoomSpot& sp : it->second.spots) used = used || sp.type == s.type;
        if (!used)
            art.warnings.push_back("spots.txt:" + std::to_string(s.line) + ": room " + std::to_string(s.room) +
                                   " has no " + s.type + " in its room file");
    }
}

}  // namespace assetgen
