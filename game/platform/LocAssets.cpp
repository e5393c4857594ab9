/*
 * Resolves asset paths against a language folder and serves label texts from a table held in
 * memory. The first getInstance call builds the one object and reads the label file, so later text
 * lookups touch no file. Both kinds of lookup fall back: a path with no localized file comes back
 * as given, and an unknown key gives the caller's default.
 */
#include "platform/LocAssets.h"

#include "engine/core/Label.h"
#include "engine/services/FieldReport.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"
#include "engine/services/StringUtils.h"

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

// Members are initialised in the order they are declared, so language_ must stay declared before
// folder_, which is worked out from it.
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
    // With the CN folder, "a.png" is tried as "Localize/CN/a.png" first.
    if (!engine::FileUtils::instance().locate(localized).empty()) return localized;
    return path;
}

engine::ValueVector LocAssets::getValueVectorFromFile(std::string path) {
    return engine::readPlistArray(GetMappedLocalizedPath(std::move(path)));
}

void LocAssets::ReadLanguageFiles() {
    // Clearing first means a second read also drops keys that have left the file.
    labels_.clear();
    const std::string file = GetMappedLocalizedPath(labelFile_);
    engine::ValueMap table = engine::readPlistMap(file);
    engine::FieldReport report("LocAssets", file);
    for (const auto& [key, value] : table) {
        std::string text = value.asString();
        // Text that is not UTF-8 is left out, so the caller's default shows.
        if (!engine::isValidUtf8(text)) {
            report.bad(key, "is not UTF-8 text; the caller's default used");
            continue;
        }
        // The limit counts characters while keep counts bytes, so the cut does not split a
        // multi-byte character.
        const std::size_t keep = engine::utf8PrefixBytes(text, engine::kLabelMaxChars);
        if (keep < text.size()) {
            report.bad(key, "has " + std::to_string(text.size()) + " bytes, cut to its first " +
                                std::to_string(engine::kLabelMaxChars) + " characters, the limit");
            text.resize(keep);
        }
        labels_[key] = std::move(text);
    }
}

std::string LocAssets::GetLabelText(std::string key, std::string defaultText) {
    auto it = labels_.find(key);
    return it != labels_.end() ? it->second : defaultText;
}
