// Every menu the game builds, screen by screen and panel by panel, with the
// real pictures: each button's picture covers its hit box and lies on the
// screen, no two hit boxes overlap except a button over the picture or the
// guard it stands on (which then never takes its taps), no other picture
// hides a button, and a lock's digits stand on their own dials. Then the taps themselves: a digit turns its own
// dial, room 14's switches answer under the dirty cover, and the lift's
// buttons answer where they are drawn.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Menu.h"
#include "platform/HostCallbacks.h"
#include "play/interactions/Conventions.h"
#include "play/items/HintTable.h"
#include "play/items/QuitDialog.h"
#include "play_fixture.h"
#include "scenes/EventScene.h"
#include "scenes/JigsawScene.h"
#include "scenes/OpeningScene.h"
#include "scenes/StageSelect.h"
#include "scenes/TitleScene.h"

using namespace engine;
using play_test::PlayTest;

namespace {

const Rect kWindow(0, 0, 640, 1136);

// A node's own rectangle in window points.
Rect windowBox(const Node* n) {
    const Size s = n->getContentSize();
    const Vec2 a = n->convertToWorldSpace(Vec2(0, 0)), b = n->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool overlap(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}
Vec2 middle(const Rect& r) { return Vec2(r.minX() + r.size.width / 2, r.minY() + r.size.height / 2); }

std::string show(const Rect& r) {
    std::ostringstream os;
    os << "(" << r.minX() << ".." << r.maxX() << " x " << r.minY() << ".." << r.maxY() << ")";
    return os.str();
}

// The part of a sprite's picture that is drawn (alpha of at least half), in
// window points; an empty rectangle when nothing is.
Rect drawnBox(const Sprite* s) {
    const Texture* t = s ? s->getTexture() : nullptr;
    if (!t) return Rect();
    const Image& img = t->image();
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4 + 3] >= 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect();
    // Rows run top to bottom; node space has y up.
    const float h = float(img.height);
    const Vec2 a = s->convertToWorldSpace(Vec2(float(x0), h - float(y1) - 1));
    const Vec2 b = s->convertToWorldSpace(Vec2(float(x1) + 1, h - float(y0)));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The share of `box` (window points) that the drawn part of a sprite's
// picture covers.
float coveredShare(const Sprite* s, const Rect& box) {
    const Texture* t = s->getTexture();
    if (!t) return 0;
    const Image& img = t->image();
    const Affine toNode = s->worldToNodeTransform();
    const Vec2 a = toNode.apply(Vec2(box.minX(), box.minY())), b = toNode.apply(Vec2(box.maxX(), box.maxY()));
    const float h = float(img.height);
    const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x))));
    const int x1 = std::min(img.width, int(std::ceil(std::max(a.x, b.x))));
    const int y0 = std::max(0, int(std::floor(h - std::max(a.y, b.y))));
    const int y1 = std::min(img.height, int(std::ceil(h - std::min(a.y, b.y))));
    long drawn = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int px = s->isFlippedX() ? img.width - 1 - x : x;
            if (img.rgba[(std::size_t(y) * std::size_t(img.width) + std::size_t(px)) * 4 + 3] >= 128) ++drawn;
        }
    const float area = std::abs((b.x - a.x) * (b.y - a.y));  // the box in the picture's pixels
    return area > 0 ? float(drawn) / area : 0;
}

// A picture drawn on the screen that is not a button's own.
struct Shown {
    Sprite* sprite;
    long order;
};

// One menu item that can take a touch.
struct Hit {
    MenuItemImage* item;
    std::string picture;
    Rect box;
    long order;  // drawing order: the later one is on top and is asked first
    bool seen;   // drawn with some opacity
    bool under;  // a picture or guard that buttons stand on
};

// Walks the running scene in drawing order, as the touch dispatch does:
// children below zero, the node, then the others.
void collect(Node* n, std::vector<Hit>& out, std::vector<Shown>& shown, long& next) {
    if (!n->isVisible()) return;
    const auto& kids = n->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], out, shown, next);
    const long mine = next++;
    if (auto* sprite = dynamic_cast<Sprite*>(n))
        if (!dynamic_cast<MenuItemImage*>(n->getParent()) && sprite->getDisplayedOpacity() > 0 && sprite->getTexture())
            shown.push_back({sprite, mine});
    if (auto* item = dynamic_cast<MenuItemImage*>(n)) {
        auto* menu = dynamic_cast<Menu*>(item->getParent());
        if (menu && menu->isEnabled() && item->isEnabled() && item->getNormalImage()) {
            Sprite* pic = item->getNormalImage();
            out.push_back({item, pic->getFileName(), windowBox(item), mine, pic->getDisplayedOpacity() > 0, false});
        }
    }
    for (; i < kids.size(); ++i) collect(kids[i], out, shown, next);
}

// The item a touch at `p` reaches first, or null.
const Hit* topAt(const std::vector<Hit>& hits, Vec2 p) {
    const Hit* top = nullptr;
    for (const Hit& h : hits)
        if (h.box.containsPoint(p) && (!top || h.order > top->order)) top = &h;
    return top;
}

// LUMBRAVA_MENU_SHOTS=DIR also draws every screen the layout is checked on
// and writes it to DIR/<screen>.png, to look at.
class MenuLayoutTest : public PlayTest {
public:
    void SetUp() override {
        PlayTest::SetUp();
        markTutorialsSeen();
        if (const char* dir = std::getenv("LUMBRAVA_MENU_SHOTS")) {
            shots_ = dir;
            offscreen_ = std::make_unique<OffscreenRenderer>();
            ASSERT_TRUE(offscreen_->ok());
            director().setRenderer(&offscreen_->renderer());
        }
    }
    void TearDown() override {
        director().setRenderer(nullptr);
        PlayTest::TearDown();
    }
    void shoot(const std::string& screen) {
        if (!offscreen_) return;
        harness->advanceFrames(1);
        Image img;
        ASSERT_TRUE(offscreen_->renderer().readPixels(img));
        std::string file = screen;
        std::replace_if(
            file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        savePng(img, shots_ + "/" + file + ".png");
    }

    // The running scene's menu items; `under` names the pictures that
    // buttons stand on besides full-window guards and a close-up's picture.
    std::vector<Hit> hits(const std::set<std::string>& under = {}, std::vector<Shown>* pictures = nullptr) {
        std::vector<Hit> out;
        std::vector<Shown> shown;
        long next = 0;
        Scene* s = running();
        if (auto* t = dynamic_cast<TransitionScene*>(s)) s = t->getInScene();
        if (s) collect(s, out, shown, next);
        if (pictures) *pictures = shown;
        std::set<const Node*> closeUpPictures;
        if (GamePlayScene* p = find<GamePlayScene>(true))
            if (Node* overlay = p->getChildByTag(play::kCloseUpTag))
                for (Node* c : overlay->getChildren())
                    if (auto* m = dynamic_cast<Menu*>(c)) {
                        if (!m->getChildren().empty()) closeUpPictures.insert(m->getChildren().front());
                        break;
                    }
        // A full-window guard shuts off everything drawn before it: only
        // the guard and what stands on it are left to tap.
        long guard = -1;
        for (Hit& h : out) {
            const bool full = inside(kWindow, h.box);
            h.under = full || closeUpPictures.count(h.item) || under.count(h.picture);
            if (full) guard = std::max(guard, h.order);
        }
        out.erase(std::remove_if(out.begin(), out.end(), [guard](const Hit& h) { return h.order < guard; }),
                  out.end());
        return out;
    }

    // The layout rules over what the screen shows now. On a screen that
    // `scrolls`, a button wholly off the screen is scrolled away; `over`
    // names pictures that lie over buttons where the game hides them (the
    // dark of an unlit room).
    void checkLayout(const std::string& screen, const std::set<std::string>& under = {}, bool scrolls = false,
                     const std::set<std::string>& over = {}) {
        SCOPED_TRACE(screen);
        shoot(screen);
        std::vector<Shown> pictures;
        const std::vector<Hit> all = hits(under, &pictures);
        // A lock's digit lies on its own dial, an item's icon in its own slot.
        std::set<std::pair<const Node*, const Node*>> own;
        if (GamePlayScene* p = find<GamePlayScene>(true)) {
            for (std::size_t k = 0; k < p->digitSprites.size(); ++k)
                own.insert({p->digitSprites[k], p->panelButtons[k]});
            for (std::size_t k = 0; k < p->heldItems.size() && k < p->itemSlotButtons.size(); ++k)
                own.insert({p->heldItems[k]->sprite, p->itemSlotButtons[k]});
        }
        ASSERT_FALSE(all.empty()) << "no menu on the screen";
        for (const Hit& h : all) {
            if (h.under || (scrolls && !overlap(h.box, kWindow))) continue;
            const std::string name = h.picture + " " + show(h.box);
            if (h.seen) {
                EXPECT_TRUE(inside(h.box, kWindow)) << name << " is not wholly on the screen";
                const Rect drawn = drawnBox(h.item->getNormalImage());
                EXPECT_GE(drawn.size.width, 0.9f * h.box.size.width) << name << " is drawn only " << show(drawn);
                EXPECT_GE(drawn.size.height, 0.9f * h.box.size.height) << name << " is drawn only " << show(drawn);
                if (const Sprite* pressed = h.item->getSelectedImage()) {
                    const Size ps = windowBox(pressed).size;
                    EXPECT_TRUE(ps.width == h.box.size.width && ps.height == h.box.size.height)
                        << name << ": its pressed picture " << pressed->getFileName() << " has another size";
                }
            }
            const Hit* top = topAt(all, middle(h.box));
            EXPECT_EQ(top, &h) << name << ": a tap on its middle reaches " << (top ? top->picture : "nothing");
            if (!h.seen) continue;
            for (const Shown& pic : pictures) {
                if (pic.order < h.order || own.count({pic.sprite, h.item}) || over.count(pic.sprite->getFileName()))
                    continue;
                const float share = coveredShare(pic.sprite, h.box);
                EXPECT_LT(share, 0.1f) << name << " lies under the picture " << pic.sprite->getFileName() << " ("
                                       << int(share * 100) << "% of it hidden)";
            }
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const Hit &a = all[i], &b = all[j];
                if (!overlap(a.box, b.box)) continue;
                const Hit& low = a.order < b.order ? a : b;
                EXPECT_TRUE(low.under)
                    << a.picture << " " << show(a.box) << " and " << b.picture << " " << show(b.box) << " overlap";
            }
    }

    // Each digit sprite of the open lock lies on its own dial button and on
    // no other button.
    void checkDigits(const std::string& screen, GamePlayScene* p, int dials) {
        SCOPED_TRACE(screen);
        const std::vector<Hit> all = hits();
        for (int k = 0; k < dials; ++k) {
            const Sprite* digit = p->digitSprites[std::size_t(k)];
            const MenuItemImage* dial = p->panelButtons[std::size_t(k)];
            ASSERT_TRUE(digit && dial) << "dial " << k + 1;
            const Rect d = windowBox(digit), b = windowBox(dial);
            EXPECT_TRUE(inside(d, b)) << "digit " << k + 1 << " " << show(d) << " is not on its dial " << show(b);
            for (const Hit& h : all) {
                if (h.item == dial || h.under) continue;
                EXPECT_FALSE(overlap(d, h.box)) << "digit " << k + 1 << " " << show(d) << " lies on " << h.picture
                                                << " " << show(h.box);
            }
        }
    }

    // --- getting there ------------------------------------------------------------

    // A tap on the piece on (x, y) that is not the heroine, or on the cell.
    void tapCell(GamePlayScene* p, int x, int y) {
        Vec2 at(90.0f * float(x - 1) + 50, 90.0f * float(y) + 240);
        for (BirdClass* piece : p->boardPieces)
            if (piece->gridX == x && piece->gridY == y && piece != p->heroine() && piece->sprite) {
                at = centreOf(piece);
                break;
            }
        harness->tap(at);
        harness->advanceFrames(2);
    }
    // The heroine on (hx, hy) taps what stands on (x, y).
    void tapFrom(GamePlayScene* p, int hx, int hy, int x, int y) {
        standAt(p, hx, hy);
        tapCell(p, x, y);
    }
    static void hold(GamePlayScene* p, int id) {
        give(p, {id});
        p->itemSelectState = static_cast<int>(p->heldItems.size());
    }
    void tapPoint(Vec2 at) {
        harness->tap(at);
        harness->advanceFrames(2);
    }
    static void closeUpOpen(GamePlayScene* p) { ASSERT_TRUE(play::closeUpOpen(*p)) << "no close-up opened"; }

private:
    std::string shots_;
    std::unique_ptr<OffscreenRenderer> offscreen_;
};

// --- front screens ------------------------------------------------------------------

TEST_F(MenuLayoutTest, FrontScreens) {
    director().runWithScene(TitleScene::createScene());
    harness->advanceSeconds(1.0);
    checkLayout("title");
    harness->pressBack();
    host_callbacks::postEndGame(host_callbacks::kTitleScreen);
    harness->advanceSeconds(0.6);
    checkLayout("title, quit dialog");

    for (const char* ending : {"true_ending_bool", "ending_bool_1"}) {
        setKey("true_ending_bool", 0);
        setKey("ending_bool_1", 0);
        setKey(ending, 2);
        director().runWithScene(TitleScene::createScene());
        harness->advanceSeconds(7.5);
        checkLayout(std::string("title, popup of ") + ending);
    }
    setKey("true_ending_bool", 3);
    setKey("ending_bool_1", 3);

    for (int progress : {0, 28}) {
        setKey("latestStage", progress);
        setKey("r_home", 0);
        director().runWithScene(StageSelect::createScene());
        harness->advanceSeconds(1.0);
        checkLayout("stair at progress " + std::to_string(progress), {}, true);
    }
    auto* stair = find<StageSelect>();
    ASSERT_NE(stair, nullptr);
    stair->pressHelpBtn(nullptr);
    harness->advanceSeconds(1.2);
    checkLayout("stair, help page", {}, true);
    stair->removeChildByTag(stage_select::kHelpOverlayTag);
    stair->buttonsEnabled = true;
    harness->pressBack();
    host_callbacks::postEndGame(host_callbacks::kStageSelectScreen);
    harness->advanceSeconds(0.6);
    checkLayout("stair, quit dialog", {}, true);

    director().runWithScene(JigsawScene::scene());
    harness->advanceSeconds(1.0);
    checkLayout("gallery");

    director().runWithScene(OpeningScene::scene());
    harness->advanceSeconds(3.0);
    checkLayout("opening");
    director().runWithScene(EventScene::sceneWithEventModeTag(0));
    harness->advanceSeconds(3.0);
    checkLayout("story event");
}

// --- the play scene's own menus ---------------------------------------------------------

TEST_F(MenuLayoutTest, PlaySceneHudHintWindowAndQuitDialog) {
    GamePlayScene* p = openReady(6);
    ASSERT_NE(p, nullptr);
    give(p, {101, 102, 103, 104, 105, 106});
    harness->advanceSeconds(0.5);
    checkLayout("room, HUD and item bar");

    p->pressHelpBtn();
    harness->advanceSeconds(4.5);
    checkLayout("hint window");
    setKey(play::hintKey(6, 1).c_str(), 1);
    p->hintBtnPushed_01();
    harness->advanceSeconds(2.0);
    checkLayout("hint pages");
    p->onHelpBackBtnPressed();
    harness->advanceSeconds(1.0);
    ASSERT_EQ(p->hintWindow, nullptr);

    harness->pressBack();
    host_callbacks::postEndGame(host_callbacks::kPlayScreen);
    harness->advanceSeconds(0.6);
    checkLayout("room, quit dialog");
}

// --- close-ups with panels -----------------------------------------------------------------

struct PanelCase {
    const char* name;
    int room;
    int entry;  // "stage_move_bool" when the room opens
    std::function<void(MenuLayoutTest&, GamePlayScene*)> open;
    int dials;  // digit sprites of the open lock
    std::set<std::string> under;
    std::set<std::string> over = {};  // the dark of the unlit room over the panel
};

class PanelLayout : public MenuLayoutTest, public ::testing::WithParamInterface<PanelCase> {};

const PanelCase kPanels[] = {
    {"room4Lock", 4, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 7, 6, 7, 7); }, 0, {}},
    {"room7Lock", 7, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 6, 6, 6, 7); }, 0, {}},
    {"room8Lift", 8, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 2, 3, 2, 4); }, 0, {}},
    {"room8Lock", 8, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 6, 4, 6, 5); }, 4, {}},
    {"room9LockEmpty", 9, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 2, 5, 2, 6); }, 0, {}},
    {"room9LockFitted", 9, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[10] = 1;
         t.tapFrom(p, 2, 5, 2, 6);
     },
     4, {}},
    {"room9LockOpen", 9, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[2] = 2;
         t.tapFrom(p, 2, 5, 2, 6);
     },
     0, {}},
    {"room12Lock", 12, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 4, 5, 4, 6); }, 3, {}},
    {"room13Buttons", 13, 1, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 4, 6, 4, 7); }, 0, {}},
    {"room14DirtyGrid", 14, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 2, 2, 2, 3); }, 0,
     {"c_s14_m.png"}},
    {"room14ClothGrid", 14, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[2] = 1;
         t.tapFrom(p, 2, 2, 2, 3);
     },
     0, {}},
    {"room15Lock", 15, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         t.tapFrom(p, 1, 6, 1, 7);  // the switch on
         t.tapFrom(p, 5, 6, 5, 7);
     },
     3, {}},
    {"room16FirstLock", 16, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 1, 6, 1, 7); }, 0, {},
     {"c_s16m.png"}},
    {"room16Piano", 16, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[3] = 1;
         t.tapFrom(p, 5, 6, 5, 7);
     },
     0, {}, {"c_s16_4_kb.png"}},
    {"room16BoxShut", 16, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 6, 2, 6, 3); }, 0, {},
     {"c_s16_2_k.png"}},
    {"room16SecondLock", 16, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[6] = 1;  // the lamp on: the lock can be read
         p->stageState[8] = 1;
         t.tapFrom(p, 6, 2, 6, 3);
     },
     3, {}},
    {"room17Lock", 17, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 7, 6, 7, 7); }, 4, {}},
    {"room20Lock", 20, 1, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 1, 5, 1, 6); }, 0, {}},
    {"room24Lock", 24, 3, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 2, 5, 2, 6); }, 0, {}},
    {"room43Lock", 43, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 3, 6, 3, 7); }, 4, {}},
    {"room44Lock", 44, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         GamePlayScene::storeInt("stage_23_1_panel", 1);  // the cover open
         t.tapFrom(p, 2, 4, 2, 5);
     },
     4, {}},
};

TEST_P(PanelLayout, ButtonsAndDigitsStandWhereTheyAreTapped) {
    const PanelCase& c = GetParam();
    GamePlayScene* p = enter(c.room, c.entry);
    ASSERT_NE(p, nullptr);
    c.open(*this, p);
    harness->advanceFrames(1);
    closeUpOpen(p);
    checkLayout(c.name, c.under, false, c.over);
    if (c.dials) checkDigits(c.name, p, c.dials);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelLayout, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

// --- taps where the pictures are ---------------------------------------------------------------

struct LockCase {
    const char* name;
    int room, entry;
    std::function<void(MenuLayoutTest&, GamePlayScene*)> open;
    int dials;
    int firstCell;  // the cell of the first dial
};
class DigitTaps : public MenuLayoutTest, public ::testing::WithParamInterface<LockCase> {};

const LockCase kLocks[] = {
    {"room8", 8, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 6, 4, 6, 5); }, 4, 0},
    {"room9", 9, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[10] = 1;
         t.tapFrom(p, 2, 5, 2, 6);
     },
     4, 0},
    {"room12", 12, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 4, 5, 4, 6); }, 3, 0},
    {"room15", 15, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         t.tapFrom(p, 1, 6, 1, 7);
         t.tapFrom(p, 5, 6, 5, 7);
     },
     3, 0},
    {"room16SecondLock", 16, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         p->stageState[6] = 1;  // the lamp on: the lock can be read
         p->stageState[8] = 1;
         t.tapFrom(p, 6, 2, 6, 3);
     },
     3, 3},
    {"room17", 17, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 7, 6, 7, 7); }, 4, 0},
    {"room43", 43, 0, [](MenuLayoutTest& t, GamePlayScene* p) { t.tapFrom(p, 3, 6, 3, 7); }, 4, 0},
    {"room44", 44, 0,
     [](MenuLayoutTest& t, GamePlayScene* p) {
         GamePlayScene::storeInt("stage_23_1_panel", 1);
         t.tapFrom(p, 2, 4, 2, 5);
     },
     4, 0},
};

// A tap anywhere on a digit (its middle and the corners of what is drawn)
// turns that digit's own dial, and only it.
TEST_P(DigitTaps, EachDigitTurnsItsOwnDial) {
    const LockCase& c = GetParam();
    GamePlayScene* p = enter(c.room, c.entry);
    ASSERT_NE(p, nullptr);
    c.open(*this, p);
    closeUpOpen(p);
    for (int k = 0; k < c.dials; ++k) {
        Sprite* digit = p->digitSprites[std::size_t(k)];
        ASSERT_NE(digit, nullptr) << "digit " << k + 1;
        const Rect d = drawnBox(digit);
        const float in = 3;
        for (Vec2 at : {middle(d), Vec2(d.minX() + in, d.minY() + in), Vec2(d.maxX() - in, d.minY() + in),
                        Vec2(d.minX() + in, d.maxY() - in), Vec2(d.maxX() - in, d.maxY() - in)}) {
            std::vector<int> want(p->panelCells.begin(), p->panelCells.end());
            int& turned = want[std::size_t(c.firstCell + k)];
            turned = (turned + 1) % 10;
            const std::string picture = digit->getFileName();
            tapPoint(at);
            EXPECT_EQ(std::vector<int>(p->panelCells.begin(), p->panelCells.end()), want)
                << "a tap on digit " << k + 1 << " at (" << at.x << ", " << at.y << ")";
            EXPECT_NE(digit->getFileName(), picture) << "digit " << k + 1 << " shows its new value";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, DigitTaps, ::testing::ValuesIn(kLocks),
                         [](const auto& info) { return std::string(info.param.name); });

// Room 14: the switches answer through the dirty cover, so the grid can be
// solved blind; the cover itself still takes the cloth.
TEST_F(MenuLayoutTest, Room14GridSwitchesUnderTheDirtyCover) {
    GamePlayScene* p = enter(14);
    tapFrom(p, 2, 2, 2, 3);
    closeUpOpen(p);
    Node* overlay = p->getChildByTag(play::kCloseUpTag);
    ASSERT_NE(overlay->getChildByTag(7950), nullptr) << "the dirty cover";
    std::vector<Rect> switches;
    for (int k : {2, 6, 7, 9}) {
        const Rect box = windowBox(p->panelButtons[std::size_t(k - 1)]);
        switches.push_back(box);
        tapPoint(middle(box));
    }
    EXPECT_EQ(std::vector<int>(p->panelCells.begin(), p->panelCells.end()),
              (std::vector<int>{0, 1, 0, 0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u) << "solved blind";
    harness->advanceSeconds(0.4);
    EXPECT_EQ(p->stageState[2], 2);

    // Opened again before the grid was solved: the cover beside the
    // switches answers, and with the cloth it is wiped.
    p->stageState[2] = 0;
    p->panelCells.fill(0);
    tapFrom(p, 2, 2, 2, 3);
    closeUpOpen(p);
    overlay = p->getChildByTag(play::kCloseUpTag);
    Node* coverMenu = overlay->getChildByTag(7950);
    ASSERT_NE(coverMenu, nullptr);
    const Rect cover = windowBox(coverMenu->getChildren().front());
    std::vector<Rect> grid;
    for (MenuItemImage* b : p->panelButtons) grid.push_back(windowBox(b));
    Vec2 dirt(-1, -1);
    for (float y = cover.minY() + 2; y < cover.maxY() && dirt.x < 0; y += 4)
        for (float x = cover.minX() + 2; x < cover.maxX(); x += 4)
            if (std::none_of(grid.begin(), grid.end(), [&](const Rect& r) { return r.containsPoint(Vec2(x, y)); })) {
                dirt = Vec2(x, y);
                break;
            }
    ASSERT_GE(dirt.x, 0) << "the cover shows nowhere beside the switches";
    const std::size_t refusals = playedEffects("chari13_a.wav");
    tapPoint(dirt);
    EXPECT_EQ(playedEffects("chari13_a.wav"), refusals + 1) << "the cover without the cloth";
    hold(p, 135);
    tapPoint(dirt);
    EXPECT_EQ(playedEffects("wipe1.mp3"), 1u);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_EQ(std::vector<int>(p->panelCells.begin(), p->panelCells.end()), std::vector<int>(9, 0));
}

// Room 8: both lift buttons lie on the screen and answer where they are.
TEST_F(MenuLayoutTest, Room8LiftButtonsAnswerOnTheScreen) {
    GamePlayScene* p = enter(8);
    tapFrom(p, 2, 3, 2, 4);
    closeUpOpen(p);
    ASSERT_TRUE(p->liftDownButton && p->liftUpButton);
    const Rect down = windowBox(p->liftDownButton), up = windowBox(p->liftUpButton);
    EXPECT_TRUE(inside(down, kWindow)) << "Down " << show(down);
    EXPECT_TRUE(inside(up, kWindow)) << "Up " << show(up);
    EXPECT_FALSE(overlap(down, up));
    tapPoint(middle(down));
    harness->advanceSeconds(1.1);
    EXPECT_EQ(p->stageState[2], 1);
    tapPoint(middle(up));
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->stageState[2], 0);
}

}  // namespace
