#include "roomart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "manifest.h"
#include "svg.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// The palette of assets/art/README.md.
namespace ink {
constexpr const char* kInk = "#1e1611";
constexpr const char* kFloor = "#4f473f";
constexpr const char* kJoint = "#2a2019";
constexpr const char* kJointLight = "#6e6256";
constexpr const char* kCrack = "#2f2924";
constexpr const char* kWallTop = "#a7a196";
constexpr const char* kWallLight = "#cfc9bc";
constexpr const char* kWallFace = "#6b665d";
constexpr const char* kWallJoint = "#8a8478";
constexpr const char* kBackWall = "#3a2e25";
constexpr const char* kBackWallDark = "#241b15";
constexpr const char* kBackWallLight = "#4a3b2f";
constexpr const char* kLedgeTop = "#8a7760";
constexpr const char* kLedgeFace = "#4a3b2f";
constexpr const char* kIron = "#4d5058";
constexpr const char* kIronLight = "#8a8e98";
constexpr const char* kFlameOuter = "#ff9a2e";
constexpr const char* kFlameInner = "#ffe38a";
constexpr const char* kGlow = "#ffb347";
constexpr const char* kExitLight = "#ffe79a";
constexpr const char* kExitStep = "#e0a04a";
constexpr const char* kExitEdge = "#7a4a1c";
constexpr const char* kExitPit = "#2a1a0e";
constexpr const char* kDoorDark = "#140d09";
constexpr const char* kWood = "#9c5e34";
constexpr const char* kWoodDark = "#4e2d18";
constexpr const char* kStone = "#8e7d67";
constexpr const char* kStoneLight = "#b09d83";
constexpr const char* kSocket = "#241b15";
}  // namespace ink
using namespace ink;

// Lines in points: outlines 2, inner detail 1.
constexpr double kOutline = 2.0;
constexpr double kDetail = 1.0;

// Torches hang on the back wall between columns 2 and 3 and between 5 and 6.
constexpr int kTorchX[] = {185, 455};
constexpr int kTorchY = 168;
constexpr int kBoardTop = 211, kBoardBottom = 841, kBoardLeft = 5, kBoardRight = 635;

// A repeatable number from 0 to 1 for a place in a room.
double noise(int room, int x, int y, int salt) {
    std::uint32_t h = 2166136261u;
    for (int v : {room, x, y, salt}) {
        h ^= static_cast<std::uint32_t>(v + 0x9e37);
        h *= 16777619u;
        h ^= h >> 13;
    }
    return (h % 10007) / 10006.0;
}

std::string shade(const char* hex, double f) {
    auto part = [&](int i) {
        const int v = std::stoi(std::string(hex + 1 + 2 * i, 2), nullptr, 16);
        return std::clamp(static_cast<int>(std::lround(v * f)), 0, 255);
    };
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", part(0), part(1), part(2));
    return out;
}

// Writes SVG elements; numbers in plain decimals whatever the locale.
class Svg {
public:
    Svg() { o_.imbue(std::locale::classic()); }
    Svg& operator<<(const std::string& s) {
        o_ << s;
        return *this;
    }
    Svg& operator<<(const char* s) {
        o_ << s;
        return *this;
    }
    Svg& operator<<(double v) {
        if (v == std::floor(v) && std::abs(v) < 1e9) o_ << static_cast<long long>(v);
        else o_ << std::round(v * 100) / 100;
        return *this;
    }
    Svg& operator<<(int v) {
        o_ << v;
        return *this;
    }
    void rect(double x, double y, double w, double h, const std::string& fill, const std::string& extra = {}) {
        *this << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h << "' fill='" << fill
              << "'" << (extra.empty() ? "" : " ") << extra << "/>\n";
    }
    void line(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
              const std::string& extra = {}) {
        *this << "<line x1='" << x1 << "' y1='" << y1 << "' x2='" << x2 << "' y2='" << y2 << "' stroke='" << stroke
              << "' stroke-width='" << width << "'" << (extra.empty() ? "" : " ") << extra << "/>\n";
    }
    std::string str() const { return o_.str(); }

private:
    std::ostringstream o_;
};

std::string fmt(double v) {
    Svg s;
    s << v;
    return s.str();
}

// ---- shared defs ---------------------------------------------------------------

void writeDefs(Svg& s) {
    s << "<linearGradient id='backwall' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#211913'/><stop offset='1' stop-color='" << kBackWall << "'/></linearGradient>\n"
         "<radialGradient id='torchglow'><stop offset='0' stop-color='" << kGlow << "' stop-opacity='0.55'/>"
         "<stop offset='1' stop-color='" << kGlow << "' stop-opacity='0'/></radialGradient>\n"
         "<radialGradient id='exitglow'><stop offset='0' stop-color='" << kExitLight << "' stop-opacity='0.6'/>"
         "<stop offset='1' stop-color='" << kExitLight << "' stop-opacity='0'/></radialGradient>\n"
         "<linearGradient id='exitsteps' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='" << kExitLight << "'/><stop offset='1' stop-color='" << kExitStep << "'/></linearGradient>\n"
         "<linearGradient id='doorway' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#3a4656'/><stop offset='0.55' stop-color='" << kDoorDark << "'/></linearGradient>\n"
         "<linearGradient id='drop' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='" << kInk << "' stop-opacity='0.55'/>"
         "<stop offset='1' stop-color='" << kInk << "' stop-opacity='0'/></linearGradient>\n"
         "<linearGradient id='boardlight' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#ffc478' stop-opacity='0.06'/>"
         "<stop offset='0.45' stop-color='#ffc478' stop-opacity='0'/>"
         "<stop offset='1' stop-color='#0c0806' stop-opacity='0.10'/></linearGradient>\n"
         "<linearGradient id='flame' x1='0' y1='1' x2='0' y2='0'>"
         "<stop offset='0' stop-color='" << kFlameOuter << "'/><stop offset='1' stop-color='" << kFlameInner
      << "'/></linearGradient>\n";
}

// ---- the back wall ------------------------------------------------------------------

void torch(Svg& s, int x, double flicker) {
    const double r = 80 + 14 * flicker;
    s << "<circle cx='" << x << "' cy='" << kTorchY - 14 << "' r='" << r << "' fill='url(#torchglow)'/>\n";
    // Bracket and cup.
    s.rect(x - 4, kTorchY - 2, 8, 30, kIron, "stroke='" + std::string(kInk) + "' stroke-width='1.5'");
    s << "<path d='M" << x - 11 << "," << kTorchY - 8 << " L" << x + 11 << "," << kTorchY - 8 << " L" << x + 6 << ","
      << kTorchY + 2 << " L" << x - 6 << "," << kTorchY + 2 << " Z' fill='" << kIron << "' stroke='" << kInk
      << "' stroke-width='1.5'/>\n";
    // Flame, its tip leaning with the flicker.
    const double lean = (flicker - 0.5) * 6, top = kTorchY - 36 - 6 * flicker;
    s << "<path d='M" << x - 9 << "," << kTorchY - 9 << " C" << x - 11 << "," << kTorchY - 22 << " " << x + lean - 4
      << "," << top + 8 << " " << x + lean << "," << top << " C" << x + lean + 4 << "," << top + 8 << " " << x + 11
      << "," << kTorchY - 22 << " " << x + 9 << "," << kTorchY - 9 << " Z' fill='url(#flame)' stroke='" << kFlameOuter
      << "' stroke-width='1'/>\n";
    s << "<ellipse cx='" << x << "' cy='" << kTorchY - 14 << "' rx='3.5' ry='6' fill='#fff6d0'/>\n";
}

// An arched opening in the back wall above a way out on row 7.
void arch(Svg& s, int column, bool exit) {
    const double cx = cellLeft(column) + 45, w = 34, spring = kBoardTop - 44;
    s << "<path d='M" << cx - w << "," << kBoardTop << " V" << spring << " A" << w << "," << w << " 0 0 1 " << cx + w
      << "," << spring << " V" << kBoardTop << " Z' fill='" << (exit ? "url(#exitsteps)" : "url(#doorway)")
      << "' stroke='" << kWallLight << "' stroke-width='6'/>\n";
    s << "<path d='M" << cx - w - 3 << "," << kBoardTop << " V" << spring << " A" << w + 3 << "," << w + 3
      << " 0 0 1 " << cx + w + 3 << "," << spring << " V" << kBoardTop << "' fill='none' stroke='" << kInk
      << "' stroke-width='" << kOutline << "'/>\n";
}

void backWall(Svg& s, const RoomModel& room) {
    s.rect(0, 0, kRoomWidth, kBoardTop, "url(#backwall)");
    // Courses of blocks, 38 points high, joints staggered.
    for (int row = 0; row * 38 < kBoardTop; ++row) {
        const double y1 = kBoardTop - row * 38, y0 = std::max(0.0, y1 - 38);
        s.line(0, y1, kRoomWidth, y1, kBackWallDark, 2);
        s.line(0, y1 - 37, kRoomWidth, y1 - 37, kBackWallLight, 1);
        for (double x = (row % 2) * 40 + 20 + 30 * noise(room.room, row, 0, 7); x < kRoomWidth; x += 80)
            s.line(x, y0, x, y1, kBackWallDark, 2);
    }
    for (const CellPos& c : room.exits)
        if (c.y == 7) arch(s, c.x, true);
    for (const CellPos& c : room.doors)
        if (c.y == 7) arch(s, c.x, false);
    for (int x : kTorchX) torch(s, x, 0.5);
}

// ---- the board -------------------------------------------------------------------------

void floor(Svg& s, const RoomModel& room) {
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y) {
            const double f = 0.97 + 0.06 * noise(room.room, x, y, 1);
            s.rect(cellLeft(x), cellTop(y), kCell, kCell, shade(kFloor, f));
            // A crack or two.
            const int cracks = static_cast<int>(noise(room.room, x, y, 2) * 2.6);
            for (int k = 0; k < cracks; ++k) {
                const double cx = cellLeft(x) + 15 + 60 * noise(room.room, x, y, 3 + k);
                const double cy = cellTop(y) + 15 + 60 * noise(room.room, x, y, 5 + k);
                s << "<path d='M" << cx << "," << cy << " l" << 8 + 6 * noise(room.room, x, y, 9) << ","
                  << 3 + 5 * noise(room.room, x, y, 10) << " l" << 6 << "," << -4 * noise(room.room, x, y, 11) - 2
                  << "' fill='none' stroke='" << kCrack << "' stroke-width='" << kDetail << "' opacity='0.7'/>\n";
            }
        }
    // The grid: chiselled joints between the slabs.
    for (int k = 0; k <= 7; ++k) {
        const double x = kBoardLeft + kCell * k, y = kBoardTop + kCell * k;
        s.line(x, kBoardTop, x, kBoardBottom, kJoint, 2, "opacity='0.6'");
        s.line(x + 1.5, kBoardTop, x + 1.5, kBoardBottom, kJointLight, 1, "opacity='0.35'");
        s.line(kBoardLeft, y, kBoardRight, y, kJoint, 2, "opacity='0.6'");
        s.line(kBoardLeft, y + 1.5, kBoardRight, y + 1.5, kJointLight, 1, "opacity='0.35'");
    }
    // The back wall's foot darkens row 7.
    s.rect(kBoardLeft, kBoardTop, kBoardRight - kBoardLeft, 18, "url(#drop)");
}

void rails(Svg& s, const RoomModel& room) {
    for (const Rail& r : room.rails) {
        const double x0 = cellLeft(r.from) + 4, x1 = cellLeft(r.to) + kCell - 4, y = cellTop(r.row);
        for (double x = x0 + 6; x < x1; x += 30) s.rect(x, y + 40, 12, 44, kWoodDark, "stroke='" + std::string(kInk) + "' stroke-width='1'");
        for (double ry : {y + 50.0, y + 74.0}) {
            s.rect(x0, ry - 3, x1 - x0, 6, kIron, "stroke='" + std::string(kInk) + "' stroke-width='1'");
            s.line(x0, ry - 2, x1, ry - 2, kIronLight, 1);
        }
    }
}

bool contains(const std::vector<CellPos>& cells, int x, int y) {
    return std::find(cells.begin(), cells.end(), CellPos{x, y}) != cells.end();
}

// The walls that show, and the spots that stand on one.
std::vector<CellPos> shownWalls(const RoomModel& room) {
    std::vector<CellPos> out = room.walls;
    for (const RoomSpot& sp : room.spots)
        if (sp.wallShows && !contains(out, sp.at.x, sp.at.y)) out.push_back(sp.at);
    return out;
}

void walls(Svg& s, const std::vector<CellPos>& cells) {
    auto wall = [&](int x, int y) { return contains(cells, x, y); };
    // Shadows first, so that a wall below covers the shadow of the one above.
    for (const CellPos& c : cells)
        if (c.y > 1 && !wall(c.x, c.y - 1)) s.rect(cellLeft(c.x), cellTop(c.y) + kCell, kCell, 22, "url(#drop)");
    for (const CellPos& c : cells) {
        const double x = cellLeft(c.x), y = cellTop(c.y);
        const bool below = c.y > 1 && wall(c.x, c.y - 1);
        const double face = below ? 0 : 16;
        s.rect(x, y, kCell, kCell - face, kWallTop);
        if (face > 0) s.rect(x, y + kCell - face, kCell, face, kWallFace);
        // Stones of the top face.
        const double mid = y + (kCell - face) / 2;
        s.line(x, mid, x + kCell, mid, kWallJoint, 1.5);
        s.line(x + 30 + 20 * (c.y % 2), y, x + 30 + 20 * (c.y % 2), mid, kWallJoint, 1.5);
        s.line(x + 60 - 20 * (c.y % 2), mid, x + 60 - 20 * (c.y % 2), y + kCell - face, kWallJoint, 1.5);
        // Lit from above: a light edge where nothing stands over it.
        if (!wall(c.x, c.y + 1)) s.line(x, y + 1.5, x + kCell, y + 1.5, kWallLight, 3);
        // Outline where the wall meets the floor.
        const std::string o = "stroke-linecap='square'";
        if (!wall(c.x, c.y + 1)) s.line(x, y, x + kCell, y, kInk, kOutline, o);
        if (!below) s.line(x, y + kCell, x + kCell, y + kCell, kInk, kOutline, o);
        if (!wall(c.x - 1, c.y)) s.line(x, y, x, y + kCell, kInk, kOutline, o);
        if (!wall(c.x + 1, c.y)) s.line(x + kCell, y, x + kCell, y + kCell, kInk, kOutline, o);
    }
}

void exitCell(Svg& s, const CellPos& c) {
    const double x = cellLeft(c.x), y = cellTop(c.y);
    s.rect(x + 3, y + 3, 84, 84, kWallLight, "rx='4' stroke='" + std::string(kInk) + "' stroke-width='2'");
    s.rect(x + 8, y + 8, 74, 74, kExitPit);
    // Steps going down, lit from below: the far ones brightest.
    for (int i = 0; i < 4; ++i) {
        const double sy = y + 8 + i * 18.5;
        s.rect(x + 9 + 2 * i, sy, 72 - 4 * i, 17, shade(kExitLight, 1.0 - 0.04 * i));
        s.line(x + 9 + 2 * i, sy + 17, x + 81 - 2 * i, sy + 17, kExitEdge, 1.5);
    }
    s.rect(x + 8, y + 8, 74, 74, "none", "stroke='" + std::string(kInk) + "' stroke-width='2'");
}

void doorCell(Svg& s, const CellPos& c) {
    const double x = cellLeft(c.x), y = cellTop(c.y);
    const std::string outline = "stroke='" + std::string(kInk) + "' stroke-width='2'";
    // A dark doorway in a wooden frame, its door swung open against the left post.
    s.rect(x + 4, y + 4, 82, 82, kWoodDark, "rx='3' " + outline);
    s.rect(x + 12, y + 9, 66, 72, kDoorDark, outline);
    s << "<path d='M" << x + 12 << "," << y + 9 << " L" << x + 24 << "," << y + 16 << " L" << x + 24 << "," << y + 76
      << " L" << x + 12 << "," << y + 81 << " Z' fill='" << kWood << "' " << outline << "/>\n";
    s.rect(x + 8, y + 80, 74, 6, kStone, outline);
}

void edgeGaps(Svg& s, const RoomModel& room) {
    for (const CellPos& c : room.exits)
        if (c.y == 1) s.rect(cellLeft(c.x) + 12, kBoardBottom, 66, kRoomHeight - kBoardBottom, "url(#exitsteps)");
    for (const CellPos& c : room.doors)
        if (c.y == 1) s.rect(cellLeft(c.x) + 12, kBoardBottom, 66, kRoomHeight - kBoardBottom, kDoorDark);
}

void ladderSpot(Svg& s, const CellPos& c) {
    const double x = cellLeft(c.x), y = cellTop(c.y);
    const std::string outline = "stroke='" + std::string(kInk) + "' stroke-width='2'";
    // A plank landing where a ladder stands, its feet's two sockets and two
    // iron hooks on its far edge.
    s.rect(x + 8, y + 8, 74, 74, "#c0844a", "rx='4' " + outline);
    for (int i = 1; i <= 3; ++i) s.line(x + 8, y + 8 + 18.5 * i, x + 82, y + 8 + 18.5 * i, "#8a5530", 2);
    s.line(x + 11, y + 11, x + 79, y + 11, "#dca564", 2);
    for (double hx : {x + 22.0, x + 58.0}) s.rect(hx, y + 62, 10, 12, kSocket, "rx='2'");
    for (double hx : {x + 30.0, x + 66.0})
        s << "<path d='M" << hx << "," << y + 26 << " V" << y + 12 << " a5,5 0 0 0 -10,0' fill='none' stroke='"
          << kIron << "' stroke-width='4' stroke-linecap='round'/>\n";
}

// The footing of a thing a room picture shows: a low stone slab.
void footing(Svg& s, const CellPos& c) {
    const double x = cellLeft(c.x), y = cellTop(c.y);
    s << "<ellipse cx='" << x + 45 << "' cy='" << y + 80 << "' rx='40' ry='9' fill='" << kInk
      << "' opacity='0.45'/>\n";
    s.rect(x + 8, y + 30, 74, 48, kStoneLight, "rx='6' stroke='" + std::string(kInk) + "' stroke-width='2'");
    s.rect(x + 8, y + 62, 74, 16, kStone, "rx='4' stroke='" + std::string(kInk) + "' stroke-width='2'");
    s.line(x + 14, y + 34, x + 76, y + 34, kWallLight, 3, "stroke-linecap='round'");
}

void board(Svg& s, const RoomModel& room, const DrawingLibrary& drawings) {
    floor(s, room);
    rails(s, room);
    for (const CellPos& c : room.exits)
        s << "<circle cx='" << cellLeft(c.x) + 45 << "' cy='" << cellTop(c.y) + 45
          << "' r='78' fill='url(#exitglow)'/>\n";
    walls(s, shownWalls(room));
    for (const CellPos& c : room.exits) exitCell(s, c);
    for (const CellPos& c : room.doors) doorCell(s, c);
    for (const CellPos& c : room.ladderSpots) ladderSpot(s, c);
    s.rect(kBoardLeft, kBoardTop, kBoardRight - kBoardLeft, kBoardBottom - kBoardTop, "url(#boardlight)");

    auto way = [&](const CellPos& c) { return contains(room.exits, c.x, c.y) || contains(room.doors, c.x, c.y); };
    std::vector<const RoomSpot*> order;
    for (const RoomSpot& sp : room.spots) order.push_back(&sp);
    // Back to front: the far rows first.
    std::stable_sort(order.begin(), order.end(), [](const RoomSpot* a, const RoomSpot* b) { return a->at.y > b->at.y; });
    std::vector<CellPos> done;
    for (const RoomSpot* sp : order) {
        if (way(sp->at) || contains(done, sp->at.x, sp->at.y)) continue;
        done.push_back(sp->at);
        const DrawingLibrary::Symbol* sym = sp->drawing ? drawings.find(*sp->drawing) : nullptr;
        if (!sym) {
            // What a room picture shows there needs no footing on a wall or
            // when it lies on the floor; elsewhere a low slab marks its place.
            if (!sp->wallShows && !sp->pictureOnFloor) footing(s, sp->at);
            continue;
        }
        s << "<use href='#" << sym->id << "' x='" << cellLeft(sp->at.x) << "' y='"
          << cellTop(sp->at.y) + kCell - kStandingHeight << "' width='" << kCell << "' height='" << kStandingHeight
          << "'/>\n";
    }
}

void ledgeAndSides(Svg& s) {
    s.rect(0, kBoardBottom, kRoomWidth, 16, kLedgeTop);
    s.line(0, kBoardBottom + 1.5, kRoomWidth, kBoardBottom + 1.5, kWallLight, 3);
    s.rect(0, kBoardBottom + 16, kRoomWidth, kRoomHeight - kBoardBottom - 16, kLedgeFace);
    for (double x = 40; x < kRoomWidth; x += 80) s.line(x, kBoardBottom + 16, x, kRoomHeight, kBackWallDark, 2);
    s.line(0, kBoardBottom, kRoomWidth, kBoardBottom, kInk, kOutline);
    s.rect(0, kBoardTop, kBoardLeft, kBoardBottom - kBoardTop, kBackWallDark);
    s.rect(kBoardRight, kBoardTop, kRoomWidth - kBoardRight, kBoardBottom - kBoardTop, kBackWallDark);
}

// How bright each torch burns in each of the six light frames.
constexpr double kFlicker[2][6] = {{0.2, 0.9, 0.5, 1.0, 0.3, 0.7}, {0.8, 0.4, 1.0, 0.2, 0.6, 0.1}};

}  // namespace

DrawingRef parseDrawingRef(std::string_view text) {
    const auto hash = text.find('#');
    DrawingRef r;
    r.svg = std::string(text.substr(0, hash));
    if (hash != std::string_view::npos) r.state = std::string(text.substr(hash + 1));
    return r;
}

std::optional<RoomRole> roomRole(std::string_view word) {
    for (RoomRole r : {RoomRole::Backdrop, RoomRole::Light, RoomRole::Shade, RoomRole::Mask, RoomRole::Cover,
                       RoomRole::Dark})
        if (word == roomRoleName(r)) return r;
    return std::nullopt;
}

const char* roomRoleName(RoomRole r) {
    switch (r) {
        case RoomRole::Backdrop: return "backdrop";
        case RoomRole::Light: return "light";
        case RoomRole::Shade: return "shade";
        case RoomRole::Mask: return "mask";
        case RoomRole::Cover: return "cover";
        case RoomRole::Dark: return "dark";
    }
    return "?";
}

bool DrawingLibrary::load(const fs::path& artDir, const DrawingRef& ref, std::string& error) {
    if (symbols_.count(ref.key())) return true;
    const fs::path file = artDir / ref.svg;
    bool ok = false;
    const std::string text = readWhole(file, ok);
    if (!ok) {
        error = file.generic_string() + ": missing";
        return false;
    }
    std::string picked, why;
    if (!pickState(text, ref.state, picked, why)) {
        error = file.generic_string() + ": " + why;
        return false;
    }
    pugi::xml_document doc;
    doc.load_string(picked.c_str());
    pugi::xml_node root = doc.child("svg");
    if (!root) {
        error = file.generic_string() + ": its root is not <svg>";
        return false;
    }
    Symbol sym;
    sym.id = "d" + std::to_string(symbols_.size());
    sym.viewBox = root.attribute("viewBox").as_string();
    if (sym.viewBox.empty()) {
        error = file.generic_string() + ": has no viewBox";
        return false;
    }
    // The root or the state kept says whether the thing stands on the floor.
    sym.standsOnFloor = std::string_view(root.attribute("data-stands").as_string()) == "floor";
    for (pugi::xpath_node x : root.select_nodes(".//*[@data-stands]"))
        if (std::string_view(x.node().attribute("class").as_string()).find("state") != std::string_view::npos)
            sym.standsOnFloor = std::string_view(x.node().attribute("data-stands").as_string()) == "floor";
    // Ids and references to them get the symbol's prefix, so that drawings
    // placed side by side keep their own gradients.
    const std::string prefix = sym.id + "-";
    for (pugi::xpath_node x : root.select_nodes(".//*")) {
        for (pugi::xml_attribute a : x.node().attributes()) {
            std::string v = a.value();
            const std::string_view name = a.name();
            if (name == "id") v = prefix + v;
            else if ((name == "href" || name == "xlink:href") && !v.empty() && v[0] == '#') v = "#" + prefix + v.substr(1);
            for (std::size_t p = v.find("url(#"); p != std::string::npos; p = v.find("url(#", p + 5))
                v.insert(p + 5, prefix);
            a.set_value(v.c_str());
        }
    }
    std::ostringstream body;
    for (pugi::xml_node n : root.children()) n.print(body, "", pugi::format_raw);
    sym.body = body.str();
    symbols_.emplace(ref.key(), std::move(sym));
    return true;
}

const DrawingLibrary::Symbol* DrawingLibrary::find(const DrawingRef& ref) const {
    auto it = symbols_.find(ref.key());
    return it == symbols_.end() ? nullptr : &it->second;
}

std::string composeRoom(const RoomModel& room, RoomRole role, int frame, const DrawingLibrary& drawings) {
    Svg s;
    s << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" << kRoomWidth
      << "' height='" << kRoomHeight << "' viewBox='0 0 " << kRoomWidth << " " << kRoomHeight << "'>\n<defs>\n";
    writeDefs(s);
    if (role == RoomRole::Backdrop) {
        std::vector<std::string> used;
        for (const RoomSpot& sp : room.spots) {
            const DrawingLibrary::Symbol* sym = sp.drawing ? drawings.find(*sp.drawing) : nullptr;
            if (!sym || std::find(used.begin(), used.end(), sym->id) != used.end()) continue;
            used.push_back(sym->id);
            s << "<symbol id='" << sym->id << "' viewBox='" << sym->viewBox << "'>" << sym->body << "</symbol>\n";
        }
    }
    s << "<radialGradient id='falloff' cx='320' cy='400' r='640' gradientUnits='userSpaceOnUse'>"
         "<stop offset='0.62' stop-color='#0c0806' stop-opacity='0'/>"
         "<stop offset='1' stop-color='#0c0806' stop-opacity='0.3'/></radialGradient>\n";
    s << "<linearGradient id='topdark' x1='0' y1='0' x2='0' y2='1'>"
         "<stop offset='0' stop-color='#0c0806' stop-opacity='0.35'/>"
         "<stop offset='1' stop-color='#0c0806' stop-opacity='0'/></linearGradient>\n";
    s << "</defs>\n";
    switch (role) {
        case RoomRole::Backdrop:
            backWall(s, room);
            board(s, room, drawings);
            ledgeAndSides(s);
            edgeGaps(s, room);
            break;
        case RoomRole::Light: {
            const int f = std::clamp(frame, 1, 6) - 1;
            for (int t = 0; t < 2; ++t) {
                const double k = kFlicker[t][f];
                s << "<circle cx='" << kTorchX[t] << "' cy='" << kTorchY - 14 << "' r='" << 60 + 30 * k
                  << "' fill='url(#torchglow)' opacity='" << fmt(0.5 + 0.4 * k) << "'/>\n";
                torch(s, kTorchX[t], k);
            }
            break;
        }
        case RoomRole::Shade:
            s.rect(0, 0, kRoomWidth, kRoomHeight, "url(#falloff)");
            break;
        case RoomRole::Mask:
            ledgeAndSides(s);
            edgeGaps(s, room);
            break;
        case RoomRole::Cover:
            s.rect(0, 0, kRoomWidth, 120, "url(#topdark)");
            s.rect(0, kBoardBottom, kRoomWidth, kRoomHeight - kBoardBottom, "#0c0806", "opacity='0.2'");
            break;
        case RoomRole::Dark: {
            // The lights are out; the ways out still glow from beyond.
            s << "<radialGradient id='waylight'><stop offset='0.45' stop-color='#000'/>"
                 "<stop offset='1' stop-color='#fff'/></radialGradient>\n"
                 "<mask id='unlit'><rect width='" << kRoomWidth << "' height='" << kRoomHeight << "' fill='#fff'/>";
            for (const CellPos& c : room.exits)
                s << "<circle cx='" << cellLeft(c.x) + 45 << "' cy='" << cellTop(c.y) + 45 << "' r='80' fill='url(#waylight)'/>";
            s << "</mask>\n";
            s.rect(0, 0, kRoomWidth, kRoomHeight, "#06050a", "opacity='0.35' mask='url(#unlit)'");
            break;
        }
    }
    s << "</svg>\n";
    return s.str();
}

bool RoomArt::compose(const Entry& e, std::string& svg, std::string& error) const {
    const auto role = roomRole(e.role);
    if (!role) {
        error = "unknown room picture '" + e.role + "'";
        return false;
    }
    int room = e.room;
    if (room < 0) {
        auto it = roomOfPicture.find(e.name);
        if (it != roomOfPicture.end()) room = it->second;
    }
    static const RoomModel kNoRoom;
    const RoomModel* model = &kNoRoom;
    if (room >= 0) {
        auto it = rooms.find(room);
        if (it == rooms.end()) {
            error = "room " + std::to_string(room) + " has no room file";
            return false;
        }
        model = &it->second;
    } else if (*role == RoomRole::Backdrop) {
        error = "no room's set-up shows it: name its room in the manifest (backdrop@N)";
        return false;
    }
    svg = composeRoom(*model, *role, e.frame, drawings);
    return true;
}

}  // namespace assetgen
