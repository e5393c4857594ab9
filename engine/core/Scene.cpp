/*
 * Builds scenes, layers and colour layers at window size, and draws the coloured rectangle. The
 * create() functions pass a new object and its init step to createWith(), so callers get an
 * autoreleased object or null. LayerColor stores its colour in the node's own colour and opacity,
 * and draw() reads the displayed values back.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/services/Texture.h"

namespace engine {

namespace {
void makeFullWindow(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() { return createWith(new Scene(), &Scene::init); }

bool Scene::init() {
    makeFullWindow(this);
    return true;
}

Scene::~Scene() { TextureCache::instance().releaseUser(this); }

Layer* Layer::create() { return createWith(new Layer(), &Layer::init); }

bool Layer::init() {
    makeFullWindow(this);
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith(new LayerColor(), &LayerColor::initWithColor, color, width, height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which has just set the size to the full window.
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& w) {
    if (displayedOpacity_ == 0) return;
    Quad q;
    // Corners go round the rectangle from the node's origin; mapping each one through w carries
    // rotation into the quad.
    q.corners[0] = w.apply({0, 0});
    q.corners[1] = w.apply({contentSize_.width, 0});
    q.corners[2] = w.apply({contentSize_.width, contentSize_.height});
    q.corners[3] = w.apply({0, contentSize_.height});
    renderer.drawSolid(q, Color4B{displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_});
}

}  // namespace engine
