// Particle systems: loading, emission at the fixed tick, emitter values set
// while running, the "off" emitter, finishing and restarting, drawing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/AssetRoot.h"
#include "engine/core/Harness.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/Texture.h"
#include "services_test_util.h"

using namespace engine;
using services_test::TempDir;

namespace {

// Any file decodes to a 2 x 2 white picture.
class WhiteDecoder : public ImageDecoder {
public:
    // The file's bytes are ignored and success is always reported, so the placeholder text in
    // spark.png still becomes a texture.
    bool decode(const std::string&, Image& out) override {
        out.width = 2;
        out.height = 2;
        // 2 x 2 pixels of 4 RGBA bytes make 16 bytes, and 255 in each gives opaque white.
        out.rgba.assign(16, 255);
        return true;
    }
};

// Keeps every textured quad of a draw.
class CapturingRenderer : public Renderer {
public:
    // The texture pointer is borrowed: a recorded draw keeps nothing alive, so a test may follow
    // it only while the system or the cache still holds the texture.
    struct Draw {
        Texture* texture;
        Quad quad;
        Color4B tint;
    };
    void beginFrame(Color4B) override {}
    // The source rectangle and the last flag are dropped, so no test here can check them through
    // this renderer.
    void drawTexture(Texture* t, const PixelRect&, const Quad& q, Color4B tint, bool) override {
        draws.push_back({t, q, tint});
    }
    // Solid quads leave no trace, so an empty list of draws means only that no textured quad was
    // sent.
    void drawSolid(const Quad&, Color4B) override {}
    void endFrame() override {}
    std::vector<Draw> draws;
};

using Keys = std::map<std::string, std::string>;

// An emitter that lives forever and sends one particle every 6 frames
// straight up at 60 points per second; each particle lives 100 s.
Keys baseKeys() {
    // Every variance is 0, which makes each particle predictable; the tests override single keys
    // through with(). Each value carries its own plist element, so a test can change a value's
    // type as well as its number.
    return {
        {"duration", "<real>-1</real>"},
        {"emissionRate", "<real>10</real>"},
        {"totalParticles", "<integer>100</integer>"},
        {"particleLifespan", "<real>100</real>"},
        {"particleLifespanVariance", "<real>0</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>0</real>"},
        {"speed", "<real>60</real>"},
        {"speedVariance", "<real>0</real>"},
        {"gravityx", "<real>0</real>"},
        {"gravityy", "<real>0</real>"},
        {"sourcePositionVariancex", "<real>0</real>"},
        {"sourcePositionVariancey", "<real>0</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>0</real>"},
        {"startColorBlue", "<real>0</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>0</real>"},
        {"finishColorBlue", "<real>0</real>"},
        {"finishColorAlpha", "<real>1</real>"},
        {"startParticleSize", "<real>8</real>"},
        {"finishParticleSize", "<real>8</real>"},
        {"textureFileName", "<string>spark.png</string>"},
    };
}

// Values go in unescaped because they are already XML elements. The map also fixes the order: keys
// are written sorted by name, whatever order a test lists them in.
std::string plistText(const Keys& keys) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : keys) s += "<key>" + k + "</key>" + v + "\n";
    return s + "</dict></plist>\n";
}

// Takes the base set by value, so the caller's map stays as it was. A change replaces the key or
// adds it, and an empty string removes it: {"emissionRate", ""} gives a file with no emissionRate
// at all.
Keys with(Keys keys, const Keys& changes) {
    for (const auto& [k, v] : changes) {
        if (v.empty())
            keys.erase(k);
        else
            keys[k] = v;
    }
    return keys;
}

// Gives each test a fresh asset folder, a texture cache with the white decoder and a running
// scene. Systems are updated through the harness's frames and not by direct calls, so scheduling,
// pausing and removal take part in what is tested.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("spark.png", "pixels");
        // The cache is one instance for the whole process, so textures left by an earlier test
        // must go before this folder's spark.png is looked up.
        TextureCache::instance().removeAll();
        TextureCache::instance().setDecoder(std::make_shared<WhiteDecoder>());
        scene_ = Scene::create();
        harness_.director().runWithScene(scene_.get());
        // This frame is spent before a system exists, so the counts that tests pass to frames()
        // begin with the system's own first update.
        harness_.advanceFrames(1);
    }
    void TearDown() override {
        TextureCache::instance().removeAll();
        // Takes the white decoder out of the shared cache again, so that it does not decode
        // pictures for tests outside this fixture.
        TextureCache::instance().setDecoder(nullptr);
    }

    // Writes `keys` as particles/<name> and makes a system from it (not added).
    ParticleSystem* make(const Keys& keys, const std::string& name = "p.plist") {
        // Most callers use the default name, so the file is overwritten with other keys within one
        // test. This relies on create() reading the file anew on each call.
        dir_.write("particles/" + name, plistText(keys));
        return ParticleSystem::create("particles/" + name);
    }
    // Makes a system and adds it to the running scene.
    RefPtr<ParticleSystem> add(const Keys& keys) {
        // The result holds a reference of its own, so a test can still inspect a system that has
        // left the scene. When loading fails it is null and nothing is added.
        RefPtr<ParticleSystem> ps = make(keys);
        if (ps) scene_->addChild(ps.get());
        return ps;
    }
    void frames(unsigned n) { harness_.advanceFrames(n); }

    // The order of these members matters: assetRoot_ is built from dir_'s path, so dir_ comes
    // first. Destruction runs the other way, so the scene reference goes before the harness, and
    // the folder goes last.
    TempDir dir_;
    test_support::AssetRootOverride assetRoot_{dir_.path()};
    Harness harness_;
    RefPtr<Scene> scene_;
};

TEST_F(Particles, ReadsTheFileAndExposesEmitterValues) {
    // The values differ from those in baseKeys(), so a getter wired to the wrong field shows up.
    // The angle variance is written as an integer to check that number fields take both plist
    // number types.
    auto ps = add(with(baseKeys(), {{"particleLifespanVariance", "<real>0.25</real>"},
                                    {"angleVariance", "<integer>15</integer>"},
                                    {"speedVariance", "<real>5</real>"},
                                    {"duration", "<real>2.5</real>"}}));
    ASSERT_TRUE(ps);
    EXPECT_FLOAT_EQ(ps->getLife(), 100);
    EXPECT_FLOAT_EQ(ps->getLifeVar(), 0.25f);
    EXPECT_FLOAT_EQ(ps->getAngle(), 90);
    EXPECT_FLOAT_EQ(ps->getAngleVar(), 15);
    EXPECT_FLOAT_EQ(ps->getSpeed(), 60);
    EXPECT_FLOAT_EQ(ps->getSpeedVar(), 5);
    EXPECT_FLOAT_EQ(ps->getDuration(), 2.5f);
    EXPECT_EQ(ps->getTotalParticles(), 100);
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->name(), "spark.png");
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0u) << "nothing before the first update";
}

// At 10 per second and 60 frames per second a particle is due every 6 frames, so 5 frames give
// none, 6 give one, and frame 61 adds nothing to the 10 of frame 60. Without an emissionRate the
// rate is the total divided by the lifespan: 30 / 3 s is again 10 per second, hence 10 after 60
// frames. In the capped case 600 per second is 10 a frame, and the third frame stops at 25 instead
// of reaching 30.
TEST_F(Particles, EmissionCountAfterFrames) {
    struct Case {
        const char* what;
        Keys changes;
        unsigned frames;
        std::size_t expected;
    };
    const Case cases[] = {
        {"one every 6 frames: 5 frames", {}, 5, 0},
        {"one every 6 frames: 6 frames", {}, 6, 1},
        {"one every 6 frames: 60 frames", {}, 60, 10},
        {"one every 6 frames: 61 frames", {}, 61, 10},
        {"10 a frame, capped at 25 alive", {{"emissionRate", "<real>600</real>"}, {"totalParticles", "<integer>25</integer>"}}, 5, 25},
        {"rate from totalParticles / lifespan", {{"emissionRate", ""}, {"totalParticles", "<integer>30</integer>"}, {"particleLifespan", "<real>3</real>"}}, 60, 10},
        {"duration 1 s ends emission", {{"duration", "<real>1</real>"}}, 120, 10},
        {"duration 0 emits nothing", {{"duration", "<real>0</real>"}}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ps = add(with(baseKeys(), c.changes));
        ASSERT_TRUE(ps);
        frames(c.frames);
        EXPECT_EQ(ps->getParticleCount(), c.expected);
        // The scene holds a reference too, so without this the finished system would stay and be
        // updated through all later cases.
        ps->removeFromParent();
    }
}

TEST_F(Particles, ParticlesMoveInTheNodeSpace) {
    // Sideways gravity leaves the upward speed alone, so x tests the acceleration and y the plain
    // motion.
    auto ps = add(with(baseKeys(), {{"gravityx", "<real>-120</real>"}}));
    ps->setPosition(100, 200);
    frames(6);
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const ParticleSystem::Particle& p = ps->getParticles()[0];
    // Born this frame and stepped once: velocity (0, 60) plus gravity.
    EXPECT_NEAR(p.velocity.x, -2.0f, 1e-4);
    // One step lasts 1/60 s: gravity changes the x speed by -120 / 60 = -2, and a speed of 60
    // moves the particle up by 60 / 60 = 1. The emitter stands at (100, 200), so a position in
    // scene space would be near 201.
    EXPECT_NEAR(p.velocity.y, 60.0f, 1e-4);
    EXPECT_NEAR(p.position.y, 1.0f, 1e-4) << "positions are relative to the emitter, not the scene";
    frames(54);
    ASSERT_EQ(ps->getParticleCount(), 10u);
    const ParticleSystem::Particle& oldest = ps->getParticles()[0];
    // The oldest particle was born in frame 6 and is stepped in that frame as well, so by frame 60
    // it has had 55 steps of 1 point each. Its remaining life has dropped by 55 / 60 s.
    EXPECT_NEAR(oldest.position.y, 55.0f, 1e-3);
    // A pull of -120 for 55 / 60 s carries it about 50 points to the left; the loose bound does
    // not depend on whether speed or position is stepped first.
    EXPECT_LT(oldest.position.x, -20.0f);
    EXPECT_NEAR(oldest.timeToLive, 100.0f - 55.0f / 60.0f, 2e-3);
}

TEST_F(Particles, SameSeedGivesTheSameParticles) {
    // Nearly every property is random here, so any difference in how many random values are drawn,
    // or in which order, shifts the particles that follow.
    const Keys keys = with(baseKeys(), {{"emissionRate", "<real>120</real>"},
                                        {"particleLifespan", "<real>1</real>"},
                                        {"particleLifespanVariance", "<real>0.5</real>"},
                                        {"angleVariance", "<real>180</real>"},
                                        {"speedVariance", "<real>40</real>"},
                                        {"gravityy", "<real>-50</real>"},
                                        {"sourcePositionVariancex", "<real>30</real>"},
                                        {"sourcePositionVariancey", "<real>10</real>"}});
    // a and b keep the seed they were made with. They are updated in the same frames, so they can
    // match only if each has its own random sequence; one shared sequence would hand them
    // different values in turn.
    auto a = add(keys);
    auto b = add(keys);
    auto c = add(keys);
    // Set before the first frame, so that even c's first particle comes from the other seed.
    c->setRandomSeed(12345);
    frames(90);
    // Guards the loop below against passing with little or nothing to compare. Emission would hold
    // about 120 alive (120 per second, about 1 s each), but the base total of 100 caps it.
    ASSERT_GT(a->getParticleCount(), 50u);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    bool cDiffers = c->getParticleCount() != a->getParticleCount();
    for (std::size_t i = 0; i < a->getParticleCount(); ++i) {
        const auto& pa = a->getParticles()[i];
        const auto& pb = b->getParticles()[i];
        // Compared exactly and not within a tolerance: equal seeds and equal steps must give the
        // same bits.
        ASSERT_EQ(pa.position, pb.position) << "particle " << i;
        ASSERT_EQ(pa.timeToLive, pb.timeToLive) << "particle " << i;
        // c's random lifetimes may leave it with fewer particles than a, so its index is checked
        // first.
        if (i < c->getParticleCount() && !(c->getParticles()[i].position == pa.position)) cDiffers = true;
    }
    EXPECT_TRUE(cDiffers) << "another seed gives other particles";

    // Re-seeding and restarting replays the same run.
    a->setRandomSeed(99);
    // Both systems get the seed first and the restart second; the replay is tested in that order
    // only.
    a->resetSystem();
    b->setRandomSeed(99);
    b->resetSystem();
    frames(30);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    for (std::size_t i = 0; i < a->getParticleCount(); ++i)
        ASSERT_EQ(a->getParticles()[i].position, b->getParticles()[i].position);
}

// A particle takes its lifetime and velocity from the emitter at birth and keeps them, so the
// setters must not reach the ten that are already flying.
TEST_F(Particles, EmitterValuesSetWhileRunningApplyToNewParticlesOnly) {
    auto ps = add(baseKeys());
    frames(60);
    ASSERT_EQ(ps->getParticleCount(), 10u);
    ps->setLife(0.5f);
    ps->setLifeVar(0.0f);
    ps->setAngle(0.0f);
    ps->setSpeed(30.0f);
    frames(6);
    // Six more frames bring exactly one particle born under the new values. New ones are appended,
    // so it sits at index 10, behind the ten old ones.
    ASSERT_EQ(ps->getParticleCount(), 11u);
    const auto& all = ps->getParticles();
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(all[i].lifetime, 100.0f);
        EXPECT_NEAR(all[i].velocity.x, 0.0f, 1e-4);
        EXPECT_NEAR(all[i].velocity.y, 60.0f, 1e-4);
    }
    EXPECT_FLOAT_EQ(all[10].lifetime, 0.5f);
    EXPECT_NEAR(all[10].velocity.x, 30.0f, 1e-4);
    EXPECT_NEAR(all[10].velocity.y, 0.0f, 1e-4);
    // The short-lived ones go; the old ones stay.
    frames(60);
    // The new ones live 0.5 s, or 30 frames, and one comes every 6 frames, so 30 / 6 = 5 are alive
    // at a time. The one born in frame 96 has just run out at frame 126; those from frames 102 to
    // 126 remain.
    ASSERT_EQ(ps->getParticleCount(), 10u + 5u);
    // Index 9 is still an old particle and index 10 a short-lived one, so removing the dead keeps
    // the others in order of birth.
    EXPECT_FLOAT_EQ(ps->getParticles()[9].lifetime, 100.0f);
    EXPECT_FLOAT_EQ(ps->getParticles()[10].lifetime, 0.5f);
    EXPECT_GT(ps->getParticles()[10].timeToLive, 0.0f);
}

TEST_F(Particles, LifeZeroShowsNothingWhileTheEmitterRuns) {
    auto ps = add(baseKeys());
    frames(60);
    ASSERT_EQ(ps->getParticleCount(), 10u);
    // The emitter goes on counting and emitting, but a particle with no life is gone before the
    // update ends. The 120 frames below hold 20 such births.
    ps->setLife(0);
    ps->setLifeVar(0);
    frames(120);
    EXPECT_EQ(ps->getParticleCount(), 10u) << "old particles live on, no new one shows";
    EXPECT_TRUE(ps->isActive());

    // A file whose emitter starts "off".
    auto off = add(with(baseKeys(), {{"particleLifespan", "<real>0</real>"}}));
    CapturingRenderer r;
    // The count is read after each frame, so a particle that showed for a single frame would be
    // caught. Only this node is visited: the first system is in the same scene and its ten
    // particles would be drawn too.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        off->visit(r, Affine::identity());
        ASSERT_EQ(off->getParticleCount(), 0u);
    }
    EXPECT_TRUE(r.draws.empty());
    EXPECT_TRUE(off->isActive());
    // Switched "on" again, it shows particles at once.
    off->setLife(0.9f);
    off->setLifeVar(0.3f);
    // One particle and not a burst: the 20 that were due while the life was 0 are not saved up.
    // The shortest possible life, 0.9 - 0.3 = 0.6 s, is 36 frames, so the new particle is still
    // alive here whatever its random value.
    frames(6);
    EXPECT_EQ(off->getParticleCount(), 1u);
}

TEST_F(Particles, LifetimeBelowZeroClampsToZero) {
    // Ten a frame gives enough samples for the random range, and the raised total keeps the cap
    // from limiting the count.
    auto ps = add(with(baseKeys(), {{"emissionRate", "<real>600</real>"}, {"totalParticles", "<integer>1000</integer>"}}));
    // Set before the first frame, so every particle draws from -0.3 to 0.7 s, and clamping leaves
    // 0 to 0.7 s.
    ps->setLife(0.2f);
    ps->setLifeVar(0.5f);
    std::size_t seen = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        for (const auto& p : ps->getParticles()) {
            ASSERT_GE(p.lifetime, 0.0f);
            ASSERT_LE(p.lifetime, 0.7f + 1e-5f);
            // Strictly above 0: a particle whose time has run out must be removed in the same
            // update, not in the next one.
            ASSERT_GT(p.timeToLive, 0.0f);
        }
        seen = std::max(seen, ps->getParticleCount());
    }
    // 10 a frame; about 3 in 10 come out below 0 and never show.
    EXPECT_GT(seen, 100u);
    // No particle lives longer than 0.7 s, which is 42 frames, so at 10 a frame there can be at
    // most 420. About 150 are expected, since many lives are shorter or 0.
    EXPECT_LT(seen, 10u * 42u);

    // All below 0: nothing shows, the emitter keeps running.
    ps->setLife(-1.0f);
    ps->setLifeVar(0.0f);
    // 60 frames outlast the 42 of the longest earlier life, so particles from the first part
    // cannot be left over.
    frames(60);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isActive());
}

TEST_F(Particles, RemovesItselfWhenFinished) {
    // Emission ends at frame 30 with births in frames 6, 12, 18, 24 and 30. The last of these
    // lives 60 frames, so the system finishes near frame 90; the checks at frames 80 and 95 stand
    // on either side.
    const Keys keys = with(baseKeys(), {{"duration", "<real>0.5</real>"}, {"particleLifespan", "<real>1</real>"}});
    auto keep = add(keys);
    auto gone = add(keys);
    gone->setAutoRemoveOnFinish(true);
    frames(30);
    EXPECT_FALSE(gone->isActive());
    EXPECT_EQ(gone->getParticleCount(), 5u);
    EXPECT_EQ(gone->getParent(), scene_.get()) << "stays while particles live";
    frames(50);
    EXPECT_EQ(gone->getParent(), scene_.get());
    frames(15);
    EXPECT_EQ(gone->getParticleCount(), 0u);
    // Both conditions are needed for removal: emission must have ended and no particle may be
    // alive. At frame 30 only the first held.
    EXPECT_EQ(gone->getParent(), nullptr);
    EXPECT_FALSE(gone->isUpdateScheduled());
    EXPECT_EQ(keep->getParent(), scene_.get()) << "without the flag it stays";
    EXPECT_EQ(scene_->getChildrenCount(), 1u);

    // A forever emitter finishes when stopped, once its particles are gone.
    auto stopped = add(with(baseKeys(), {{"particleLifespan", "<real>0.2</real>"}}));
    stopped->setAutoRemoveOnFinish(true);
    frames(12);
    EXPECT_EQ(stopped->getParticleCount(), 2u);
    stopped->stopSystem();
    frames(1);
    EXPECT_EQ(stopped->getParent(), scene_.get());
    frames(15);
    EXPECT_EQ(stopped->getParent(), nullptr);

    // Only the scene's reference was dropped: freed once our references go.
    const long before = Ref::liveCount();
    gone.reset();
    stopped.reset();
    EXPECT_EQ(Ref::liveCount(), before - 2);
}

TEST_F(Particles, ResetRestartsEmission) {
    auto ps = add(with(baseKeys(), {{"duration", "<real>0.5</real>"}}));
    frames(60);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 5u);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0u) << "restart clears live particles";
    // Five frames and then one pin the first new particle to frame 6: the restart itself emits
    // nothing and carries no part of an interval over from the first run.
    frames(5);
    EXPECT_EQ(ps->getParticleCount(), 0u) << "emission starts again from time 0";
    frames(1);
    EXPECT_EQ(ps->getParticleCount(), 1u);
    frames(54);
    EXPECT_EQ(ps->getParticleCount(), 5u);
    EXPECT_FALSE(ps->isActive()) << "the duration counts again from the restart";

    // stopSystem() ends emission by hand and not by the duration, so the restart has to undo that
    // state too.
    ps->stopSystem();
    ps->resetSystem();
    frames(6);
    EXPECT_EQ(ps->getParticleCount(), 1u) << "restart after stop";
}

TEST_F(Particles, FollowsPauseAndRemoval) {
    auto ps = add(baseKeys());
    frames(12);
    ASSERT_EQ(ps->getParticleCount(), 2u);
    ps->pause();
    // The paused second is not made up afterwards: the 6 frames after resume() bring one particle
    // and not eleven.
    frames(60);
    EXPECT_EQ(ps->getParticleCount(), 2u);
    ps->resume();
    frames(6);
    EXPECT_EQ(ps->getParticleCount(), 3u);

    // Not running: no update.
    ps->removeFromParentAndCleanup(false);
    frames(60);
    EXPECT_EQ(ps->getParticleCount(), 3u);
    scene_->addChild(ps.get(), 5);
    frames(6);
    EXPECT_EQ(ps->getParticleCount(), 4u) << "re-added, it runs again";

    // Here the director stops and not the node. The count is read right after the restart, so time
    // that passed while stopped must not come back as particles.
    harness_.director().stopAnimation();
    frames(60);
    harness_.director().startAnimation();
    EXPECT_EQ(ps->getParticleCount(), 4u);
}

TEST_F(Particles, DrawsEachParticleAsATintedQuad) {
    // Red falls, blue rises, green stays and alpha fades, so a swapped channel or a wrong
    // direction of blending shows. A life of 2 s is 120 frames, which makes one step 1/120 of the
    // way.
    auto ps = add(with(baseKeys(), {{"startColorRed", "<real>1</real>"},
                                    {"startColorGreen", "<real>0.5</real>"},
                                    {"startColorBlue", "<real>0</real>"},
                                    {"startColorAlpha", "<real>1</real>"},
                                    {"finishColorRed", "<real>0</real>"},
                                    {"finishColorGreen", "<real>0.5</real>"},
                                    {"finishColorBlue", "<real>1</real>"},
                                    {"finishColorAlpha", "<real>0</real>"},
                                    {"particleLifespan", "<real>2</real>"},
                                    {"startParticleSize", "<real>10</real>"},
                                    {"finishParticleSize", "<real>30</real>"}}));
    ps->setPosition(100, 200);
    frames(6);
    {
        CapturingRenderer r;
        scene_->visit(r, Affine::identity());
        ASSERT_EQ(r.draws.size(), 1u);
        const auto& d = r.draws[0];
        EXPECT_EQ(d.texture, ps->getTexture());
        const ParticleSystem::Particle& p = ps->getParticles()[0];
        // The quad is centred on the particle, so its corners lie half a size away. Corner 0 is
        // the low x and y, corner 2 the opposite one, and the node's position (100, 200) is added
        // to both.
        const float half = p.size / 2;
        EXPECT_NEAR(p.size, 10.0f + 20.0f / 120.0f, 1e-3);
        EXPECT_NEAR(d.quad.corners[0].x, 100 + p.position.x - half, 1e-3);
        EXPECT_NEAR(d.quad.corners[0].y, 200 + p.position.y - half, 1e-3);
        EXPECT_NEAR(d.quad.corners[2].x, 100 + p.position.x + half, 1e-3);
        EXPECT_NEAR(d.quad.corners[2].y, 200 + p.position.y + half, 1e-3);
        // After one step red and alpha are at 255 * 119 / 120, about 252.9, and blue at about 2.1.
        // Green stays at half, 127.5, which may round either way.
        EXPECT_GE(d.tint.r, 252);
        EXPECT_NEAR(d.tint.g, 128, 1);
        EXPECT_LE(d.tint.b, 3);
        EXPECT_GE(d.tint.a, 252);
    }
    frames(60);  // the first particle is half way through its life
    {
        CapturingRenderer r;
        scene_->visit(r, Affine::identity());
        // Frame 66 has seen 66 / 6 = 11 births and, with lives of 120 frames, no death. Draws
        // follow the order of birth, so draw 0 is the oldest; after 61 of its 120 steps the
        // channels are near 125 or 130, within the tolerance of 3.
        ASSERT_EQ(r.draws.size(), 11u);
        EXPECT_NEAR(r.draws[0].tint.r, 128, 3);
        EXPECT_NEAR(r.draws[0].tint.b, 128, 3);
        EXPECT_NEAR(r.draws[0].tint.a, 128, 3);
    }
    // The node's opacity scales the particles' alpha, and at 0 no quad is sent at all instead of
    // an invisible one.
    ps->setOpacity(0);
    CapturingRenderer r;
    scene_->visit(r, Affine::identity());
    EXPECT_TRUE(r.draws.empty());
}

TEST_F(Particles, MissingTextureStillSimulatesAndDrawsNothing) {
    // Made before the system, because the line is logged while the file is loaded.
    LogCapture log;
    auto ps = add(with(baseKeys(), {{"textureFileName", "<string>nowhere.png</string>"}}));
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getTexture(), nullptr);
    EXPECT_EQ(log.count("nowhere.png"), 1u);
    frames(60);
    EXPECT_EQ(ps->getParticleCount(), 10u);
    CapturingRenderer r;
    scene_->visit(r, Affine::identity());
    EXPECT_TRUE(r.draws.empty());
}

TEST_F(Particles, KeepsItsTextureWhenTheCacheDropsIt) {
    auto ps = add(baseKeys());
    frames(6);
    // The system has a reference of its own, so dropping the cache's entry must not free the
    // texture. Reading its name through the recorded pointer below depends on that.
    TextureCache::instance().removeTextureForKey("spark.png");
    CapturingRenderer r;
    scene_->visit(r, Affine::identity());
    ASSERT_EQ(r.draws.size(), 1u);
    EXPECT_EQ(r.draws[0].texture->name(), "spark.png");
}

TEST_F(Particles, MissingOrMalformedFileGivesNullAndOneLogLine) {
    struct Case {
        const char* what;
        const char* name;  // under particles/; written unless null contents
        const char* contents;
    };
    // These strings must outlive the table below, which stores only pointers into them. Both keys
    // are removed because a total alone would still give a rate through the lifespan.
    const std::string emptyRate = plistText(with(baseKeys(), {{"emissionRate", ""}, {"totalParticles", ""}}));
    const std::string zeroRate =
        plistText(with(baseKeys(), {{"emissionRate", "<real>0</real>"}, {"totalParticles", "<integer>0</integer>"}}));
    // A number that is not finite refuses the whole file, whereas a finite one outside its range
    // is replaced by a default, as the next test shows.
    const std::string nanSpeed = plistText(with(baseKeys(), {{"speed", "<real>nan</real>"}}));
    const std::string infLife = plistText(with(baseKeys(), {{"particleLifespan", "<real>inf</real>"}}));
    const Case cases[] = {
        {"missing", "absent.plist", nullptr},
        {"not XML", "junk.plist", "this is not a property list"},
        {"truncated", "cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>speed</key><real>1"},
        {"root is an array", "array.plist", "<plist version=\"1.0\"><array><real>1</real></array></plist>"},
        {"empty dictionary", "empty.plist", "<plist version=\"1.0\"><dict/></plist>"},
        {"no rate and no total", "norate.plist", emptyRate.c_str()},
        {"zero rate and zero total", "zerorate.plist", zeroRate.c_str()},
        {"NaN number", "nan.plist", nanSpeed.c_str()},
        {"infinite number", "inf.plist", infLife.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without contents writes nothing, so the file is really absent.
        if (c.contents) dir_.write(std::string("particles/") + c.name, c.contents);
        LogCapture log;
        ParticleSystem* ps = ParticleSystem::create(std::string("particles/") + c.name);
        EXPECT_EQ(ps, nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        // The count check above does not end the test when it fails, so the first line is read
        // only if there is one.
        if (!log.lines().empty()) {
            EXPECT_NE(log.lines()[0].text.find(c.name), std::string::npos);
        }
    }
}

TEST_F(Particles, AFieldOfTheWrongTypeOrRangeKeepsItsDefaultWithOneLineNamingFileAndKey) {
    struct Case {
        const char* what;
        Keys change;
        const char* key;      // the key the log line names; null: no line
        const char* message;  // part of that line
        float (ParticleSystem::*get)() const;  // null: no getter for the key
        float value;                            // what the getter then reads
    };
    const Case cases[] = {
        {"lifespan at its limit", {{"particleLifespan", "<real>3600</real>"}}, nullptr, nullptr,
         &ParticleSystem::getLife, 3600},
        {"lifespan below 0", {{"particleLifespan", "<real>-5</real>"}}, "particleLifespan",
         "is -5, outside 0 to 3600; 1 used", &ParticleSystem::getLife, 1},
        {"lifespan of a billion", {{"particleLifespan", "<real>1e9</real>"}}, "particleLifespan",
         "is 1e+09, outside 0 to 3600; 1 used", &ParticleSystem::getLife, 1},
        {"lifespan as text", {{"particleLifespan", "<string>2</string>"}}, "particleLifespan",
         "is the text \"2\", not a number; 1 used", &ParticleSystem::getLife, 1},
        {"duration as text", {{"duration", "<string>0.5</string>"}}, "duration",
         "is the text \"0.5\", not a number; -1 used", &ParticleSystem::getDuration, -1},
        {"duration of a week", {{"duration", "<integer>604800</integer>"}}, "duration", "outside",
         &ParticleSystem::getDuration, -1},
        {"speed as a boolean", {{"speed", "<true/>"}}, "speed", "is true, not a number; 0 used",
         &ParticleSystem::getSpeed, 0},
        {"speed as a dictionary", {{"speed", "<dict/>"}}, "speed", "is a dictionary, not a number",
         &ParticleSystem::getSpeed, 0},
        {"negative variance", {{"angleVariance", "<real>-10</real>"}}, "angleVariance",
         "is -10, outside 0 to 3600; 0 used", &ParticleSystem::getAngleVar, 0},
        {"colour above 1", {{"startColorRed", "<real>2</real>"}}, "startColorRed", "is 2, outside 0 to 1; 1 used",
         nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The four fields start out absent, so what a getter reads after a bad value can only be
        // the default and not a number from baseKeys(). Their absence must stay silent as well,
        // since at most one line is allowed below.
        Keys keys = with(baseKeys(), {{"particleLifespan", ""}, {"duration", ""}, {"speed", ""}, {"angleVariance", ""}});
        keys = with(keys, c.change);
        LogCapture log;
        RefPtr<ParticleSystem> ps = make(keys, "fields.plist");
        ASSERT_TRUE(ps) << "a bad field does not refuse the file";
        // A colour has no getter in the table; for it only the log line shows which value was
        // used.
        if (c.get) {
            EXPECT_FLOAT_EQ(((*ps).*c.get)(), c.value);
        }
        // The limit itself is allowed: a lifespan of exactly 3600 is kept and logs nothing.
        if (!c.key) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& text = log.lines()[0].text;
        // rfind with a start of 0 can match only at the beginning, so this asks whether the line
        // starts with the file and the key.
        EXPECT_EQ(text.rfind("particle file \"particles/fields.plist\": \"" + std::string(c.key) + "\" ", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }

    // A picture name that is not a text: the system runs without a picture.
    LogCapture log;
    RefPtr<ParticleSystem> ps = make(with(baseKeys(), {{"textureFileName", "<integer>3</integer>"}}), "tex.plist");
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getTexture(), nullptr);
    EXPECT_EQ(log.count("particle file \"particles/tex.plist\": \"textureFileName\" is the integer 3, not a text"),
              1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Particles, HugeCountsAreBounded) {
    LogCapture log;
    auto ps = add(with(baseKeys(), {{"emissionRate", "<real>1e9</real>"}, {"totalParticles", "<real>1e9</real>"}}));
    ASSERT_TRUE(ps);
    EXPECT_EQ(log.count("totalParticles"), 1u);
    EXPECT_EQ(ps->getTotalParticles(), ParticleSystem::kMaxParticles);
    // At 1e9 per second a single frame owes about 16.7 million particles, so the count is set by
    // the limit and not by the rate, and emission has to stop there.
    frames(2);
    EXPECT_EQ(ps->getParticleCount(), std::size_t(ParticleSystem::kMaxParticles));
}

}  // namespace
