// Touch-down classification: the piece under the finger is taken for
// dragging (the heroine, or a block far enough from her) or gives an
// interaction code and its side seen from the heroine.

#include <cmath>
#include <cstdlib>

#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

namespace {

// Shares an edge: a diagonal neighbour sums to 2 and the same cell to 0, so both fail.
bool nextTo(int dx, int dy) { return std::abs(dx) + std::abs(dy) == 1; }

// Accepts (2, 0) and (0, -1) but not (1, 1) or (2, 1). What stands on the cell in between is not
// looked at.
bool inLineWithinTwo(int dx, int dy) {
    return nextTo(dx, dy) || (dx == 0 && std::abs(dy) == 2) || (dy == 0 && std::abs(dx) == 2);
}

bool isBlock(int kind) {
    return kind == play::kSquareBlockTag || kind == play::kWideBlockTag || kind == play::kTallBlockTag;
}

}  // namespace

// 1 is above, 2 right, 3 below and 4 left of the heroine; 0 means no known side. Two cells away
// counts only in special cases: 5 and 6 for right and left in room 14, and 3 from one fixed cell
// each in rooms 7 and 15. In room 7, a heroine on (2, 6) and a piece on (2, 4) give 3; in most
// rooms that pair gives 0.
int GamePlayScene::getPlayerDirection_2(const BirdClass* hero, const BirdClass* piece) const {
    if (!hero || !piece) return 0;
    const int px = hero->gridX, py = hero->gridY, qx = piece->gridX, qy = piece->gridY;
    const int room = getGameModeTag();
    if (qx == px && qy == py + 1) return 1;
    if (qx == px + 1 && qy == py) return 2;
    if (qx == px && qy == py - 1) return 3;
    if (qx == px && qy == py - 2 && ((room == 7 && px == 2 && py == 6) || (room == 15 && px == 1 && py == 6))) return 3;
    if (qx == px - 1 && qy == py) return 4;
    if (room == 14 && qx == px + 2 && qy == py) return 5;
    if (room == 14 && qx == px - 2 && qy == py) return 6;
    return 0;
}

// The scan does not stop at the first hit, so with overlapping pieces the last match in
// boardPieces decides. A drag and a code can both come out of one touch. True means the touch was
// accepted, even if no piece was under it.
bool GamePlayScene::touchBlock(const Vec2& point) {
    if (clearStarted == 1 || !touchEnabled || (itemSelectState >= 11 && itemSelectState <= 16)) return false;
    targetCellX = 0;
    targetCellY = 0;
    draggedPiece = nullptr;

    BirdClass* hero = heroine();
    const int room = getGameModeTag();
    const int selected = selectedItemId();
    // These are item ids; the 120 given as a touch code further down is a separate number.
    const bool ladderTool = selected == 120 || selected == 108;

    for (BirdClass* piece : boardPieces) {
        Sprite* s = piece->sprite;
        if (!s) continue;
        const Vec2 corner = piece->getPosition() + s->getPosition();
        const Size size = s->getContentSize();
        // The lower and left edges belong to the piece and the upper and right ones do not, so a
        // touch on a shared edge hits one neighbour only.
        if (point.x < corner.x || point.x >= corner.x + size.width || point.y < corner.y ||
            point.y >= corner.y + size.height)
            continue;

        const int kind = s->getTag();
        if (kind == play::kPlayerTag || (isBlock(kind) && hero)) {
            // A pinned block is passed over, but the scan goes on to the other pieces.
            if (kind != play::kPlayerTag && board::blockPinned(piece->gridX - hero->gridX, piece->gridY - hero->gridY))
                continue;
            draggedPiece = piece;
            dragStartPos = s->getPosition();
            touchStartPos = point;
            // Measured from the sprite's position within its piece, not from its corner on screen,
            // and cut toward zero: 85.7 becomes 85.
            grabOffset = Vec2(std::trunc(point.x - s->getPositionX()), std::trunc(point.y - s->getPositionY()));
            continue;
        }
        if (!hero) continue;

        const int dx = piece->gridX - hero->gridX, dy = piece->gridY - hero->gridY;
        const bool next = nextTo(dx, dy);
        const bool inLine = inLineWithinTwo(dx, dy);
        int code = 0;
        if (kind >= 101 && kind <= 115) {
            if (next) code = kind - 100;
        } else if (kind == 116) {
            if (next) {
                code = play::kHoldTouchKind;
                // Touching this piece in room 16 also restarts the timer and the state value,
                // before any later handling of the code.
                if (room == 16) {
                    stageTimer = 0;
                    stageState[11] = 0;
                    if (hero->gridX == 3 && hero->gridY == 3) hero->animation_up();
                }
            }
        } else if (kind == 117) {
            // A ladder on cell (5, 4) switches the code to 120 in any room; item 104 does so in
            // room 3 only.
            if (next) code = (ladderGrid[play::cell(5, 4)] != 0 || (room == 3 && selected == 104)) ? 120 : 17;
        } else if (kind == 118 || kind == 119) {
            if (next) code = kind - 100;
        } else if (kind == 123) {
            if (next) code = 20;
        } else if (kind == play::kLadderSpotTag) {
            if (next) code = play::kLadderTouchKind;
        } else if (kind >= 301 && kind <= 315) {
            if (next) code = kind - 270;
        } else if (kind == 316) {
            // Kinds 316 and 317 work as a pair. In rooms 7 and 15 without a ladder item, 316 gives
            // 120 and 317 nothing; otherwise they give 46 and 47. 316 also yields to a code
            // already set, while 317 overwrites it.
            if (inLine && touchKind == 0) code = ((room == 7 || room == 15) && !ladderTool) ? 120 : 46;
        } else if (kind == 317) {
            if (inLine && (!(room == 7 || room == 15) || ladderTool)) code = 47;
        } else if (kind == 318 || kind == 319) {
            if (inLine) code = kind - 270;
        } else if (kind == play::kCartTag) {
            // Also reachable from two cells to its right or diagonally from its upper right. For
            // the diagonal, getPlayerDirection_2 returns 0.
            if (next || (dx == -2 && dy == 0) || (dx == -1 && dy == -1)) code = play::kCartTouchKind;
        }
        if (code == 0) continue;

        touchKind = code;
        touchDirection = getPlayerDirection_2(hero, piece);
        if (code == play::kLadderTouchKind) {
            // Turns the picture's lower left corner back into a cell; rounding absorbs small
            // offsets. A corner at (275, 552) gives 3 + 1 and 2 + 2, cell (4, 4). For other codes
            // the target stays as it was, 0 unless a ladder spot matched earlier in the scan.
            targetCellX = static_cast<int>(engine::roundHalfAway((corner.x - 5) / 90)) + 1;
            targetCellY = static_cast<int>(engine::roundHalfAway((corner.y - 372) / 90)) + 2;
        }
    }
    return true;
}
