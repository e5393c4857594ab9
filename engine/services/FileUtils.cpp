/*
 * Turns asset names into paths of existing files, reads whole files, and settles the folder for
 * user data. A relative name is checked for climbing, then tried against each search path and the
 * asset root, and the string and byte getters pass the path found to readFile. The folder settings
 * are shared under one mutex, which is held just long enough to copy or change them, never during
 * file access. The two static readers take a full path and use none of that state.
 */
#include "engine/services/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/services/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

const char* kTag = "FileUtils";

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string defaultAssetRoot() {
    std::string env = envOrEmpty("LUMBRAVA_ASSETS");
    // An unset and an empty variable are treated alike: both fall through to the folder of the
    // executable.
    if (!env.empty()) return fs::path(env).lexically_normal().string();
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc link the root is relative, so it depends on the working directory.
    if (ec) return "assets";
    fs::path dir = exe.parent_path();
    fs::path beside = dir / "assets";
    if (fs::is_directory(beside, ec)) return beside.string();
    // For /opt/g/bin/app this gives /opt/g/assets once /opt/g/bin/assets is found not to be a
    // folder. It is returned without checking that it exists.
    return (dir.parent_path() / "assets").string();
}

// True when the relative path stays inside its base: ".." never climbs
// above the starting folder.
bool staysInside(const std::string& relative) {
    // Counts folders below the start, by the text of the path alone. "a/../b" goes 1, 0, 1 and
    // passes; "a/../../b" reaches -1 and is refused, even though it names a folder again
    // afterwards.
    int depth = 0;
    for (const auto& part : fs::path(relative)) {
        const std::string s = part.string();
        if (s.empty() || s == ".") continue;
        if (s == "..") {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

bool isFile(const fs::path& p) {
    // The error_code overload makes a missing or unreachable path a plain false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() : root_(defaultAssetRoot()) {}

void FileUtils::setAssetRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    root_ = path;
}

std::string FileUtils::assetRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return root_;
}

void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(path);
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::clearSearchPaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
}

std::string FileUtils::find(const std::string& relative, bool quiet) const {
    if (relative.empty()) return {};
    // A std::string can carry a NUL but the system stops reading a path there, so the name opened
    // would differ from the name checked.
    if (relative.find('\0') != std::string::npos) {
        if (!quiet) ENGINE_LOGW(kTag, "refused file name with a NUL byte");
        return {};
    }
    fs::path p(relative);
    // An absolute name skips the search paths and the climbing check, and is returned as given,
    // not normalised.
    if (p.is_absolute()) return isFile(p) ? relative : std::string();
    if (!staysInside(relative)) {
        if (!quiet) ENGINE_LOGW(kTag, "refused \"%s\": it leaves the asset folder", relative.c_str());
        return {};
    }
    std::string root;
    std::vector<std::string> paths;
    {
        // Copying the settings lets the disk be probed without the lock; a change made meanwhile
        // counts from the next lookup.
        std::lock_guard<std::mutex> lock(mutex_);
        root = root_;
        paths = searchPaths_;
    }
    for (const auto& sp : paths) {
        fs::path base(sp);
        // With root /g/assets and search path "hd", "ui/a.png" is tried as /g/assets/hd/ui/a.png,
        // then as /g/assets/ui/a.png. The first regular file wins, so a search path can override a
        // file of the root.
        if (base.is_relative()) base = fs::path(root) / base;
        fs::path candidate = base / p;
        if (isFile(candidate)) return candidate.lexically_normal().string();
    }
    fs::path candidate = fs::path(root) / p;
    if (isFile(candidate)) return candidate.lexically_normal().string();
    return {};
}

bool FileUtils::isFileExist(const std::string& relative) const { return !find(relative, false).empty(); }

std::string FileUtils::fullPathForFilename(const std::string& relative) const { return find(relative, false); }

std::string FileUtils::locate(const std::string& relative) const { return find(relative, true); }

bool FileUtils::readFile(const std::string& fullPath, std::string& out) {
    out.clear();
    if (fullPath.empty() || !isFile(fullPath)) return false;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg reports failure as -1, which must not reach the resize below as a huge unsigned size.
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    // An empty file succeeds without a read. A short read sets the stream's fail state, so the
    // partly filled buffer is cleared and never handed out.
    if (size > 0 && !in.read(out.data(), size)) {
        out.clear();
        return false;
    }
    return true;
}

FileUtils::Read FileUtils::readFileAtMost(const std::string& fullPath, std::size_t maxBytes, std::string& out,
                                          std::uint64_t* size) {
    out.clear();
    if (size) *size = 0;
    if (fullPath.empty() || fullPath.find('\0') != std::string::npos) return Read::Missing;
    struct stat st {};
    if (::stat(fullPath.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Read::Missing : Read::Failed;
    if (!S_ISREG(st.st_mode)) return Read::NotARegularFile;
    if (size) *size = std::uint64_t(st.st_size);
    if (std::uint64_t(st.st_size) > maxBytes) return Read::TooLarge;
    // Not blocking: the name may have become a pipe since the check.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Read::Failed;
    Read result = Read::Ok;
    // The checks are repeated on the open descriptor, because the path may by now name a different
    // file from the one stat saw.
    if (::fstat(fd, &st) != 0) result = Read::Failed;
    else if (!S_ISREG(st.st_mode)) result = Read::NotARegularFile;
    else if (std::uint64_t(st.st_size) > maxBytes) result = Read::TooLarge;
    if (size && result != Read::Failed) *size = std::uint64_t(st.st_size);
    if (result == Read::Ok) {
        out.reserve(std::size_t(st.st_size));
        // The file may grow while it is read: never past the limit.
        char buf[65536];
        while (true) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before any data arrived; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = Read::Failed;
                break;
            }
            if (n == 0) break;
            // The test comes before the append, so `out` never exceeds the limit. With a limit of
            // 100 and 90 bytes held, 10 more still fit, while 20 more give TooLarge and a reported
            // size of at least 110.
            if (out.size() + std::size_t(n) > maxBytes) {
                result = Read::TooLarge;
                if (size) *size = std::max<std::uint64_t>(*size, out.size() + std::size_t(n));
                break;
            }
            out.append(buf, std::size_t(n));
        }
    }
    ::close(fd);
    if (result != Read::Ok) {
        // Clearing alone would keep the capacity, so the buffer is also asked to give back its
        // memory.
        out.clear();
        out.shrink_to_fit();
    }
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& relative) const {
    std::string out;
    // The result can be ignored: readFile rejects the empty path of a failed lookup and leaves
    // `out` empty on every failure. Callers therefore cannot tell a missing file from an empty
    // one.
    readFile(find(relative, false), out);
    return out;
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& relative) const {
    std::string s = getStringFromFile(relative);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void FileUtils::setUserDataDir(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    userDataDir_ = path;
}

std::string FileUtils::userDataDir() const {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dir = userDataDir_;
    }
    // The default is worked out on each call and not stored, so a later change of the environment
    // takes effect.
    if (dir.empty()) {
        std::string xdg = envOrEmpty("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME is ignored, as it would move the data with the working
        // directory.
        if (!xdg.empty() && fs::path(xdg).is_absolute()) {
            dir = (fs::path(xdg) / "lumbrava").string();
        } else {
            std::string home = envOrEmpty("HOME");
            if (home.empty()) {
                // Without HOME the user database is asked, and failing that the working directory
                // is used.
                if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
            }
            if (home.empty()) home = ".";
            dir = (fs::path(home) / ".local" / "share" / "lumbrava").string();
        }
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        // A failure is only logged and the path is returned regardless, so callers must expect
        // that opening a file in it can fail.
        if (ec) ENGINE_LOGE(kTag, "cannot create data folder \"%s\": %s", dir.c_str(), ec.message().c_str());
    }
    return dir;
}

}  // namespace engine
