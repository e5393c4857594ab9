#pragma once
// Asset lookup and whole-file reads.
//
// Relative names are looked up in the search paths (in the order they were
// added), then under the asset root. A relative name that climbs out of its
// base with ".." is refused. Absolute names are used as they stand.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    // Default: $LUMBRAVA_ASSETS, else <exe dir>/assets, else <exe dir>/../assets.
    void setAssetRoot(const std::string& path);
    std::string assetRoot() const;

    // A relative search path is taken under the asset root.
    void addSearchPath(const std::string& path);
    std::vector<std::string> searchPaths() const;
    void clearSearchPaths();

    bool isFileExist(const std::string& relative) const;
    // Full path of an existing file; empty when not found.
    std::string fullPathForFilename(const std::string& relative) const;
    // As fullPathForFilename, but logs nothing (for callers that log their
    // own line about the file).
    std::string locate(const std::string& relative) const;

    // Whole file contents; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& relative) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& relative) const;
    // Reads a file by full path; false when it cannot be read.
    static bool readFile(const std::string& fullPath, std::string& out);

    enum class Read { Ok, Missing, NotARegularFile, TooLarge, Failed };
    // Reads a regular file whole when it holds at most `maxBytes` bytes; a
    // larger one is refused before anything is read. Devices, pipes and
    // folders are refused without reading (a pipe with no writer would
    // block, a device may never end). `size` gets the file's size when known.
    static Read readFileAtMost(const std::string& fullPath, std::size_t maxBytes, std::string& out,
                               std::uint64_t* size = nullptr);

    // Where progress lives. An empty path restores the default:
    // $XDG_DATA_HOME/lumbrava, else ~/.local/share/lumbrava. Created when missing.
    void setUserDataDir(const std::string& path);
    std::string userDataDir() const;

private:
    FileUtils();
    std::string find(const std::string& relative, bool quiet) const;

    mutable std::mutex mutex_;
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string userDataDir_;
};

}  // namespace engine
