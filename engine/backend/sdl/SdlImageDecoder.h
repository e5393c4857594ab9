#pragma once
// Picture decoding through SDL2_image (PNG, JPEG, ...). Needs no window.

#include "engine/services/Texture.h"

namespace engine {

class SdlImageDecoder : public ImageDecoder {
public:
    bool decode(const std::string& fullPath, Image& out) override;
};

// Registers an SdlImageDecoder with the texture cache.
void installSdlImageDecoder();

}  // namespace engine
