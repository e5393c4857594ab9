#pragma once
// Scenes and layers: full-window nodes whose origin sits on their position.

#include "engine/core/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    // Pictures this scene was the last to show leave the texture cache.
    ~Scene() override;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

// A full-window rectangle of one RGBA colour. Never takes touches.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
};

}  // namespace engine
