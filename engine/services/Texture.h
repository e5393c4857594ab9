#pragma once
// Pictures: decoded RGBA pixels shared between sprites through the cache.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

// Decoded picture: RGBA8888, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Turns a picture file into pixels. The SDL backend registers one
// (SDL2_image); tests may register their own.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual bool decode(const std::string& fullPath, Image& out) = 0;
    // Why the last decode() failed, for the cache's log line; empty when
    // there is nothing to add.
    virtual std::string failureReason() const { return {}; }
    // A decoder of the same kind for another thread, so that pictures can be
    // decoded ahead off the engine's thread; null (the default) when this one
    // must stay on it.
    virtual std::unique_ptr<ImageDecoder> newForWorker() const { return nullptr; }
};

class Texture : public Ref {
public:
    static Texture* createFromImage(const std::string& name, Image image);

    const std::string& name() const { return name_; }
    int pixelWidth() const { return image_.width; }
    int pixelHeight() const { return image_.height; }
    // Size in design points (one pixel per point).
    Size contentSize() const { return Size(float(image_.width), float(image_.height)); }
    // A picture from a file may have let its pixels go once uploaded; they
    // are decoded again here when asked for (empty if that fails).
    const Image& image() const;
    // Pixels of a texture made at run time (labels) may change; the
    // renderer re-uploads when the generation moves.
    void replaceImage(Image image) {
        if (backend_) backend_->pixelsChanging();
        image_ = std::move(image);
        fromFile_ = pixelsDropped_ = false;
        ++generation_;
    }
    // The renderer holds a copy now: a picture from a file lets its pixels
    // go (its size stays); others keep theirs.
    void uploaded();
    std::uint64_t generation() const { return generation_; }
    // Unique in the process and never reused, unlike the texture's address:
    // with generation() it names the pixels a frame showed.
    std::uint64_t id() const { return id_; }
    // What the pixels cover, worked out once per generation: whether every
    // pixel is opaque (alpha 255; false for an empty picture), and the
    // smallest rectangle holding every pixel that is not wholly
    // transparent (0 x 0 when none is).
    struct Coverage {
        bool opaque = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    const Coverage& coverage() const;
    bool opaque() const { return coverage().opaque; }

    // Opaque per-backend data (GPU texture); destroyed with the texture.
    struct BackendData {
        virtual ~BackendData() = default;
        // The pixels are about to be replaced (a frame not yet drawn may
        // still show the old ones).
        virtual void pixelsChanging() {}
    };
    BackendData* backendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<BackendData> d) { backend_ = std::move(d); }

private:
    friend class TextureCache;
    Texture(std::string name, Image image);
    std::string name_;
    mutable Image image_;
    bool fromFile_ = false;               // decoded by the cache from `name_`
    mutable bool pixelsDropped_ = false;  // let go after upload
    std::uint64_t generation_ = 0;
    std::uint64_t id_ = 0;
    // coverage() for the generation in coverageFor_ (none yet: ~0).
    mutable Coverage coverage_;
    mutable std::uint64_t coverageFor_ = ~std::uint64_t(0);
    std::unique_ptr<BackendData> backend_;
    std::vector<const void*> users_;  // scenes that showed it (see TextureCache)
};

// The texture cache: one texture per file name.
//
// Scenes that show a cached picture are noted as its users. Once the last of
// them is released, the picture leaves the cache as soon as nothing else
// holds it (dropReleased, run by the director after each frame's deferred
// release). Pictures loaded ahead with no scene to show them stay cached,
// and so does a cached picture a preload asks for, until it is asked for.
//
// Pictures a coming screen will show can be decoded ahead on a worker thread
// (preload); addImage then takes the decoded pixels, waiting for them if
// need be (one the worker has not reached yet goes first), and treats them
// exactly as its own decode. Textures themselves are only made and touched
// on the engine's thread.
class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache();

    void setDecoder(std::shared_ptr<ImageDecoder> decoder);
    ImageDecoder* decoder() const { return decoder_.get(); }

    // Loads (or returns the cached) texture for a file name relative to the
    // asset root. Null, with one log line, when the file is missing or
    // cannot be decoded. The cache holds one reference.
    Texture* addImage(const std::string& fileName);
    Texture* find(const std::string& fileName) const;
    // Drops the cache's reference; sprites that still show it keep theirs.
    // An absent name does nothing.
    void removeTextureForKey(const std::string& fileName);
    // Drops the cache's entry like removeTextureForKey; but while a scene
    // that showed the picture lives (one fading out, say), addImage hands
    // that same texture back instead of decoding the file a second time.
    void releaseTexture(const std::string& fileName);
    void removeAll();
    std::size_t size() const;

    // Starts decoding these pictures on the worker thread, in order; ones
    // cached, already asked for or not found are passed over, and one let
    // go of but still shown (releaseTexture) is kept for addImage as it is.
    // Nothing happens when the decoder cannot work off the engine's thread.
    void preload(const std::vector<std::string>& fileNames);
    // Pictures decoded ahead or being decoded, not yet taken by addImage.
    std::size_t preloadCount() const;
    // Waits until the worker has decoded every picture asked for.
    void finishPreloads();
    // Lets go of the pictures decoded ahead (or waiting for the worker, or
    // kept for a preload) that are not named here.
    void keepPreloadsOnly(const std::vector<std::string>& fileNames);

    // What the cache is asked and does, for tests and tools: every name
    // addImage is asked for, the pictures decoded on the engine's thread
    // (not ahead), those asked for before the worker had them ready (the
    // engine's thread waited), and the names given to preload that it
    // queued. Null stops the noting.
    struct Trace {
        std::vector<std::string> asked;
        std::vector<std::string> decodedHere;
        std::vector<std::string> waitedFor;
        std::vector<std::string> queued;
    };
    void setTrace(Trace* trace) { trace_ = trace; }

    // `user` (a scene) shows `texture`. Null for either does nothing.
    void noteUser(Texture* texture, const void* user);
    // `user` is gone: pictures it was the last user of may leave the cache.
    void releaseUser(const void* user);
    // Drops those pictures now held by the cache alone; the others wait.
    void dropReleased();

private:
    // One picture decoded ahead; the fields past `fullPath` are the worker's
    // until `done`.
    struct Preload {
        std::string fullPath;
        bool ok = false;
        std::string why;
        Image image;
        Texture::Coverage coverage;
        bool done = false;
    };

    TextureCache() = default;
    Texture* adopt(const std::string& fileName, bool decoded, Image image, const std::string& why,
                   const Texture::Coverage* coverage = nullptr);
    bool takePreload(const std::string& fileName, bool& ok, Image& image, std::string& why,
                     Texture::Coverage& coverage);
    void cancelPreloads();
    void work();

    std::shared_ptr<ImageDecoder> decoder_;
    std::unordered_map<std::string, RefPtr<Texture>> entries_;
    std::unordered_set<std::string> released_;  // names whose last user is gone
    std::unordered_set<std::string> wanted_;    // cached names a preload asked for
    // Let go by releaseTexture, kept for the scenes that still show them.
    std::unordered_map<std::string, RefPtr<Texture>> leaving_;
    // Of those, the ones a preload asked for: kept until addImage takes
    // them back into the cache or keepPreloadsOnly lets them go.
    std::unordered_map<std::string, RefPtr<Texture>> kept_;

    // Decoding ahead. The map and the queue are the engine thread's; the
    // mutex guards the queue and every Preload's results.
    std::unordered_map<std::string, std::shared_ptr<Preload>> preloads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, decoded_;
    std::deque<std::shared_ptr<Preload>> queue_;
    std::shared_ptr<Preload> busy_;  // the one the worker decodes now
    std::unique_ptr<ImageDecoder> workerDecoder_;
    std::thread worker_;
    bool stopping_ = false;
    Trace* trace_ = nullptr;
};

}  // namespace engine
