#include "engine/services/Texture.h"

#include <algorithm>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
const char* kTag = "TextureCache";
}

Texture* Texture::createFromImage(const std::string& name, Image image) {
    auto* t = new Texture(name, std::move(image));
    t->autorelease();
    return t;
}

const Image& Texture::image() const {
    if (!pixelsDropped_) return image_;
    pixelsDropped_ = false;
    const int w = image_.width, h = image_.height;
    ImageDecoder* decoder = TextureCache::instance().decoder();
    const std::string full = FileUtils::instance().locate(name_);
    Image again;
    if (!decoder || full.empty() || !decoder->decode(full, again) || again.width != w || again.height != h) {
        ENGINE_LOGW(kTag, "picture \"%s\" cannot be decoded again", name_.c_str());
        again = Image();
    }
    image_ = std::move(again);
    return image_;
}

void Texture::uploaded() {
    if (!fromFile_ || pixelsDropped_) return;
    image_.rgba = std::vector<std::uint8_t>();
    pixelsDropped_ = true;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::setDecoder(std::shared_ptr<ImageDecoder> decoder) { decoder_ = std::move(decoder); }

Texture* TextureCache::addImage(const std::string& fileName) {
    if (auto it = entries_.find(fileName); it != entries_.end()) {
        released_.erase(fileName);  // asked for again: wanted after all
        return it->second.get();
    }
    const std::string full = FileUtils::instance().locate(fileName);
    if (full.empty()) {
        ENGINE_LOGW(kTag, "picture \"%s\" not found", fileName.c_str());
        return nullptr;
    }
    if (!decoder_) {
        ENGINE_LOGE(kTag, "picture \"%s\": no image decoder installed", fileName.c_str());
        return nullptr;
    }
    Image image;
    if (!decoder_->decode(full, image)) {
        const std::string why = decoder_->failureReason();
        ENGINE_LOGW(kTag, "picture \"%s\" cannot be decoded%s%s", fileName.c_str(), why.empty() ? "" : ": ",
                    why.c_str());
        return nullptr;
    }
    const std::size_t expected =
        image.width > 0 && image.height > 0 ? std::size_t(image.width) * std::size_t(image.height) * 4 : 0;
    if (expected == 0 || image.rgba.size() != expected) {
        ENGINE_LOGW(kTag, "picture \"%s\": decoder gave %dx%d with %zu bytes", fileName.c_str(), image.width,
                    image.height, image.rgba.size());
        return nullptr;
    }
    Texture* t = Texture::createFromImage(fileName, std::move(image));
    t->fromFile_ = true;
    entries_.emplace(fileName, RefPtr<Texture>(t));
    return t;
}

Texture* TextureCache::find(const std::string& fileName) const {
    auto it = entries_.find(fileName);
    return it == entries_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& fileName) {
    auto it = entries_.find(fileName);
    if (it == entries_.end()) return;
    ENGINE_LOGD(kTag, "removed \"%s\"", fileName.c_str());
    RefPtr<Texture> keep = std::move(it->second);
    entries_.erase(it);
    released_.erase(fileName);
}

void TextureCache::removeAll() {
    auto old = std::move(entries_);
    entries_.clear();
    released_.clear();
    for (const auto& e : old) ENGINE_LOGD(kTag, "removed \"%s\"", e.first.c_str());
}

void TextureCache::noteUser(Texture* texture, const void* user) {
    if (!texture || !user) return;
    auto& users = texture->users_;
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
}

void TextureCache::releaseUser(const void* user) {
    if (!user) return;
    for (auto& [name, texture] : entries_) {
        auto& users = texture->users_;
        auto it = std::find(users.begin(), users.end(), user);
        if (it == users.end()) continue;
        users.erase(it);
        if (users.empty()) released_.insert(name);
    }
}

void TextureCache::dropReleased() {
    for (auto it = released_.begin(); it != released_.end();) {
        auto e = entries_.find(*it);
        if (e == entries_.end() || !e->second->users_.empty()) {
            it = released_.erase(it);  // gone already, or shown again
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
