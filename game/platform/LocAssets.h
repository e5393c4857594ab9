#pragma once
// Asset paths in the language folder, property lists and label texts.

#include <string>
#include <unordered_map>

#include "engine/services/Value.h"

class LocAssets {
public:
    static LocAssets* getInstance();

    // The path inside the language folder when a file exists there, else
    // the path unchanged.
    std::string GetMappedLocalizedPath(std::string path);
    // Root array of the property list at the mapped path; empty when
    // missing or unreadable.
    engine::ValueVector getValueVectorFromFile(std::string path);
    void ReadLanguageFiles();
    // The table's text for the key, else the caller's default.
    std::string GetLabelText(std::string key, std::string defaultText);

    const std::string& languageFolder() const { return folder_; }

private:
    LocAssets();
    std::string folder_;
    std::unordered_map<std::string, std::string> labels_;
};
