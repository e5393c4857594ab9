/*
 * Keeps one shared texture per file name and gets its pixels either by decoding on the calling
 * thread or from one worker thread that decodes ahead. addImage searches the cached entries, the
 * ones kept for a preload, those let go but still shown, then the preloads, and decodes the file
 * itself only as a last resort; both decode routes end in adopt. Scenes count as users:
 * releaseUser marks names whose last user left, and a later dropReleased frees those nothing else
 * holds. The mutex covers the queue, the busy slot and the decode results, while the texture maps
 * are used without it, so the calls that touch them belong on one thread.
 */
#include "engine/services/Texture.h"

#include <algorithm>
#include <atomic>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
const char* kTag = "TextureCache";
}

namespace {
std::atomic<std::uint64_t> nextTextureId{1};

// Scans the alpha bytes once for both answers. A 4 x 3 picture whose only visible pixels are at
// (1,0) and (2,2) gives x 1, y 0, w 2, h 3 and opaque false. A buffer too short for the stated
// size gives the default, not opaque and 0 x 0, so no read goes past its end.
Texture::Coverage coverageOf(const Image& img) {
    Texture::Coverage c;
    const int w = std::max(0, img.width), h = std::max(0, img.height);
    if (w == 0 || h == 0 || img.rgba.size() < std::size_t(w) * std::size_t(h) * 4) return c;
    bool opaque = true;
    // The edges start outside the picture, so the first visible pixel sets them all; right is
    // still -1 at the end when no pixel is visible.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = img.rgba.data() + std::size_t(y) * std::size_t(w) * 4;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t a = row[std::size_t(x) * 4 + 3];
            if (a != 255) opaque = false;
            if (a == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        // A row with nothing visible must not move the edges: its first and last are still -1.
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    c.opaque = opaque;
    if (right >= 0) {
        c.x = left;
        c.y = top;
        c.w = right - left + 1;
        c.h = bottom - top + 1;
    }
    return c;
}
}  // namespace

// Ids need only be distinct and order no other memory, so a relaxed increment is enough even with
// several threads making textures.
Texture::Texture(std::string name, Image image)
    : name_(std::move(name)), image_(std::move(image)), id_(nextTextureId.fetch_add(1, std::memory_order_relaxed)) {}

const Texture::Coverage& Texture::coverage() const {
    // coverageFor_ starts at the largest 64-bit value and generation_ at 0, so the first call does
    // the scan. That scan goes through image() and may therefore decode a file whose pixels were
    // dropped.
    if (coverageFor_ == generation_) return coverage_;
    coverage_ = coverageOf(image());
    coverageFor_ = generation_;
    return coverage_;
}

// The caller gets no reference of its own: to keep the texture it must take one, as adopt does
// with a RefPtr.
Texture* Texture::createFromImage(const std::string& name, Image image) {
    auto* t = new Texture(name, std::move(image));
    t->autorelease();
    return t;
}

const Image& Texture::image() const {
    if (!pixelsDropped_) return image_;
    // Cleared before the decode, so a failed attempt leaves an empty picture and is not repeated
    // at each call.
    pixelsDropped_ = false;
    const int w = image_.width, h = image_.height;
    ImageDecoder* decoder = TextureCache::instance().decoder();
    const std::string full = FileUtils::instance().locate(name_);
    Image again;
    // The file must still give the size the texture had, since pixelWidth() and pixelHeight() have
    // been reporting it since the drop. On a failure or another size the picture becomes empty and
    // both report 0.
    if (!decoder || full.empty() || !decoder->decode(full, again) || again.width != w || again.height != h) {
        ENGINE_LOGW(kTag, "picture \"%s\" cannot be decoded again", name_.c_str());
        again = Image();
    }
    image_ = std::move(again);
    return image_;
}

void Texture::uploaded() {
    // Only pictures made by adopt can be read from a file again; dropping the pixels of one made
    // at run time would lose them.
    if (!fromFile_ || pixelsDropped_) return;
    // Assigning a new vector gives the memory back, where clear() would keep the capacity. Width
    // and height stay for image() to compare with.
    image_.rgba = std::vector<std::uint8_t>();
    pixelsDropped_ = true;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. A decode under way is finished before the join returns.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// The worker uses workerDecoder_ without the lock, so it must have ended before that decoder is
// replaced. The next preload makes a new worker decoder and starts a new thread. Textures already
// cached stay.
void TextureCache::setDecoder(std::shared_ptr<ImageDecoder> decoder) {
    cancelPreloads();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    stopping_ = false;
    workerDecoder_.reset();
    decoder_ = std::move(decoder);
}

Texture* TextureCache::addImage(const std::string& fileName) {
    if (trace_) trace_->asked.push_back(fileName);
    if (auto it = entries_.find(fileName); it != entries_.end()) {
        released_.erase(fileName);  // asked for again: wanted after all
        // The preload's request is met, so from here the picture can leave again once its users
        // are gone.
        wanted_.erase(fileName);
        return it->second.get();
    }
    if (auto it = kept_.find(fileName); it != kept_.end()) {
        Texture* t = it->second.get();
        entries_.emplace(fileName, std::move(it->second));
        kept_.erase(it);
        return t;
    }
    // Handed out without going back into entries_: it stays reachable here only while it has
    // users, and once dropReleased lets it go the file is decoded anew.
    if (auto it = leaving_.find(fileName); it != leaving_.end()) return it->second.get();
    bool ok = false;
    Texture::Coverage coverage;
    Image image;
    std::string why;
    // A preload that failed counts as taken too: adopt logs the reason and returns null. Its
    // record is used up, so a later call tries the file again.
    if (takePreload(fileName, ok, image, why, coverage)) return adopt(fileName, ok, std::move(image), why, &coverage);
    const std::string full = FileUtils::instance().locate(fileName);
    if (full.empty()) {
        ENGINE_LOGW(kTag, "picture \"%s\" not found", fileName.c_str());
        return nullptr;
    }
    if (!decoder_) {
        ENGINE_LOGE(kTag, "picture \"%s\": no image decoder installed", fileName.c_str());
        return nullptr;
    }
    if (trace_) trace_->decodedHere.push_back(fileName);
    ok = decoder_->decode(full, image);
    if (!ok) why = decoder_->failureReason();
    return adopt(fileName, ok, std::move(image), why);
}

// Common end of both decode routes. Nothing is cached on failure, so the next addImage starts
// over.
Texture* TextureCache::adopt(const std::string& fileName, bool decoded, Image image, const std::string& why,
                             const Texture::Coverage* coverage) {
    if (!decoded) {
        ENGINE_LOGW(kTag, "picture \"%s\" cannot be decoded%s%s", fileName.c_str(), why.empty() ? "" : ": ",
                    why.c_str());
        return nullptr;
    }
    // The byte count must match exactly: 2 x 3 pixels need 24 bytes. The sides are widened before
    // multiplying, so the product is not limited to the int range.
    const std::size_t expected =
        image.width > 0 && image.height > 0 ? std::size_t(image.width) * std::size_t(image.height) * 4 : 0;
    if (expected == 0 || image.rgba.size() != expected) {
        ENGINE_LOGW(kTag, "picture \"%s\": decoder gave %dx%d with %zu bytes", fileName.c_str(), image.width,
                    image.height, image.rgba.size());
        return nullptr;
    }
    Texture* t = Texture::createFromImage(fileName, std::move(image));
    t->fromFile_ = true;
    if (coverage) {
        t->coverage_ = *coverage;
        // Stamped with the current generation, so coverage() takes the worker's result and skips
        // its own scan.
        t->coverageFor_ = t->generation_;
    }
    entries_.emplace(fileName, RefPtr<Texture>(t));
    return t;
}

// --- decoding ahead ------------------------------------------------------------------

void TextureCache::preload(const std::vector<std::string>& fileNames) {
    if (!decoder_) return;
    if (!workerDecoder_) {
        workerDecoder_ = decoder_->newForWorker();
        if (!workerDecoder_) return;
    }
    bool queued = false;
    for (const std::string& name : fileNames) {
        if (kept_.count(name)) continue;
        if (auto l = leaving_.find(name); l != leaving_.end()) {
            // Let go of, but still shown by a scene fading out: kept for
            // the screen that asks for it, not decoded a second time.
            kept_.emplace(name, l->second);
            continue;
        }
        if (entries_.count(name)) {
            wanted_.insert(name);  // kept past its last user until asked for
            continue;
        }
        // A name given twice, or still pending from an earlier call, is queued once.
        if (preloads_.count(name)) continue;
        const std::string full = FileUtils::instance().locate(name);
        if (full.empty()) continue;  // addImage says so when it is shown
        auto p = std::make_shared<Preload>();
        p->fullPath = full;
        preloads_.emplace(name, p);
        if (trace_) trace_->queued.push_back(name);
        // Locked for each name and not around the file lookups, so a running worker can already
        // take the first names while later ones are being located.
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(p));
        queued = true;
    }
    if (!queued) return;
    // Started at the first need, and again after setDecoder has joined the old one. A notify sent
    // before the thread waits is not lost, as work() tests the queue before sleeping.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
}

void TextureCache::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        // Leaving the queue and becoming busy_ happen under one lock, so waiters never find a
        // picture in neither place before it is done. busy_ also keeps the record alive if its
        // name is dropped from preloads_ meanwhile.
        busy_ = std::move(queue_.front());
        queue_.pop_front();
        const std::string path = busy_->fullPath;
        lock.unlock();
        Image image;
        const bool ok = workerDecoder_->decode(path, image);
        std::string why = ok ? std::string() : workerDecoder_->failureReason();
        // Worked out here, off the engine's thread: the renderer copies an
        // opaque picture instead of blending it, and leaves out what is
        // wholly transparent.
        const Texture::Coverage coverage = ok ? coverageOf(image) : Texture::Coverage();
        lock.lock();
        busy_->ok = ok;
        busy_->why = std::move(why);
        busy_->image = std::move(image);
        busy_->coverage = coverage;
        busy_->done = true;
        // Emptied before the notify, because cancelPreloads and finishPreloads wait for busy_ to
        // be null.
        busy_.reset();
        decoded_.notify_all();
    }
}

// Returns false only when the name was not preloaded; a failed decode returns true with ok false.
bool TextureCache::takePreload(const std::string& fileName, bool& ok, Image& image, std::string& why,
                               Texture::Coverage& coverage) {
    auto it = preloads_.find(fileName);
    if (it == preloads_.end()) return false;
    std::shared_ptr<Preload> p = std::move(it->second);
    preloads_.erase(it);
    std::unique_lock<std::mutex> lock(mutex_);
    if (trace_ && !p->done) trace_->waitedFor.push_back(fileName);
    if (!p->done && busy_ != p) {
        // Not started yet: it goes next, and the engine's thread waits for
        // it rather than decode it beside the worker.
        auto q = std::find(queue_.begin(), queue_.end(), p);
        // With the worker on z and a, b, c queued, asking for c makes the queue c, a, b, so the
        // wait lasts for z and c only. A picture already in front needs no move.
        if (q != queue_.begin() && q != queue_.end()) {
            queue_.erase(q);
            queue_.push_front(p);
        }
    }
    // This ends only if the worker still gets to p. Code that takes a waiting record out of queue_
    // must therefore drop it from preloads_ too, as cancelPreloads, keepPreloadsOnly and
    // removeTextureForKey do.
    decoded_.wait(lock, [&] { return p->done; });
    ok = p->ok;
    image = std::move(p->image);
    why = std::move(p->why);
    coverage = p->coverage;
    return true;
}

// Waits out the decode under way, so the worker is idle on return.
void TextureCache::cancelPreloads() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.clear();
    decoded_.wait(lock, [this] { return !busy_; });
    lock.unlock();
    preloads_.clear();
}

std::size_t TextureCache::preloadCount() const { return preloads_.size(); }

void TextureCache::keepPreloadsOnly(const std::vector<std::string>& fileNames) {
    if (preloads_.empty() && wanted_.empty() && kept_.empty()) return;
    const std::unordered_set<std::string> keep(fileNames.begin(), fileNames.end());
    // This only lifts the protection: the texture goes at a later dropReleased, if its name is
    // still in released_ and nothing else holds it.
    for (auto it = wanted_.begin(); it != wanted_.end();) it = keep.count(*it) ? std::next(it) : wanted_.erase(it);
    for (auto it = kept_.begin(); it != kept_.end();) it = keep.count(it->first) ? std::next(it) : kept_.erase(it);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = preloads_.begin(); it != preloads_.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        // A decode under way finishes into nothing.
        if (auto q = std::find(queue_.begin(), queue_.end(), it->second); q != queue_.end()) queue_.erase(q);
        it = preloads_.erase(it);
    }
}

void TextureCache::finishPreloads() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Results stay in preloads_ for addImage to take.
    decoded_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

Texture* TextureCache::find(const std::string& fileName) const {
    auto it = entries_.find(fileName);
    return it == entries_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& fileName) {
    if (auto p = preloads_.find(fileName); p != preloads_.end()) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (auto q = std::find(queue_.begin(), queue_.end(), p->second); q != queue_.end()) queue_.erase(q);
        lock.unlock();
        preloads_.erase(p);  // a decode under way finishes into nothing
    }
    wanted_.erase(fileName);
    kept_.erase(fileName);
    auto it = entries_.find(fileName);
    if (it == entries_.end()) return;
    ENGINE_LOGD(kTag, "removed \"%s\"", fileName.c_str());
    // Holds the texture until the end of the function: fileName may be that texture's own name,
    // which the erases below still read.
    RefPtr<Texture> keep = std::move(it->second);
    entries_.erase(it);
    released_.erase(fileName);
    leaving_.erase(fileName);
}

void TextureCache::releaseTexture(const std::string& fileName) {
    auto it = entries_.find(fileName);
    RefPtr<Texture> shown;
    // Referenced before the removal, which may drop the last other reference. It goes into
    // leaving_ afterwards because removeTextureForKey erases that name there.
    if (it != entries_.end() && !it->second->users_.empty()) shown = it->second;
    removeTextureForKey(fileName);
    if (shown) leaving_.emplace(fileName, std::move(shown));
}

void TextureCache::removeAll() {
    cancelPreloads();
    auto old = std::move(entries_);
    entries_.clear();
    released_.clear();
    wanted_.clear();
    leaving_.clear();
    kept_.clear();
    for (const auto& e : old) ENGINE_LOGD(kTag, "removed \"%s\"", e.first.c_str());
}

void TextureCache::noteUser(Texture* texture, const void* user) {
    if (!texture || !user) return;
    auto& users = texture->users_;
    // Each user is listed once, so the single erase in releaseUser removes it fully. Users are
    // only compared by address, never followed.
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
}

// Frees no texture: names left without users go into released_ and wait for dropReleased.
void TextureCache::releaseUser(const void* user) {
    if (!user) return;
    for (auto& [name, texture] : entries_) {
        auto& users = texture->users_;
        auto it = std::find(users.begin(), users.end(), user);
        if (it == users.end()) continue;
        users.erase(it);
        if (users.empty()) released_.insert(name);
    }
    for (auto& [name, texture] : leaving_) {
        auto& users = texture->users_;
        users.erase(std::remove(users.begin(), users.end(), user), users.end());
    }
}

void TextureCache::dropReleased() {
    // Done first because a texture that came back through kept_ can be in both leaving_ and
    // entries_; the extra reference would keep its count above 1 in the loop below.
    for (auto it = leaving_.begin(); it != leaving_.end();) {
        if (it->second->users_.empty()) {
            RefPtr<Texture> keep = std::move(it->second);
            it = leaving_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = released_.begin(); it != released_.end();) {
        auto e = entries_.find(*it);
        if (e == entries_.end() || !e->second->users_.empty()) {
            it = released_.erase(it);  // gone already, or shown again
        } else if (wanted_.count(*it)) {
            // The name stays in released_, so the picture is looked at again once addImage or
            // keepPreloadsOnly has cleared the wish.
            ++it;  // a coming screen shows it
        } else if (e->second->getReferenceCount() == 1) {
            ENGINE_LOGD(kTag, "released \"%s\" (no scene shows it)", it->c_str());
            RefPtr<Texture> keep = std::move(e->second);
            entries_.erase(e);
            it = released_.erase(it);
        } else {
            ++it;  // still held elsewhere
        }
    }
}

std::size_t TextureCache::size() const { return entries_.size(); }

}  // namespace engine
