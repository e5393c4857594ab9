// Stored settings: defaults, the sound switch, write-through and survival of
// a killed process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services/KeyValueStore.h"
#include "game/platform_test_util.h"
#include "platform/SavedDataHandler.h"

namespace {

// Runs the stored-settings handler against a store file in a temporary folder. The store and the
// handler are process-wide singletons, so SetUp points the store at the test's own file and
// TearDown gives it back the path it had before. The tests write through the handler, read back at
// once, then set the path again so that the second read has to come from the file. The last test
// writes in a forked child instead and reads the file in the parent.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = store().path();
        store().setPath(dir_.file("store.sqlite"));
    }
    void TearDown() override { store().setPath(old_); }

    static engine::KeyValueStore& store() { return engine::KeyValueStore::instance(); }
    static SavedDataHandler* settings() { return SavedDataHandler::sharedSavedDataHandler(); }

    // Reopens the store file, as a new run would.
    void reopen() { store().setPath(dir_.file("store.sqlite")); }

    platform_test::TempDir dir_;
    std::string old_;
};

TEST_F(SettingsTest, FreshInstallDefaults) {
    EXPECT_EQ(SavedDataHandler::sharedSavedDataHandler(), settings());
    EXPECT_EQ(settings()->getStageCleaed("latestStage"), 0);
    EXPECT_EQ(settings()->getStageCleaed("collection_16"), 0);
    EXPECT_EQ(settings()->getLastStageNumbered("lastPlayStageNumber"), 1);
    EXPECT_EQ(settings()->getLastStageNumbered("r_home"), 1);
    EXPECT_TRUE(settings()->getSoundOnOff("sound"));
}

// With nothing stored the switch reads as on, so the first change must store off rather than on.
TEST_F(SettingsTest, SoundToggleStartsFromOn) {
    settings()->changeSoundOnOff("sound");
    EXPECT_FALSE(settings()->getSoundOnOff("sound"));
    reopen();
    EXPECT_FALSE(settings()->getSoundOnOff("sound"));
    settings()->changeSoundOnOff("sound");
    EXPECT_TRUE(settings()->getSoundOnOff("sound"));
}

TEST_F(SettingsTest, BothSettersStoreForBothGetters) {
    struct Case {
        void (SavedDataHandler::*set)(int, const char*);
        const char* key;
        int value;
    };
    // The pairs cross over on purpose: either setter's value must be seen by both getters. The
    // zeros matter because getLastStageNumbered gives 1 for an absent key, so a stored 0 must come
    // back as 0 and not as that default.
    const Case cases[] = {
        {&SavedDataHandler::changeStageCleared, "latestStage", 12},
        {&SavedDataHandler::saveLastPlayedStageNumber, "lastPlayStageNumber", 0},
        {&SavedDataHandler::changeStageCleared, "item_01", 0},
        {&SavedDataHandler::saveLastPlayedStageNumber, "stage_13_door", -5},
        {&SavedDataHandler::changeStageCleared, "big", 2147483647},
    };
    for (const Case& c : cases) {
        (settings()->*c.set)(c.value, c.key);
        EXPECT_EQ(settings()->getStageCleaed(c.key), c.value) << c.key;
        EXPECT_EQ(settings()->getLastStageNumbered(c.key), c.value) << c.key;
    }
    reopen();
    for (const Case& c : cases) EXPECT_EQ(settings()->getLastStageNumbered(c.key), c.value) << c.key;
}

TEST_F(SettingsTest, AWriteSurvivesTheProcessBeingKilled) {
    // Closed before the fork so that the child does not inherit an open store; parent and child
    // each open the file for themselves.
    store().close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        store().setPath(dir_.file("store.sqlite"));
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(7, "latestStage");
        SavedDataHandler::sharedSavedDataHandler()->changeSoundOnOff("sound");
        raise(SIGKILL);  // no close, no exit handlers
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves the child died by the signal: had raise returned, _exit(1) would have given a normal
    // exit status.
    ASSERT_TRUE(WIFSIGNALED(status));
    reopen();
    EXPECT_EQ(settings()->getStageCleaed("latestStage"), 7);
    EXPECT_FALSE(settings()->getSoundOnOff("sound"));
}

}  // namespace
