#pragma once
// A picture from a file. Swapping the picture by file name adopts the new
// picture's size; flipping is visual only.

#include <string>

#include "engine/core/Node.h"
#include "engine/services/Texture.h"

namespace engine {

class Sprite : public Node {
public:
    // Null when the picture cannot be loaded.
    static Sprite* create(const std::string& fileName);
    // A sprite with no picture (draws nothing).
    static Sprite* create();
    static Sprite* createWithTexture(Texture* texture);
    bool init() override;
    bool initWithFile(const std::string& fileName);
    bool initWithTexture(Texture* texture);

    // Shows another picture; false (and no change) when it cannot be loaded.
    bool setTexture(const std::string& fileName);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // File name of the current picture ("" for none).
    const std::string& getFileName() const;

    void setFlippedX(bool f) { flippedX_ = f; }
    bool isFlippedX() const { return flippedX_; }

    void onEnter() override;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    std::string describePicture() const override { return getFileName(); }
    bool isFlippedForDump() const override { return flippedX_; }

protected:
    RefPtr<Texture> texture_;
    bool flippedX_ = false;
};

}  // namespace engine
