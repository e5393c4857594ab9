#pragma once
// A particle emitter read from a particle file, simulated in update(dt) with
// its own seeded random numbers, so a run at the fixed tick is repeatable.
//
// Particle file: a property-list dictionary. Numbers may be <integer> or
// <real>; absent keys take the default shown. A value of another type or out
// of its range (below) keeps the default, with one log line naming the file
// and the key; a number that is not finite refuses the file.
//
//   duration                  seconds of emission; -1 = forever (default -1;
//                             up to a day)
//   totalParticles            most particles alive at once (default 10000,
//                             which is also the upper bound)
//   emissionRate              particles per second; when absent,
//                             totalParticles / particleLifespan (or
//                             totalParticles per second for a lifespan of 0).
//                             A file needs emissionRate or totalParticles > 0.
//   particleLifespan          seconds (default 1; 0 to 3600)
//   particleLifespanVariance  +- seconds (default 0; 0 to 3600); a lifetime
//                             below 0 is 0
//   angle, angleVariance      direction of emission in degrees, 0 = +x,
//                             counter-clockwise (y up) (default 0, 0;
//                             -3600 to 3600, the variance from 0)
//   speed, speedVariance      points per second (default 0, 0)
//   gravityx, gravityy        acceleration in points per second^2 (default 0)
//                             (speeds, accelerations and spreads within
//                             100000, variances from 0)
//   sourcePositionVariancex,
//   sourcePositionVariancey   +- points around the emitter (default 0)
//   startColorRed, startColorGreen, startColorBlue, startColorAlpha,
//   finishColorRed, finishColorGreen, finishColorBlue, finishColorAlpha
//                             0 to 1 (default 1), blended over each lifetime
//   startParticleSize, finishParticleSize
//                             edge of the square in points (default 0;
//                             0 to 4096),
//                             blended over each lifetime
//   textureFileName           picture through the texture cache, relative to
//                             the asset root; when missing the system still
//                             simulates but draws nothing
//
// The emitter sits at the node's origin and particles live in the node's
// space, so they move with the node. Each live particle is drawn as a square
// of its size centred on its position, tinted by its colour.
//
// One frame: emission first (the new particles are placed), then every
// particle, new ones included, ages by dt and moves; a particle whose time
// runs out in that step is gone before drawing. So a lifetime of 0 shows
// nothing while the emitter keeps running.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/services/Texture.h"

namespace engine {

class ParticleSystem : public Node {
public:
    static constexpr int kMaxParticles = 10000;
    static constexpr std::uint32_t kDefaultSeed = 0x2545F491u;

    struct Color4F {
        float r = 1, g = 1, b = 1, a = 1;
    };

    struct Particle {
        Vec2 position;       // node space
        Vec2 velocity;       // points per second
        float timeToLive = 0;  // seconds left
        float lifetime = 0;    // seconds given at emission
        Color4F color;
        Color4F deltaColor;  // per second
        float size = 0;
        float deltaSize = 0;  // per second
    };

    // Null, with one log line, when the file is missing or malformed.
    static ParticleSystem* create(const std::string& plistFile);
    ~ParticleSystem() override;

    // --- emitter values (apply to particles emitted from now on) ------------
    void setLife(float v) { life_ = v; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setAngle(float deg) { angle_ = deg; }
    float getAngle() const { return angle_; }
    void setAngleVar(float deg) { angleVar_ = deg; }
    float getAngleVar() const { return angleVar_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }

    float getDuration() const { return duration_; }
    float getEmissionRate() const { return emissionRate_; }
    int getTotalParticles() const { return totalParticles_; }
    Texture* getTexture() const { return texture_.get(); }
    const std::string& getFileName() const { return fileName_; }

    // Seeds the random numbers (0 takes the default seed).
    void setRandomSeed(std::uint32_t seed);

    // --- running ------------------------------------------------------------
    // Starts over: emission restarts from time 0 and live particles vanish.
    void resetSystem();
    // Ends emission; live particles run out their lives.
    void stopSystem();
    // Emitting (false once stopped or the duration is over).
    bool isActive() const { return active_; }
    // Once inactive with no particle left, the system removes itself from
    // its parent.
    void setAutoRemoveOnFinish(bool v) { autoRemove_ = v; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    std::size_t getParticleCount() const { return particles_.size(); }
    // Live particles, oldest first.
    const std::vector<Particle>& getParticles() const { return particles_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    std::string describePicture() const override { return fileName_; }

protected:
    ParticleSystem() = default;
    bool initWithFile(const std::string& plistFile);

private:
    float random01();
    float randomMinus1To1();
    void emitParticle();

    std::string fileName_;
    float duration_ = -1;
    int totalParticles_ = kMaxParticles;
    float emissionRate_ = 0;
    float life_ = 1, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    Vec2 gravity_;
    Vec2 sourceVar_;
    Color4F startColor_, finishColor_;
    float startSize_ = 0, finishSize_ = 0;
    RefPtr<Texture> texture_;

    std::uint32_t rng_ = kDefaultSeed;
    bool active_ = true;
    bool autoRemove_ = false;
    double elapsed_ = 0;
    double emitBudget_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace engine
