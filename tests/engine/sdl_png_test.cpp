// Writing pictures as PNG: a write that fails, on a full disk or anywhere
// else, leaves the file already at the path as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/services/Log.h"
#include "services_test_util.h"

using engine::Image;
using services_test::TempDir;
namespace fs = std::filesystem;

namespace {

// A picture that does not pack small: about 180 KB as PNG.
Image noise(int width, int height, unsigned seed) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    for (auto& b : img.rgba) {
        seed = seed * 1103515245u + 12345u;
        b = std::uint8_t(seed >> 24);
    }
    return img;
}

// savePng in a child process whose files may not grow past `limit` bytes,
// as on a disk that fills up; true when it reported success.
bool saveWithFileLimit(const Image& img, const std::string& path, rlim_t limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit r{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
        _exit(engine::savePng(img, path) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SavePng, AFailedWriteLeavesTheFileAtThePathAsItWas) {
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    const Image first = noise(64, 64, 1), second = noise(300, 200, 2);
    ASSERT_TRUE(engine::savePng(first, shot));
    const std::string good = test_support::readAll(shot);
    ASSERT_GT(good.size(), 10000u);

    struct Case {
        const char* what;
        std::function<bool()> save;
        bool logsHere;  // false: the child process logs
    };
    const Case cases[] = {
        {"disk full", [&] { return saveWithFileLimit(second, shot, 16384); }, false},
        {"disk full at once", [&] { return saveWithFileLimit(second, shot, 0); }, false},
        {"folder missing", [&] { return engine::savePng(second, dir.file("none/shot.png")); }, true},
        {"a folder at the path", [&] {
             fs::create_directory(dir.file("folder.png"));
             return engine::savePng(second, dir.file("folder.png"));
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        EXPECT_FALSE(c.save());
        EXPECT_EQ(test_support::readAll(shot), good) << "the picture already there is kept whole";
        for (const std::string& n : names(dir.path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n << ": no temporary file is left";
        EXPECT_EQ(log.count("cannot write"), c.logsHere ? 1u : 0u);
    }
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"folder.png", "shot.png"}));
    EXPECT_TRUE(fs::is_directory(dir.file("folder.png")));

    // A device is refused, not written over or replaced.
    engine::LogCapture log;
    EXPECT_FALSE(engine::savePng(second, "/dev/full"));
    EXPECT_EQ(log.count("cannot write \"/dev/full\": not a regular file"), 1u);
    struct stat st {};
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(SavePng, AWholeWriteReplacesTheFileKeepingItsModeAndItsLink) {
    TempDir dir;
    const std::string shot = dir.file("shot.png"), link = dir.file("link.png");
    ASSERT_TRUE(engine::savePng(noise(8, 8, 1), shot));
    ASSERT_EQ(chmod(shot.c_str(), 0640), 0);
    fs::create_symlink("shot.png", link);
    ASSERT_TRUE(engine::savePng(noise(20, 10, 2), link));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays, the file it names is replaced";
    Image back;
    ASSERT_TRUE(engine::SdlImageDecoder().decode(shot, back));
    EXPECT_EQ(back.width, 20);
    EXPECT_EQ(back.rgba, noise(20, 10, 2).rgba);
    struct stat st {};
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"link.png", "shot.png"}));
}

}  // namespace
