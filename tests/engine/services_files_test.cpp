// File lookup under the asset root and search paths; the user data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/AssetRoot.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "services_test_util.h"

using engine::FileUtils;
using engine::LogCapture;
using services_test::TempDir;

namespace {

// root_ must be declared before assetRoot_, whose initializer reads its path; members are also
// destroyed in reverse, so the override goes before the folder. FileUtils is one object for the
// whole process, so search paths and the user data folder set by a test outlive the fixture unless
// the test resets them.
class ServicesFiles : public ::testing::Test {
protected:
    static FileUtils& fu() { return FileUtils::instance(); }

    TempDir root_;
    test_support::AssetRootOverride assetRoot_{root_.path()};
};

// Sets an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, since the pointer from getenv may not survive a
    // change to the environment. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, which is different from existing
        // with no text: the first is unset again, the second is set back to empty.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(ServicesFiles, FindsFilesUnderTheRootAndReadsThemWhole) {
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // just "a". The reads below must return all five bytes.
    const std::string bytes("a\0b\nc", 5);
    root_.write("Stage_1.plist", bytes);
    root_.write("sub/dir/pic.png", "png");

    EXPECT_TRUE(fu().isFileExist("Stage_1.plist"));
    EXPECT_TRUE(fu().isFileExist("sub/dir/pic.png"));
    // Dots inside a path are fine as long as it stays under the root.
    EXPECT_TRUE(fu().isFileExist("./sub/dir/../dir/pic.png"));
    EXPECT_FALSE(fu().isFileExist("missing.png"));
    EXPECT_FALSE(fu().isFileExist("sub/dir")) << "a folder is not a file";
    EXPECT_FALSE(fu().isFileExist(""));

    EXPECT_EQ(fu().fullPathForFilename("Stage_1.plist"), root_.file("Stage_1.plist"));
    EXPECT_EQ(fu().fullPathForFilename("missing.png"), "");
    EXPECT_EQ(fu().getStringFromFile("Stage_1.plist"), bytes);
    EXPECT_EQ(fu().getDataFromFile("Stage_1.plist"), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // A missing file gives an empty result, the same as an empty file would. Callers that must
    // tell them apart can use readFileAtMost.
    EXPECT_EQ(fu().getStringFromFile("missing.png"), "");
    EXPECT_TRUE(fu().getDataFromFile("missing.png").empty());
}

TEST_F(ServicesFiles, BoundedReadsTakeOnlyRegularFilesUpToTheLimit) {
    using Read = FileUtils::Read;
    // The limit itself is allowed: 1000 bytes are read, 1001 are refused.
    const std::size_t limit = 1000;
    root_.write("small.txt", "abc");
    root_.write("empty.txt", "");
    root_.write("at_limit.txt", std::string(limit, 'x'));
    root_.write("over_limit.txt", std::string(limit + 1, 'x'));
    root_.write("folder/inside.txt", "x");
    ASSERT_EQ(mkfifo(root_.file("pipe").c_str(), 0600), 0);  // no writer: opening it to read would block
    {
        // Three gigabytes that take no room: refused by their size, never read.
        root_.write("huge.bin", "");
        // Extends the file without writing data. The size, 3221225472, does not fit a signed
        // 32-bit int, hence the LL.
        ASSERT_EQ(truncate(root_.file("huge.bin").c_str(), 3LL << 30), 0);
    }
    struct Case {
        std::string path;
        Read result;
        std::string bytes;
        std::uint64_t size;
    };
    // TooLarge still reports the real size, while the other refusals report 0. A path that goes on
    // below a plain file counts as Missing, not as NotARegularFile.
    const Case cases[] = {
        {root_.file("small.txt"), Read::Ok, "abc", 3},
        {root_.file("empty.txt"), Read::Ok, "", 0},
        {root_.file("at_limit.txt"), Read::Ok, std::string(limit, 'x'), limit},
        {root_.file("over_limit.txt"), Read::TooLarge, "", limit + 1},
        {root_.file("huge.bin"), Read::TooLarge, "", 3ULL << 30},
        {root_.file("missing.txt"), Read::Missing, "", 0},
        {root_.file("small.txt/below"), Read::Missing, "", 0},
        {"", Read::Missing, "", 0},
        {root_.file("folder"), Read::NotARegularFile, "", 0},
        {root_.file("pipe"), Read::NotARegularFile, "", 0},
        {"/dev/zero", Read::NotARegularFile, "", 0},
        {"/dev/null", Read::NotARegularFile, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs start with junk, so the checks show that a refused read overwrites them too
        // and leaves no old bytes with the caller.
        std::string out = "left over";
        std::uint64_t size = 99;
        EXPECT_EQ(FileUtils::readFileAtMost(c.path, limit, out, &size), c.result);
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(ServicesFiles, SearchPathsComeBeforeTheRootInTheOrderAdded) {
    TempDir other;
    root_.write("a.txt", "root");
    root_.write("Localize/CN/a.txt", "cn");
    root_.write("Localize/CN/b.txt", "cn-b");
    other.write("a.txt", "other");
    other.write("b.txt", "other-b");

    fu().addSearchPath("Localize/CN");  // relative: under the root
    fu().addSearchPath(other.path());
    // All three places hold a.txt, and the folder added first wins.
    EXPECT_EQ(fu().getStringFromFile("a.txt"), "cn");
    EXPECT_EQ(fu().getStringFromFile("b.txt"), "cn-b");

    fu().clearSearchPaths();
    // Same two folders in reverse order, so a.txt now comes from the other one.
    fu().addSearchPath(other.path());
    fu().addSearchPath("Localize/CN");
    EXPECT_EQ(fu().getStringFromFile("a.txt"), "other");

    // The root is not one of the search paths, so it is still searched after they are cleared.
    // This also keeps the paths from reaching later tests.
    fu().clearSearchPaths();
    EXPECT_EQ(fu().getStringFromFile("a.txt"), "root");
}

TEST_F(ServicesFiles, AbsolutePathsAreUsedAsTheyStand) {
    TempDir elsewhere;
    // This folder is neither the root nor a search path, so the file can be found by its full path
    // alone.
    const std::string full = elsewhere.write("x.txt", "x");
    EXPECT_EQ(fu().fullPathForFilename(full), full);
    EXPECT_EQ(fu().getStringFromFile(full), "x");
    EXPECT_EQ(fu().fullPathForFilename(elsewhere.file("nope.txt")), "");
}

TEST_F(ServicesFiles, RelativePathsThatLeaveTheRootAreRefused) {
    // A file right next to the root that "../" would reach.
    const std::string outsideName = std::filesystem::path(root_.path()).filename().string() + "-outside.txt";
    // Lies in the parent of the temporary folder, so that folder's cleanup does not cover it and
    // the test removes it by hand. Starting with the folder's own name keeps it from clashing with
    // other files there.
    const std::string outside = std::filesystem::path(root_.path()).parent_path() / outsideName;
    { std::ofstream(outside) << "secret"; }
    root_.write("in/a.txt", "inside");

    struct Case { const char* path; bool found; };
    const std::string escape = "../" + outsideName;
    // Goes into "in", back to the root and then one step above it, so a check for a leading "../"
    // would not catch it.
    const std::string deepEscape = "in/../../" + outsideName;
    // The first two rows point into escape and deepEscape, which must live as long as the table.
    const Case cases[] = {
        {escape.c_str(), false},
        {deepEscape.c_str(), false},
        {"in/../in/a.txt", true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(fu().isFileExist(c.path), c.found) << c.path;
        // Empty text can stand for not found here because in/a.txt has content.
        EXPECT_EQ(fu().getStringFromFile(c.path).empty(), !c.found) << c.path;
        if (!c.found) {
            EXPECT_EQ(log.count(c.path), 2u) << "one line per refused call: " << c.path;
        }
    }
    std::filesystem::remove(outside);
}

TEST_F(ServicesFiles, UserDataDirFollowsOverrideThenXdgThenHomeAndIsCreated) {
    TempDir base;
    {
        // The path string is a temporary, which is enough because setenv copies it. The scope ends
        // before the next block sets its own values.
        ScopedEnv xdg("XDG_DATA_HOME", base.file("xdg").c_str());
        ScopedEnv home("HOME", base.file("home").c_str());
        fu().setUserDataDir("");
        // Both variables are set, and XDG_DATA_HOME wins over HOME.
        EXPECT_EQ(fu().userDataDir(), base.file("xdg") + "/lumbrava");
        EXPECT_TRUE(std::filesystem::is_directory(base.file("xdg/lumbrava")));

        fu().setUserDataDir(base.file("own/place"));
        EXPECT_EQ(fu().userDataDir(), base.file("own/place"));
        EXPECT_TRUE(std::filesystem::is_directory(base.file("own/place")));
        // The override would otherwise outrank the environment in the blocks below, as it lives in
        // the process-wide FileUtils.
        fu().setUserDataDir("");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", base.file("home").c_str());
        // None of the folders below base exists yet, so the whole chain of parents has to be
        // created.
        EXPECT_EQ(fu().userDataDir(), base.file("home") + "/.local/share/lumbrava");
        EXPECT_TRUE(std::filesystem::is_directory(base.file("home/.local/share/lumbrava")));
    }
    {
        // A relative XDG_DATA_HOME is invalid and ignored.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");
        ScopedEnv home("HOME", base.file("home").c_str());
        // Same answer as with the variable unset. Had the relative value been used, the folder
        // would depend on the working directory.
        EXPECT_EQ(fu().userDataDir(), base.file("home") + "/.local/share/lumbrava");
    }
}
