// The recording audio backend and the in-process host bridge.
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/FrameSource.h"
#include "engine/services/Log.h"

using namespace engine;

namespace {

// Points the shared frame hook at a counter for the test's lifetime.
class ServicesFrameFixture : public ::testing::Test {
protected:
    // The old hook is copied into saved_ before the new one goes in; the other way round saved_
    // would hold this fixture's own lambda. Host tests use the same hook: their recorded calls
    // carry frame_ too.
    void SetUp() override {
        saved_ = frameSource();
        AudioEngine::setFrameSource([this] { return frame_; });
    }
    // The installed lambda holds `this`, and gtest destroys the fixture after the test, so a hook
    // left in place would read a frame_ that is gone.
    void TearDown() override { AudioEngine::setFrameSource(saved_); }
    // Read through the hook when a call is recorded, so a test sets it before the call it wants
    // stamped. gtest builds a new fixture for each test, so it starts at 0.
    std::uint64_t frame_ = 0;
    std::function<std::uint64_t()> saved_;
};

using ServicesAudio = ServicesFrameFixture;
using ServicesHost = ServicesFrameFixture;

}  // namespace

TEST_F(ServicesAudio, RecordsEveryCallWithItsFrame) {
    RecordingAudio audio;
    frame_ = 10;
    const unsigned a = audio.playEffect("se/door.mp3", false, 1.0f, 0.0f, 1.0f);
    frame_ = 11;
    const unsigned b = audio.playEffect("se/door.mp3", true, 1.0f, 0.0f, 1.0f);
    // Stops the first of the two plays, so the recorded argument must be a and not the newer id b.
    audio.stopEffect(a);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    EXPECT_GT(a, 0u);
    EXPECT_GT(b, a);

    const auto& calls = audio.calls();
    // An assertion that stops the test, since the lines below index into the list. Two plays, one
    // stop, one pause and one resume make five.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].frame, 10u);
    EXPECT_EQ(calls[0].name, "playEffect");
    EXPECT_EQ(calls[0].file, "se/door.mp3");
    // The bool comes first as 0 or 1, then the three floats in call order: (false, 1.0, 0.0, 1.0)
    // is stored as {0, 1, 0, 1}.
    EXPECT_EQ(calls[0].args, (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(calls[1].frame, 11u);
    EXPECT_EQ(calls[1].args[0], 1);
    EXPECT_EQ(calls[2].name, "stopEffect");
    // The id is kept as a double like the other arguments, which holds a 32-bit value exactly.
    EXPECT_EQ(calls[2].args, std::vector<double>{double(a)});
    EXPECT_EQ(audio.count("pauseAllEffects"), 1u);
    audio.clear();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_GT(audio.playEffect("x.mp3", false, 1, 0, 1), b) << "ids keep increasing after clear";
}

TEST_F(ServicesAudio, MusicStateAndVolumePersistAcrossStop) {
    RecordingAudio audio;
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);

    audio.playBackgroundMusic("Deep_Search.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.musicFile(), "Deep_Search.mp3");
    EXPECT_TRUE(audio.isMusicLooping());

    // The last value, 0.2, matters later: it must still be read back after the stop and after the
    // second track starts.
    for (float v : {0.8f, 0.6f, 0.4f, 0.2f}) {
        audio.setBackgroundMusicVolume(v);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), v);
    }
    // Paused music counts as not playing, but it keeps its place as the current track, so resume
    // can bring it back. After a stop, resume has nothing to act on.
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.isMusicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.2f);
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume does not restart stopped music";

    // The second play sets the looping flag afresh (true before, false now) but does not touch the
    // volume.
    audio.playBackgroundMusic("tuiokunohoshizora.mp3", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_FALSE(audio.isMusicLooping());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.2f);

    audio.setBackgroundMusicVolume(1.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    // Volumes are clamped to 0..1. 7.0 reads back as 1.0, and -1.0 as 0.0; had the negative value
    // merely been ignored, the 1.0 from before would still be there.
    audio.setBackgroundMusicVolume(7.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    audio.setBackgroundMusicVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
}

TEST_F(ServicesAudio, AfterEndCallsChangeNothing) {
    RecordingAudio audio;
    audio.playBackgroundMusic("a.mp3", true);
    audio.end();
    EXPECT_TRUE(audio.hasEnded());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("b.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // 0 stands for no sound started; ids of real plays are above 0.
    EXPECT_EQ(audio.playEffect("c.mp3", false, 1, 0, 1), 0u);
    // The refused play of b.mp3 is recorded as well, so a count of recorded calls does not tell
    // how many took effect.
    EXPECT_EQ(audio.count("playBackgroundMusic"), 2u);
}

TEST_F(ServicesAudio, EngineFallsBackToRecordingAndEndsInstalledBackends) {
    // Drops whatever backend is in place, so the next get() has to supply the fallback whatever
    // ran earlier in this process.
    AudioEngine::end();
    ASSERT_NE(dynamic_cast<RecordingAudio*>(&AudioEngine::get()), nullptr);

    auto owned = std::make_unique<RecordingAudio>();
    // Taken before the move, because owned is null afterwards. AudioEngine then has the ownership,
    // so mine is used only up to the next end().
    RecordingAudio* mine = owned.get();
    AudioEngine::install(std::move(owned));
    EXPECT_EQ(&AudioEngine::get(), mine);
    frame_ = 42;
    AudioEngine::get().playEffect("x.mp3", false, 1, 0, 1);
    EXPECT_EQ(mine->calls().back().frame, 42u);
    EXPECT_FALSE(mine->hasEnded());

    AudioEngine::end();
    AudioBackend& fresh = AudioEngine::get();
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&fresh), nullptr);
    // A new backend is recognised by its empty call list, as the play made at frame 42 would show
    // up in the old one. Comparing addresses would prove little, since freed memory can be handed
    // out again.
    EXPECT_TRUE(static_cast<RecordingAudio&>(fresh).calls().empty());
    AudioEngine::end();
}

TEST_F(ServicesHost, LooksUpMethodsByNameAndSignature) {
    InProcessHostBridge host;
    ASSERT_TRUE(host.registerVoid("showAd", "()V", [] {}));
    ASSERT_TRUE(host.registerInt("getAdCount", "()I", [] { return 3; }));
    // registerVoid takes a callable without arguments, so "(I)V" cannot fit it. The refused name
    // must not be left half registered: the last row of the table looks it up and expects nothing.
    EXPECT_FALSE(host.registerVoid("bad", "(I)V", [] {})) << "signature must match the callable";

    struct Case { const char* name; const char* sig; bool found; };
    // Name and signature must both match, the return type included: getAdCount is found as "()I"
    // but not as "()V".
    const Case cases[] = {
        {"showAd", "()V", true},
        {"showAd", "(I)V", false},
        {"getAdCount", "()I", true},
        {"getAdCount", "()V", false},
        {"unknown", "()V", false},
        {"bad", "(I)V", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.sig);
        HostMethod m;
        // Made anew for each row, so the single line expected on a miss belongs to that lookup
        // alone.
        LogCapture log;
        EXPECT_EQ(host.getStaticMethodInfo(m, "com/example/app/AppActivity", c.name, c.sig), c.found);
        if (c.found) {
            EXPECT_NE(m.methodId, nullptr);
            // A found method holds a class reference that the caller must give back. A miss takes
            // none, so the count is back at 0 after the loop.
            host.releaseClassRef(m);
        } else {
            EXPECT_EQ(log.lines().size(), 1u);
        }
    }
    EXPECT_EQ(host.outstandingClassRefs(), 0);
}

TEST_F(ServicesHost, CallsReachTheCallablesAndAreLogged) {
    InProcessHostBridge host;
    int shown = 0;
    std::vector<std::int32_t> args;
    host.registerVoid("showAd", "()V", [&] { ++shown; });
    host.registerVoidInt("setBanner", "(I)V", [&](std::int32_t v) { args.push_back(v); });
    host.registerInt("getAdCount", "()I", [] { return 7; });

    HostMethod show, banner, count;
    ASSERT_TRUE(host.getStaticMethodInfo(show, "any/Path", "showAd", "()V"));
    ASSERT_TRUE(host.getStaticMethodInfo(banner, "any/Path", "setBanner", "(I)V"));
    ASSERT_TRUE(host.getStaticMethodInfo(count, "any/Path", "getAdCount", "()I"));
    EXPECT_EQ(host.outstandingClassRefs(), 3);

    frame_ = 5;
    host.callStaticVoidMethod(show);
    frame_ = 6;
    // The extra argument selects the overload for methods that take an int.
    host.callStaticVoidMethod(banner, -2);
    EXPECT_EQ(host.callStaticIntMethod(count), 7);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(args, std::vector<std::int32_t>{-2});

    // A call of the wrong kind reaches nothing.
    {
        LogCapture log;
        // The handles are valid but of the wrong kind: count returns an int and show returns
        // nothing. Each call logs one line, and the int call gives 0 as its result.
        host.callStaticVoidMethod(count);
        EXPECT_EQ(host.callStaticIntMethod(show), 0);
        EXPECT_EQ(log.lines().size(), 2u);
    }
    EXPECT_EQ(shown, 1);

    // The list holds pointers because an initializer list of HostMethod values would release
    // copies instead of the three handles themselves.
    for (HostMethod* m : {&show, &banner, &count}) host.releaseClassRef(*m);
    EXPECT_EQ(host.outstandingClassRefs(), 0);

    const auto calls = host.calls();
    // Three lookups (0 to 2), three good calls (3 to 5), two refused calls (6 and 7) and three
    // releases (8 to 10): refused calls are recorded too, with ok false.
    ASSERT_EQ(calls.size(), 3u + 3u + 2u + 3u);
    EXPECT_EQ(calls[0].kind, "lookup");
    EXPECT_EQ(calls[0].classPath, "any/Path");
    EXPECT_EQ(calls[3].kind, "callVoid");
    EXPECT_EQ(calls[3].name, "showAd");
    EXPECT_EQ(calls[3].frame, 5u);
    EXPECT_EQ(calls[4].kind, "callVoidInt");
    EXPECT_EQ(calls[4].arg, -2);
    EXPECT_EQ(calls[4].frame, 6u);
    EXPECT_EQ(calls[5].kind, "callInt");
    // For an int method without parameters, arg holds the value it returned, 7; for callVoidInt it
    // holds the value passed in.
    EXPECT_EQ(calls[5].arg, 7);
    EXPECT_FALSE(calls[6].ok);
    EXPECT_FALSE(calls[7].ok);
    EXPECT_EQ(calls[8].kind, "release");
}

TEST_F(ServicesHost, ClassPathRestrictsLookupsWhenSet) {
    InProcessHostBridge host;
    host.registerVoid("quit", "()V", [] {});
    // Without this call a lookup accepts whatever class path it is given, as the tests above do
    // with "any/Path". Methods registered earlier are restricted as well.
    host.setClassPath("org/game/AppActivity");
    HostMethod m;
    EXPECT_FALSE(host.getStaticMethodInfo(m, "org/other/Activity", "quit", "()V"));
    ASSERT_TRUE(host.getStaticMethodInfo(m, "org/game/AppActivity", "quit", "()V"));
    host.releaseClassRef(m);
}

TEST_F(ServicesHost, ACallableMayCallTheBridgeAgain) {
    InProcessHostBridge host;
    int inner = 0;
    host.registerVoid("inner", "()V", [&] { ++inner; });
    // Runs while the bridge is still inside the call to "outer". A bridge that held a plain mutex
    // around the callable would hang here.
    host.registerVoid("outer", "()V", [&] {
        // A handle of its own, separate from the outer m, so releasing it leaves the reference of
        // the running call alone.
        HostMethod m;
        if (host.getStaticMethodInfo(m, "p", "inner", "()V")) {
            host.callStaticVoidMethod(m);
            host.releaseClassRef(m);
        }
    });
    HostMethod m;
    ASSERT_TRUE(host.getStaticMethodInfo(m, "p", "outer", "()V"));
    host.callStaticVoidMethod(m);
    host.releaseClassRef(m);
    EXPECT_EQ(inner, 1);
}

TEST_F(ServicesHost, ProcessWideBridgeDefaultsToInProcess) {
    // Installing null removes the current bridge, and the next get() supplies an in-process one.
    // Further calls to get() return that same object.
    HostBridge::install(nullptr);
    auto* inProcess = dynamic_cast<InProcessHostBridge*>(&HostBridge::get());
    ASSERT_NE(inProcess, nullptr);
    EXPECT_EQ(&HostBridge::get(), inProcess);

    auto owned = std::make_unique<InProcessHostBridge>();
    InProcessHostBridge* mine = owned.get();
    HostBridge::install(std::move(owned));
    EXPECT_EQ(&HostBridge::get(), mine);
    // Leaves the default for later tests; mine must not be used from here on.
    HostBridge::install(nullptr);
}
