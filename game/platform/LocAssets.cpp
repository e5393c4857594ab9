#include "platform/LocAssets.h"

#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"

namespace {
const char* folderOf(int language) {
    switch (language) {
        case LocAssets::LANGUAGE_JP: return "Localize/JP/";
        case LocAssets::LANGUAGE_CN: return "Localize/CN/";
        case LocAssets::LANGUAGE_TW: return "Localize/TW/";
        default: return "";
    }
}
}  // namespace

LocAssets::LocAssets() : labelFile_("label_texts.plist"), language_(LANGUAGE_CN), folder_(folderOf(language_)) {}

LocAssets* LocAssets::getInstance() {
    static LocAssets* instance = [] {
        auto* a = new LocAssets();
        a->ReadLanguageFiles();
        return a;
    }();
    return instance;
}

std::string LocAssets::GetMappedLocalizedPath(std::string path) {
    if (folder_.empty()) return path;
    std::string localized = folder_ + path;
    if (!engine::FileUtils::instance().locate(localized).empty()) return localized;
    return path;
}

engine::ValueVector LocAssets::getValueVectorFromFile(std::string path) {
    return engine::readPlistArray(GetMappedLocalizedPath(std::move(path)));
}

void LocAssets::ReadLanguageFiles() {
    labels_.clear();
    engine::ValueMap table = engine::readPlistMap(GetMappedLocalizedPath(labelFile_));
    for (const auto& [key, value] : table) labels_[key] = value.asString();
}

std::string LocAssets::GetLabelText(std::string key, std::string defaultText) {
    auto it = labels_.find(key);
    return it != labels_.end() ? it->second : defaultText;
}
