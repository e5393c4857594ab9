// Nodes: child order, tags, opacity cascade, transforms, sprites and flips.
#include "core_test_util.h"
#include "engine/core/Menu.h"
#include "engine/render/Renderer.h"

using namespace engine;
using core_test::CoreFixture;

namespace {

// Flattens the child list into tags, so a test can compare a whole order with one EXPECT_EQ. It
// reads getChildren() as it stands and does no sorting of its own, so a wrong order in the node
// shows up in the result.
std::vector<int> tagsInOrder(const Node* parent) {
    std::vector<int> tags;
    for (const Node* c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

Node* tagged(int tag) {
    Node* n = Node::create();
    n->setTag(tag);
    return n;
}

// Remembers textured draws.
class RecordingRenderer : public Renderer {
public:
    // The picture's name is copied into the record, so a test can read it after the frame without
    // touching the texture.
    struct Draw {
        std::string picture;
        Quad quad;
        bool flipX;
        std::uint8_t alpha;
    };
    // Clearing here means draws holds the latest frame only, which is what lets the tests check an
    // exact count after advancing one frame.
    void beginFrame(Color4B) override { draws.clear(); }
    void drawTexture(Texture* t, const PixelRect&, const Quad& q, Color4B tint, bool flipX) override {
        draws.push_back({t->name(), q, flipX, tint.a});
    }
    // Solid fills are dropped, so they never shift the indices or the count of the textured draws.
    void drawSolid(const Quad&, Color4B) override {}
    void endFrame() override {}
    std::vector<Draw> draws;
};

// Compares each component within 0.001, because scaling and a rotation by 90 degrees leave small
// float errors that an exact comparison would reject.
void expectVec(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

}  // namespace

// The tests rely on base.png being 8 by 8, big.png being 200 by 100, missing.png not loading, and
// a window of 640 by 1136.
class CoreNodes : public CoreFixture {};

TEST_F(CoreNodes, ChildrenSortByZThenInsertionOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> adds;  // (tag, z)
        std::vector<int> order;
    };
    // In "mixed", z -3 puts tag 5 first, the two children at z 5 follow as 2 then 4, and the two
    // at z 10 come last as 1 then 3: ties keep the order of adding.
    const Case cases[] = {
        {"equal z keeps insertion order", {{1, 0}, {2, 0}, {3, 0}}, {1, 2, 3}},
        {"lower z first", {{1, 5}, {2, -1}, {3, 0}}, {2, 3, 1}},
        {"mixed", {{1, 10}, {2, 5}, {3, 10}, {4, 5}, {5, -3}}, {5, 2, 4, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        for (auto [tag, z] : c.adds) parent->addChild(tagged(tag), z);
        EXPECT_EQ(tagsInOrder(parent), c.order);
    }
}

TEST_F(CoreNodes, ReorderAtRunTimeGoesAfterItsNewEquals) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* a = tagged(1);
    Node* b = tagged(2);
    Node* c = tagged(3);
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(c, 5);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{1, 2, 3}));
    // The z a node has already (a drag end putting it back) keeps the row.
    a->setLocalZOrder(0);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{1, 2, 3}));
    parent->reorderChild(a, 0);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{1, 2, 3}));
    // 7 is above the 5 of node 3, so node 1 moves to the end.
    a->setLocalZOrder(7);  // lifted while dragged...
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{2, 3, 1}));
    a->setLocalZOrder(0);  // ...and put down: after its new equals
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{2, 1, 3}));
    // Node 3 drops below both nodes at z 0, whose order between themselves, 2 then 1, must survive
    // the move.
    parent->reorderChild(c, -1);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{3, 2, 1}));
    b->setLocalZOrder(10);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(b->getLocalZOrder(), 10);
    // Running a frame must not disturb an order that the calls above have already settled.
    h.advanceFrames(1);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{3, 1, 2}));
}

TEST_F(CoreNodes, ChildByTagAndRemovalByTag) {
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* late = tagged(7);
    Node* early = tagged(7);
    parent->addChild(late, 2);
    parent->addChild(early, 1);  // first in child order despite being added later
    parent->addChild(tagged(8), 0);
    // The search follows child order, which is tag 8 at z 0, then early at z 1, then late at z 2,
    // so early is the first match for 7.
    EXPECT_EQ(parent->getChildByTag(7), early);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);

    parent->removeChildByTag(99);  // absent: nothing happens
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    // This takes out early, the first match in child order, so the same lookup then finds late.
    parent->removeChildByTag(7);  // only the first match
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_EQ(parent->getChildByTag(7), late);

    // A re-tagged child is found by its new tag.
    late->setTag(42);
    EXPECT_EQ(parent->getChildByTag(42), late);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);

    Node* child = parent->getChildByTag(8);
    child->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(CoreNodes, MenuOpacityCascadesToItemsAndTheirPictures) {
    auto* item = MenuItemImage::create("item.png", "item_sel.png");
    ASSERT_NE(item, nullptr);
    Menu* menu = Menu::create(item);
    scene_->addChild(menu);
    menu->setOpacity(0);
    EXPECT_EQ(item->getDisplayedOpacity(), 0);
    EXPECT_EQ(item->getNormalImage()->getDisplayedOpacity(), 0);
    EXPECT_EQ(item->getOpacity(), 255);  // its own opacity is unchanged

    mark();
    menu->runAction(FadeTo::create(0.5, 255));
    // The fade runs from 0 to 255 over 30 frames: frame 6 is a fifth of the way, 51, and frame 15
    // is half, 127.5. The tolerance of 1 used below absorbs the rounding.
    const std::pair<unsigned, int> rows[] = {{6, 51}, {15, 128}, {30, 255}};
    for (auto [frame, opacity] : rows) {
        runTo(frame);
        EXPECT_NEAR(item->getNormalImage()->getDisplayedOpacity(), opacity, 1) << "frame " << frame;
        EXPECT_NEAR(item->getSelectedImage()->getDisplayedOpacity(), opacity, 1) << "frame " << frame;
    }
    // An item added while the menu is half faded takes the menu's opacity.
    menu->setOpacity(128);
    auto* late = MenuItemImage::create("item.png", "");
    menu->addChild(late);
    // No frame has run since addChild, so the inherited opacity has to be visible at once and not
    // only after the next update.
    EXPECT_EQ(late->getNormalImage()->getDisplayedOpacity(), 128);

    // A plain node does not cascade.
    Node* plain = Node::create();
    Node* kid = Node::create();
    plain->addChild(kid);
    plain->setOpacity(0);
    EXPECT_EQ(kid->getDisplayedOpacity(), 255);
}

TEST_F(CoreNodes, NodeToWorldAndBackWithAnchorScaleAndRotation) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setContentSize(Size(40, 20));
    parent->setScale(2.0f, 3.0f);
    parent->setRotation(90);  // clockwise
    scene_->addChild(parent);

    // The anchor lies at (20, 10) in the node, so its corner (0, 0) is (-20, -10) from it. Scaling
    // by 2 and 3 gives (-40, -30), turning clockwise maps (x, y) to (y, -x), giving (-30, 40), and
    // adding the position gives (70, 240).
    expectVec(parent->convertToWorldSpace(Vec2(0, 0)), Vec2(70, 240), "lower left");
    expectVec(parent->convertToWorldSpace(Vec2(40, 20)), Vec2(130, 160), "upper right");
    expectVec(parent->convertToWorldSpace(Vec2(20, 10)), Vec2(100, 200), "anchor on position");
    expectVec(parent->convertToNodeSpace(Vec2(70, 240)), Vec2(0, 0), "back");
    expectVec(parent->convertToNodeSpace(Vec2(130, 160)), Vec2(40, 20), "back");

    // The scaled size is 80 by 60, and the quarter turn swaps the sides, so the box is 60 wide and
    // 80 high with its lower left at (70, 160).
    Rect box = parent->getBoundingBox();
    EXPECT_NEAR(box.minX(), 70, 1e-3f);
    EXPECT_NEAR(box.minY(), 160, 1e-3f);
    EXPECT_NEAR(box.size.width, 60, 1e-3f);
    EXPECT_NEAR(box.size.height, 80, 1e-3f);

    // A child sits relative to its parent's lower-left corner.
    Node* child = Node::create();
    child->setPosition(10, 0);
    parent->addChild(child);
    // The child's (10, 0) is (-10, -10) from the parent's anchor, which becomes (-20, -30) after
    // scaling and (-30, 20) after the turn, hence (70, 220).
    expectVec(child->convertToWorldSpace(Vec2(0, 0)), Vec2(70, 220), "child");
    expectVec(child->convertToNodeSpace(Vec2(70, 220)), Vec2(0, 0), "child back");

    // Anchors used by the game.
    const std::pair<Vec2, Vec2> anchors[] = {
        {Vec2(0, 0), Vec2(50, 60)}, {Vec2(0, 1), Vec2(50, 40)}, {Vec2(0.5f, 1), Vec2(40, 40)}};
    // The lower left is the position minus the anchor times the size: for (0.5, 1) and a size of
    // 20 that is (50 - 10, 60 - 20) = (40, 40).
    for (auto [anchor, lowerLeft] : anchors) {
        Node* n = Node::create();
        n->setContentSize(Size(20, 20));
        n->setAnchorPoint(anchor);
        n->setPosition(50, 60);
        scene_->addChild(n);
        expectVec(n->convertToWorldSpace(Vec2(0, 0)), lowerLeft, "anchor");
    }

    // Layers sit with their origin on their position.
    Layer* layer = Layer::create();
    layer->setPosition(10, 20);
    scene_->addChild(layer);
    // If a middle anchor shifted the layer as it does a sprite, its origin would land at (-310,
    // -548) instead.
    expectVec(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20), "layer");
    EXPECT_EQ(layer->getContentSize(), Size(640, 1136));
}

TEST_F(CoreNodes, SpritePicturesAndSizes) {
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    Sprite* s = Sprite::create("base.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
    EXPECT_EQ(s->getFileName(), "base.png");
    EXPECT_TRUE(s->setTexture("big.png"));
    EXPECT_EQ(s->getContentSize(), Size(200, 100));
    EXPECT_EQ(s->getFileName(), "big.png");
    // A failed change returns false and must leave the old picture, name and size all in place,
    // never a mix of the two.
    EXPECT_FALSE(s->setTexture("missing.png"));
    EXPECT_EQ(s->getFileName(), "big.png");
    EXPECT_EQ(s->getContentSize(), Size(200, 100));

    // Removing the cached texture leaves a sprite that shows it intact.
    scene_->addChild(s);
    // The cache entry goes while the sprite is on stage, so the sprite must keep the texture
    // usable by itself through the next frame. Removing a key that was never loaded must be
    // harmless too.
    TextureCache::instance().removeTextureForKey("big.png");
    TextureCache::instance().removeTextureForKey("never-loaded.png");
    h.advanceFrames(1);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_EQ(s->getTexture()->pixelWidth(), 200);
    EXPECT_EQ(s->getFileName(), "big.png");
}

TEST_F(CoreNodes, HorizontalFlipIsVisualOnly) {
    RecordingRenderer renderer;
    h.director().setRenderer(&renderer);
    Sprite* s = Sprite::create("big.png");
    s->setPosition(300, 400);
    scene_->addChild(s);
    Sprite* kid = Sprite::create("base.png");
    kid->setPosition(10, 10);
    s->addChild(kid);

    // Both values are taken before the flip, so the comparisons below show that it changes neither
    // the sprite's box nor its child's place.
    Rect before = s->getBoundingBox();
    Vec2 kidWorld = kid->convertToWorldSpace(Vec2(0, 0));
    s->setFlippedX(true);
    h.advanceFrames(1);
    // The renderer is a local of this test, so the director must let go of it before the test
    // returns. The recorded draws stay readable.
    h.director().setRenderer(nullptr);

    Rect after = s->getBoundingBox();
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    expectVec(kid->convertToWorldSpace(Vec2(0, 0)), kidWorld, "child unmoved");
    // The parent is drawn first and its child second, and the flip flag belongs to the parent's
    // draw alone.
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].picture, "big.png");
    EXPECT_TRUE(renderer.draws[0].flipX);
    // A 200 by 100 picture centred on (300, 400) spans (200, 350) to (400, 450). The quad keeps
    // its corner order, and mirroring is left to the renderer through flipX.
    expectVec(renderer.draws[0].quad.corners[0], Vec2(200, 350), "quad not mirrored");
    expectVec(renderer.draws[0].quad.corners[2], Vec2(400, 450), "quad not mirrored");
    EXPECT_EQ(renderer.draws[1].picture, "base.png");
    EXPECT_FALSE(renderer.draws[1].flipX);
}

TEST_F(CoreNodes, OpacityZeroDrawsNothingButKeepsItsChildren) {
    RecordingRenderer renderer;
    h.director().setRenderer(&renderer);
    Sprite* s = Sprite::create("big.png");
    scene_->addChild(s);
    s->addChild(Sprite::create("base.png"));
    s->setOpacity(0);
    h.advanceFrames(1);
    h.director().setRenderer(nullptr);
    // The sprite skips its own draw at opacity 0 but still visits its children. Its opacity is not
    // passed down, otherwise the child would vanish as well and the count would be 0.
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].picture, "base.png");
}

TEST_F(CoreNodes, ColourLayersFillTheWindow) {
    LayerColor* l = LayerColor::create(Color4B{10, 20, 30, 40});
    scene_->addChild(l);
    EXPECT_EQ(l->getContentSize(), Size(640, 1136));
    EXPECT_EQ(l->getColor(), (Color3B{10, 20, 30}));
    // The colour's fourth component becomes the layer's opacity, while getColor() returns just the
    // other three.
    EXPECT_EQ(l->getOpacity(), 40);
    expectVec(l->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0), "origin");
    LayerColor* part = LayerColor::create(Color4B{0, 0, 0, 255}, 100, 50);
    EXPECT_EQ(part->getContentSize(), Size(100, 50));
}
