#pragma once
// Asset paths in the language folder, property lists and label texts.

#include <map>
#include <string>

#include "engine/services/Value.h"

class LocAssets {
public:
    // 0 "Localize/JP/", 1 "Localize/CN/", 2 "Localize/TW/"; others: no folder.
    enum LANGUAGE_TYPE { LANGUAGE_JP = 0, LANGUAGE_CN = 1, LANGUAGE_TW = 2 };

    // Made on first use (language fixed to CN, label texts read once).
    static LocAssets* getInstance();

    // The path inside the language folder when a file exists there, else
    // the path unchanged.
    std::string GetMappedLocalizedPath(std::string path);
    // Root array of the property list at the mapped path; empty when
    // missing or unreadable.
    engine::ValueVector getValueVectorFromFile(std::string path);
    // Reads the label-texts file (a dictionary) into the table.
    void ReadLanguageFiles();
    // The table's text for the key, else the caller's default.
    std::string GetLabelText(std::string key, std::string defaultText);

    const std::string& languageFolder() const { return folder_; }
    int language() const { return language_; }

private:
    LocAssets();
    std::string labelFile_;
    int language_ = LANGUAGE_CN;
    std::string folder_;
    std::map<std::string, std::string> labels_;
};
