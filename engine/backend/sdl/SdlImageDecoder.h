#pragma once
// Picture decoding through SDL2_image: PNG, JPEG, GIF and BMP. Needs no
// window.
//
// The size in the file's header is read first; a picture larger than the
// caps below is refused before any pixel memory is taken (a few bytes of
// header can claim gigabytes). Other formats are refused too, as their size
// is not checked.

#include <memory>
#include <string>

#include "engine/services/Texture.h"

namespace engine {

// At most this many pixels on either side...
inline constexpr long long kMaxPictureSide = 8192;
// ...and this many in all (64 MB as RGBA: 4096 x 4096, 8192 x 2048).
inline constexpr long long kMaxPicturePixels = 4096LL * 4096;

class SdlImageDecoder : public ImageDecoder {
public:
    bool decode(const std::string& fullPath, Image& out) override;
    std::string failureReason() const override { return failure_; }
    // SDL_image decodes from any thread; each thread has its own decoder.
    std::unique_ptr<ImageDecoder> newForWorker() const override { return std::make_unique<SdlImageDecoder>(); }

private:
    std::string failure_;
};

// Registers an SdlImageDecoder with the texture cache.
void installSdlImageDecoder();

}  // namespace engine
