// Room loading: the room file, the title, the collectible mark, the room
// code, the carried items, the per-frame update, the stair place, the two
// ladders and the board. Rooms add their own pictures and state here.

#include "engine/core/Label.h"
#include "engine/services/Log.h"
#include "platform/LocAssets.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomSetup.h"
#include "play/board/RoomTable.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace {
// Slot order. The array takes its size from kMaxHeldItems: a smaller limit would not compile, and
// a larger one would leave null keys at the end for readPlist to pass to storedInt.
constexpr const char* kCarriedItemKeys[play::kMaxHeldItems] = {"item_01", "item_02", "item_03",
                                                               "item_04", "item_05", "item_06"};
}

// An index without a room, such as 40, skips the whole first block: no file, set-up, carried items
// or scheduled update. The ladders are still created and initBirdBlock still runs.
void GamePlayScene::readPlist() {
    const play::RoomInfo* info = play::roomInfo(getGameModeTag());
    if (info) {
        stageBlockList = LocAssets::getInstance()->getValueVectorFromFile(info->stageFile);
        // A list of exactly kMaxRoomEntries is accepted. A longer one is dropped whole, not cut to
        // the limit.
        if (stageBlockList.size() > board::kMaxRoomEntries) {
            ENGINE_LOGW("board", "%s has %zu entries, over the limit of %zu: the room opens on an empty, walled board",
                        info->stageFile, stageBlockList.size(), board::kMaxRoomEntries);
            stageBlockList.clear();
        } else if (stageBlockList.empty())
            ENGINE_LOGW("board", "%s is missing, unreadable or empty: the room opens on an empty, walled board",
                        info->stageFile);
        roomTitleLabel = Label::createWithSystemFont(info->title, "Verdana-Bold", 20, Size(), TextHAlignment::Left,
                                                     TextVAlignment::Top);
        // The room's hook runs inside this call, so the opacities set below have the last word
        // over anything it did to the collectible mark.
        if (const play::RoomSetup* setup = play::roomSetup(info->index)) play::applyRoomSetup(*this, *setup);

        if (info->collectionKey) {
            if (collectionIndicator) collectionIndicator->setOpacity(storedInt(info->collectionKey) != 0 ? 255 : 0);
        } else {
            if (collectionIndicator) collectionIndicator->setOpacity(0);
            if (collectionBox) collectionBox->setOpacity(0);
        }
        roomCode = info->roomCode;

        if (info->carriesItems) {
            // A bad id is skipped on its own, so the slots after it still load. Since 0 and 1 both
            // count as empty, an item with id 1 could not be carried in.
            for (const char* key : kCarriedItemKeys) {
                const int id = storedInt(key);
                if (id == 1 || id == 0) continue;  // an empty slot, or never written
                if (!ItemClass::hasIcon(id)) {
                    ENGINE_LOGW("play", "%s holds %d, which is no item; ignored", key, id);
                    continue;
                }
                appendHeldItem(id);
            }
            // Sorting waits until the last item is appended. The selection state goes back to 0 as
            // well; touchBlock refuses touches while it is 11 to 16.
            item_sort();
            itemSelectState = 0;
            item_select_Reset();
        }
        scheduleUpdate();
        // A room with place 0 leaves the stored number alone: going from room 12 to room 13 keeps
        // 17.
        if (info->stairPlace != 0) storeInt("lastPlayStageNumber", info->stairPlace);
    }

    // Both ladders start parked out of sight.
    const Vec2 parked(winSize.width - 500, winSize.height + 500);
    // A missing picture falls back to an empty sprite, because the lines below and
    // placeRoomLadders use these pointers without a test.
    for (std::size_t i = 0; i < 2; ++i) {
        ladderSprites[i] = Sprite::create("g_z_12.png");
        if (!ladderSprites[i]) ladderSprites[i] = Sprite::create();
        ladderBackSprites[i] = Sprite::create("g_z_12b.png");
        if (!ladderBackSprites[i]) ladderBackSprites[i] = Sprite::create();
        ladderSprites[i]->setPosition(parked);
        ladderBackSprites[i]->setPosition(parked);
        addChild(ladderSprites[i], 5);
        addChild(ladderBackSprites[i], 4);
        ladderPlaced[i] = 0;
    }

    // Has to follow the loop above, which creates the sprites, parks them and clears ladderPlaced.
    placeRoomLadders();

    if (roomTitleLabel) {
        roomTitleLabel->setPosition(winSize.width / 2 - 245, 1048);
        addChild(roomTitleLabel, play::kRoomTitleZ);
    }
    initBirdBlock();
}

// The ladders that stand from the start and those the player left standing:
// both pictures on the cell, the ladder's grid cell set and its cell freed.
void GamePlayScene::placeRoomLadders() {
    const int room = getGameModeTag();
    // Numbers start at 1 and index the sprite arrays as number - 1, so only 1 and 2 are valid. The
    // grid keeps the number itself, leaving 0 to mean no ladder. Cell (5, 4) puts the pictures at
    // W/2 + 90, H/2 + 50.
    auto stand = [this](int number, int x, int y, int backZ) {
        const std::size_t i = static_cast<std::size_t>(number - 1);
        const Vec2 at(winSize.width / 2 + 90.0f * float(x - 4), winSize.height / 2 + 50 + 90.0f * float(y - 4));
        ladderSprites[i]->setPosition(at);
        ladderBackSprites[i]->setPosition(at);
        ladderBackSprites[i]->setLocalZOrder(backZ);
        ladderPlaced[i] = 1;
        ladderGrid[board::cell(x, y)] = number;
    };
    for (const board::FixedLadder& l : board::kFixedLadders) {
        if (l.room != room) continue;
        stand(l.number, l.x, l.y, board::kLadderBackZ);
        // A fixed ladder opens its cell only when its entry says so; a stored ladder, below, opens
        // its cell in every case.
        if (l.freesCell) collisionGrid[board::cell(l.x, l.y)] = 0;
    }
    for (const board::StoredLadder& l : board::kStoredLadders) {
        int x = 0, y = 0;
        // x and y count only when storedLadderCell returns true. The back picture's order is then
        // worked out from the cell, where fixed ladders use one constant.
        if (l.room != room || !storedLadderCell(l, x, y, true)) continue;
        stand(l.number, x, y, board::ladderBackZ(room, x, y));
        collisionGrid[board::cell(x, y)] = 0;
    }
}
