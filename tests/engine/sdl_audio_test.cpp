// The SDL2_mixer audio backend, on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/AssetRoot.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "services_test_util.h"

using namespace engine;
using services_test::TempDir;

namespace {

// 16-bit mono PCM WAV of a 440 Hz tone.
std::string wavBytes(double seconds) {
    const std::uint32_t rate = 22050;
    // Fractions of a sample are cut off. One second gives 22050 samples and 44100 bytes of sound
    // after a header of 44 bytes.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string out;
    // WAV numbers are stored low byte first. Shifting the bytes out gives that order on any
    // machine: 22050 is hex 5622 and goes out as 22, 56.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) out.push_back(char((v >> (8 * i)) & 0xff)); };
    out += "RIFF";
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus 2 bytes a sample.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second: one channel of 2 bytes a sample. The next two fields are the 2 bytes of
    // one sample frame and the 16 bits of a sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    // The peak of 8000 stays well inside the 16-bit range. Going through a signed value first
    // keeps the two's complement bits of the negative half.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(std::int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
    return out;
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WAV data under the names the game uses.
        dir_.write("se/click.mp3", wavBytes(0.2));
        dir_.write("se/door.wav", wavBytes(0.2));
        dir_.write("bgm/theme.mp3", wavBytes(1.0));
        dir_.write("bgm/other.mp3", wavBytes(1.0));
        dir_.write("se/broken.mp3", "not a sound at all");
        audio_ = SdlAudio::open();
        // Skipping in SetUp also keeps the test body from running, so the tests may use audio_
        // without a null check.
        if (!audio_) GTEST_SKIP() << "no SDL audio device (SDL_AUDIODRIVER=dummy expected)";
    }
    void TearDown() override {
        audio_.reset();
    }

    // The asset root is built from this folder's path, so the folder must be declared first.
    TempDir dir_;
    test_support::AssetRootOverride assetRoot_{dir_.path()};
    std::unique_ptr<SdlAudio> audio_;
};

TEST_F(SdlAudioTest, EffectIdsIncreaseAndStopByIdStopsOnlyThatOne) {
    // The effects loop, so one that is no longer playing was stopped and did not just reach its
    // end.
    const unsigned a = audio_->playEffect("se/click.mp3", true, 1.0f, 0.0f, 1.0f);
    const unsigned b = audio_->playEffect("se/door.wav", true, 1.0f, -0.5f, 0.5f);
    const unsigned c = audio_->playEffect("se/click.mp3", true, 1.3f, 1.0f, 0.0f);
    EXPECT_GT(a, 0u);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
    EXPECT_TRUE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    EXPECT_TRUE(audio_->isEffectPlaying(c));

    audio_->stopEffect(a);
    EXPECT_FALSE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    EXPECT_TRUE(audio_->isEffectPlaying(c));

    // The freed channel takes the next effect; the old id must not reach it.
    const unsigned d = audio_->playEffect("se/click.mp3", true, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(d, c);
    // None of these ids belongs to a playing effect: a has been stopped, 0 is what a failed play
    // returns and 9999 was not given out. Each call must leave d alone, even though d may sit on
    // the channel a had.
    audio_->stopEffect(a);
    audio_->stopEffect(0);
    audio_->stopEffect(9999);
    EXPECT_TRUE(audio_->isEffectPlaying(d));

    audio_->stopAllEffects();
    for (unsigned id : {b, c, d}) EXPECT_FALSE(audio_->isEffectPlaying(id));
}

TEST_F(SdlAudioTest, MoreEffectsThanChannelsAllPlay) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(audio_->playEffect("se/click.mp3", true, 1, 0, 1));
    // Checked only after all 40 have started: had a later effect taken over the channel of an
    // earlier one, the earlier id would read as stopped here. SDL2_mixer starts with 8 channels,
    // so the backend has to add more.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(ids[i], 0u);
        if (i) {
            EXPECT_GT(ids[i], ids[i - 1]);
        }
        EXPECT_TRUE(audio_->isEffectPlaying(ids[i]));
    }
}

TEST_F(SdlAudioTest, UnplayableEffectsGiveZeroAndOneLogLinePerFile) {
    struct Case {
        const char* file;
    };
    // Three ways to fail: no such file, a file that is no sound, and a path that leaves the asset
    // folder.
    for (const Case& c : {Case{"se/missing.mp3"}, Case{"se/broken.mp3"}, Case{"../outside.wav"}}) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        EXPECT_EQ(audio_->playEffect(c.file, false, 1, 0, 1), 0u);
        EXPECT_EQ(audio_->playEffect(c.file, false, 1, 0, 1), 0u);
        EXPECT_EQ(log.count(c.file), 1u) << "reported once, not on every play";
    }
    EXPECT_GT(audio_->playEffect("se/click.mp3", false, 1, 0, 1), 0u) << "ids go on after failures";
}

TEST_F(SdlAudioTest, CutShortSoundsAreReportedOnceNamingTheFileAndPlayAsFarAsTheyGo) {
    const std::string wave = wavBytes(0.5);
    std::string mp3;  // MPEG 1 layer III frames of silence, 417 bytes each
    // The length 4 is given because the frame header ends in a zero byte, which would otherwise
    // end the string early. With 413 zero bytes it fills the 417 of a frame.
    for (int i = 0; i < 40; ++i) mp3 += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    // The header still promises all 22050 bytes of sound, but only about half of them follow.
    dir_.write("se/cut_wave.wav", wave.substr(0, wave.size() / 2));
    // The cut falls inside the last frame and leaves 217 of its 417 bytes.
    dir_.write("se/cut_mp3.mp3", mp3.substr(0, mp3.size() - 200));
    dir_.write("se/whole.mp3", mp3);
    {
        // The whole file comes first, to show that the report is about the cut and not about this
        // kind of MP3.
        LogCapture log;
        EXPECT_GT(audio_->playEffect("se/whole.mp3", false, 1, 0, 1), 0u);
        EXPECT_TRUE(log.lines().empty());
    }
    for (const char* file : {"se/cut_wave.wav", "se/cut_mp3.mp3"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        EXPECT_GT(audio_->playEffect(file, false, 1, 0, 1), 0u);
        EXPECT_GT(audio_->playEffect(file, false, 1, 0, 1), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find(std::string("sound \"") + file + "\" is damaged (cut short"),
                  std::string::npos)
            << log.lines()[0].text;
        // Effects and music report separately: the same file gets one more line when it is first
        // played as music, and none on the second play.
        log.clear();
        audio_->playBackgroundMusic(file, true);
        audio_->playBackgroundMusic(file, true);
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find(std::string("music \"") + file + "\" is damaged (cut short"),
                  std::string::npos)
            << log.lines()[0].text;
        audio_->stopBackgroundMusic();
    }
}

TEST_F(SdlAudioTest, PauseAndResumeAllEffects) {
    const unsigned a = audio_->playEffect("se/click.mp3", true, 1, 0, 1);
    const unsigned b = audio_->playEffect("se/door.wav", true, 1, 0, 1);
    audio_->pauseAllEffects();
    // A paused effect counts as not playing, though its id stays valid and works again after the
    // resume.
    EXPECT_FALSE(audio_->isEffectPlaying(a));
    EXPECT_FALSE(audio_->isEffectPlaying(b));
    audio_->resumeAllEffects();
    EXPECT_TRUE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    // Music is not touched by the effects' pause.
    audio_->playBackgroundMusic("bgm/theme.mp3", true);
    audio_->pauseAllEffects();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("bgm/theme.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying()) << "WAV data under an .mp3 name plays";
    audio_->pauseBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << "resume does not restart stopped music";

    // Paused, then a new track: the new one plays.
    audio_->playBackgroundMusic("bgm/theme.mp3", false);
    audio_->pauseBackgroundMusic();
    // The pause belongs to the old track: a new one must start sounding without a resume.
    audio_->playBackgroundMusic("bgm/other.mp3", false);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());

    LogCapture log;
    // The old track is stopped even though nothing can replace it, so a wrong name gives silence
    // and not the previous music.
    audio_->playBackgroundMusic("bgm/missing.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << "a missing track stops the old one";
    EXPECT_EQ(log.count("bgm/missing.mp3"), 1u);
    audio_->playBackgroundMusic("se/broken.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(log.count("se/broken.mp3"), 1u);
}

TEST_F(SdlAudioTest, MusicVolumePersistsAcrossStopAndTracks) {
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 1.0f);
    audio_->playBackgroundMusic("bgm/theme.mp3", true);
    for (float v : {0.8f, 0.6f, 0.4f, 0.2f}) {
        audio_->setBackgroundMusicVolume(v);
        // SDL2_mixer keeps volume as a whole number from 0 to 128, where 0.8 would come back as
        // 102 / 128, about 0.797. An exact answer means the value set is remembered apart from the
        // mixer's.
        EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), v);
    }
    audio_->stopBackgroundMusic();
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.2f);
    audio_->playBackgroundMusic("bgm/other.mp3", true);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.2f);
    audio_->setBackgroundMusicVolume(1.0f);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 1.0f);

    struct Case {
        float in, out;
    };
    // Values outside 0 to 1 are clamped, and NaN is ignored. The order matters: the NaN case
    // expects the 0.5 set just before it.
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.5f, 0.5f}, Case{NAN, 0.5f}}) {
        audio_->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), c.out) << c.in;
    }
}

TEST_F(SdlAudioTest, EndFreesEverythingAndLaterCallsDoNothing) {
    audio_->playEffect("se/click.mp3", true, 1, 0, 1);
    audio_->playBackgroundMusic("bgm/theme.mp3", true);
    audio_->setBackgroundMusicVolume(0.4f);
    audio_->end();
    EXPECT_TRUE(audio_->hasEnded());
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());

    LogCapture log;
    EXPECT_EQ(audio_->playEffect("se/click.mp3", false, 1, 0, 1), 0u);
    // From here on each call meets a closed mixer and must return quietly, without touching SDL or
    // logging. The volume stays at the 0.4 set before end(), and a second end() is allowed.
    audio_->stopEffect(1);
    audio_->pauseAllEffects();
    audio_->resumeAllEffects();
    audio_->stopAllEffects();
    audio_->playBackgroundMusic("bgm/theme.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->pauseBackgroundMusic();
    audio_->resumeBackgroundMusic();
    audio_->stopBackgroundMusic();
    audio_->setBackgroundMusicVolume(0.9f);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.4f);
    audio_->end();
    EXPECT_TRUE(log.lines().empty());

    // The device can be opened again afterwards.
    audio_ = SdlAudio::open();
    // The new device was opened before the assignment destroyed the ended object, so that object's
    // destructor must not close the mixer a second time; the play below would fail if it did.
    ASSERT_TRUE(audio_);
    EXPECT_GT(audio_->playEffect("se/click.mp3", false, 1, 0, 1), 0u);
}

// Installing: the real backend on a working device, the recording one
// (with one log line) when the device cannot be opened.
TEST(SdlAudioInstall, InstallsTheMixerOrFallsBackToRecording) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer itself serves only to tell unset from empty.
    const std::string savedDriver = saved ? saved : "";
    {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        LogCapture log;
        installSdlAudio();
        // A cast of a pointer gives null for another type, so this checks which backend was
        // installed.
        EXPECT_NE(dynamic_cast<RecordingAudio*>(&AudioEngine::get()), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        AudioEngine::end();
    }
    // Put back before the possible skip below, so that later tests find the driver they were
    // started with. A variable that was unset is removed again, not left empty.
    if (saved)
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    if (savedDriver != "dummy") GTEST_SKIP() << "the working case needs SDL_AUDIODRIVER=dummy";

    installSdlAudio();
    EXPECT_NE(dynamic_cast<SdlAudio*>(&AudioEngine::get()), nullptr);
    // The engine is global, so it is ended here to keep the open device from reaching later tests.
    AudioEngine::end();
}

}  // namespace
