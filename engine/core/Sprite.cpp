/*
 * Loads a picture through the texture cache, sizes the node to it and draws it as one quad. The
 * file-name and texture paths all end in setTexture(Texture*), which holds the reference, adopts
 * the size and tells the cache which scene uses the picture.
 */
#include "engine/core/Sprite.h"

#include "engine/render/Renderer.h"

namespace engine {

namespace {
// getFileName() returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoFile;
}

Sprite* Sprite::create(const std::string& fileName) {
    return createWith(new Sprite(), &Sprite::initWithFile, fileName);
}

Sprite* Sprite::create() { return createWith(new Sprite(), &Sprite::init); }

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createWith(new Sprite(), &Sprite::initWithTexture, texture);
}

bool Sprite::init() {
    anchor_ = Vec2(0.5f, 0.5f);
    return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
    Texture* t = TextureCache::instance().addImage(fileName);
    return t && initWithTexture(t);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture || !init()) return false;
    setTexture(texture);
    return true;
}

bool Sprite::setTexture(const std::string& fileName) {
    Texture* t = TextureCache::instance().addImage(fileName);
    if (!t) return false;
    setTexture(t);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    // The assignment retains the new picture before it releases the old one, so setting the same
    // picture again cannot free it.
    texture_ = texture;
    setContentSize(texture ? texture->contentSize() : Size());
    TextureCache::instance().noteUser(texture, getScene());
}

void Sprite::onEnter() {
    Node::onEnter();
    // The picture may have been set before the sprite joined this scene, so its use is noted again
    // on entry.
    TextureCache::instance().noteUser(texture_.get(), getScene());
}

const std::string& Sprite::getFileName() const { return texture_ ? texture_->name() : kNoFile; }

void Sprite::draw(Renderer& renderer, const Affine& w) {
    if (!texture_ || displayedOpacity_ == 0) return;
    Quad q;
    q.corners[0] = w.apply({0, 0});
    q.corners[1] = w.apply({contentSize_.width, 0});
    q.corners[2] = w.apply({contentSize_.width, contentSize_.height});
    q.corners[3] = w.apply({0, contentSize_.height});
    // The source is the whole picture in pixels, while the corners use the node's content size;
    // the two may differ.
    PixelRect src{0, 0, float(texture_->pixelWidth()), float(texture_->pixelHeight())};
    renderer.drawTexture(texture_.get(), src, q,
                         Color4B{displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_},
                         flippedX_);
}

}  // namespace engine
