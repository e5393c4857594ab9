/*
 * Loads an emitter from a property-list file, then simulates and draws its particles. initWithFile
 * validates the numbers, settles the count and the rate and takes the picture; onEnter schedules
 * the per-frame update. Each update turns time into a fractional emission budget, spends the whole
 * part through emitParticle, ages what is in particles_ and drops what has expired, and draw shows
 * what remains. Randomness comes from rng_ alone, so runs repeat when the seed, the values and the
 * sequence of steps are the same.
 */
#include "engine/core/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/services/FieldReport.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/PropertyList.h"

namespace engine {

namespace {

constexpr const char* kTag = "particles";
constexpr double kPi = 3.14159265358979323846;
// Absorbs the rounding of summed frame steps, so 60 steps of 1/60 s at
// 10 per second emit exactly 10.
constexpr double kEmitEpsilon = 1e-6;

// The numbers of a particle file and the range each may take.
struct NumberKey {
    const char* key;
    // Both ends are accepted values.
    double lo, hi;
};
constexpr double kMaxCount = 1e9;     // counts and rates are bounded in use
constexpr double kMaxSeconds = 3600;  // a lifetime or its variance
constexpr double kMaxPoints = 1e5;    // speeds, accelerations, spreads
constexpr double kMaxAngle = 3600;
constexpr double kMaxSize = 4096;

// Reads the numeric `key` of `m` into `out`. A value that is not a number or
// lies outside lo..hi is reported and `out` keeps its default; false when
// it is a number that is not finite, which no default can stand for.
bool readNumber(const ValueMap& m, const NumberKey& k, float& out, std::string& bad, FieldReport& report) {
    auto it = m.find(k.key);
    if (it == m.end()) return true;
    const Value& v = it->second;
    // Built from `out` before anything is written, so the caller must pass a field that already
    // holds its default.
    const std::string keep = "; " + Value(double(out)).asString() + " used";
    if (v.getType() != Value::Type::Integer && v.getType() != Value::Type::Double) {
        report.bad(k.key, "is " + describeValue(v) + ", not a number" + keep);
        return true;
    }
    const double d = v.asDouble();
    // Tested before the range: NaN compares false with both bounds and would otherwise pass as a
    // good value.
    if (!std::isfinite(d)) {
        bad = k.key;
        return false;
    }
    if (d < k.lo || d > k.hi) {
        report.bad(k.key, "is " + v.asString() + ", outside " + Value(k.lo).asString() + " to " +
                              Value(k.hi).asString() + keep);
        return true;
    }
    out = static_cast<float>(d);
    return true;
}

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5 and so 128. The negated test sends NaN
// to 0 along with negatives, and values past 1, which summed colour steps can reach, stop at 255.
std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createWith(new ParticleSystem(), &ParticleSystem::initWithFile, plistFile);
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    const std::string full = FileUtils::instance().locate(plistFile);
    std::string bytes;
    // An unlocated file counts as Missing, so it shares the "not found" path below.
    const FileUtils::Read read = full.empty() ? FileUtils::Read::Missing
                                              : FileUtils::readFileAtMost(full, kPlistMaxBytes, bytes);
    if (read == FileUtils::Read::TooLarge) {
        ENGINE_LOGW(kTag, "particle file \"%s\" is over the limit of %zu bytes", plistFile.c_str(), kPlistMaxBytes);
        return false;
    }
    if (read != FileUtils::Read::Ok) {
        ENGINE_LOGW(kTag, "particle file \"%s\" not found", plistFile.c_str());
        return false;
    }
    Value root;
    std::string error;
    if (!parsePlist(bytes.data(), bytes.size(), root, error)) {
        ENGINE_LOGW(kTag, "particle file \"%s\" malformed: %s", plistFile.c_str(), error.c_str());
        return false;
    }
    if (root.getType() != Value::Type::Map) {
        ENGINE_LOGW(kTag, "particle file \"%s\" malformed: root is not a dictionary", plistFile.c_str());
        return false;
    }
    const ValueMap& m = root.asValueMap();

    // -1 lies outside the accepted range of both keys, so it still means "not given" after the
    // table is read, including when a value was rejected.
    float total = -1, rate = -1;
    std::string bad;
    FieldReport report(kTag, "particle file \"" + plistFile + "\"");
    // Ties each key to the field it fills. Fields are written as the table is walked, so a refusal
    // partway leaves the earlier ones changed; the object is then not fit for use and init returns
    // false.
    const struct {
        NumberKey key;
        float* out;
    } numbers[] = {
        {{"duration", -kMaxCount, kMaxSeconds * 24}, &duration_},
        {{"totalParticles", 0, kMaxCount}, &total},
        {{"emissionRate", 0, kMaxCount}, &rate},
        {{"particleLifespan", 0, kMaxSeconds}, &life_},
        {{"particleLifespanVariance", 0, kMaxSeconds}, &lifeVar_},
        {{"angle", -kMaxAngle, kMaxAngle}, &angle_},
        {{"angleVariance", 0, kMaxAngle}, &angleVar_},
        {{"speed", -kMaxPoints, kMaxPoints}, &speed_},
        {{"speedVariance", 0, kMaxPoints}, &speedVar_},
        {{"gravityx", -kMaxPoints, kMaxPoints}, &gravity_.x},
        {{"gravityy", -kMaxPoints, kMaxPoints}, &gravity_.y},
        {{"sourcePositionVariancex", 0, kMaxPoints}, &sourceVar_.x},
        {{"sourcePositionVariancey", 0, kMaxPoints}, &sourceVar_.y},
        {{"startColorRed", 0, 1}, &startColor_.r},
        {{"startColorGreen", 0, 1}, &startColor_.g},
        {{"startColorBlue", 0, 1}, &startColor_.b},
        {{"startColorAlpha", 0, 1}, &startColor_.a},
        {{"finishColorRed", 0, 1}, &finishColor_.r},
        {{"finishColorGreen", 0, 1}, &finishColor_.g},
        {{"finishColorBlue", 0, 1}, &finishColor_.b},
        {{"finishColorAlpha", 0, 1}, &finishColor_.a},
        {{"startParticleSize", 0, kMaxSize}, &startSize_},
        {{"finishParticleSize", 0, kMaxSize}, &finishSize_},
    };
    bool ok = true;
    for (const auto& n : numbers)
        if (!(ok = readNumber(m, n.key, *n.out, bad, report))) break;
    if (!ok) {
        ENGINE_LOGW(kTag, "particle file \"%s\" malformed: \"%s\" is not a usable number", plistFile.c_str(),
                    bad.c_str());
        return false;
    }
    // One of the two is enough, since the other can be derived from it below.
    if (total <= 0 && rate <= 0) {
        ENGINE_LOGW(kTag, "particle file \"%s\" malformed: needs \"emissionRate\" or \"totalParticles\" above 0",
                    plistFile.c_str());
        return false;
    }
    // Any negative duration runs forever, like -1.
    if (duration_ < 0) duration_ = -1;
    if (total > float(kMaxParticles))
        ENGINE_LOGW(kTag, "particle file \"%s\": \"totalParticles\" %.0f cut to %d", plistFile.c_str(), double(total),
                    kMaxParticles);
    // The float is capped before the cast, so a total of up to 1e9 becomes 10000.
    totalParticles_ = total >= 1 ? static_cast<int>(std::min<float>(total, float(kMaxParticles))) : kMaxParticles;
    // The derived rate keeps the system just full: 200 particles living 2 s need 100 per second. A
    // lifespan of 0 would divide by zero, so the total itself serves as the rate.
    if (rate > 0)
        emissionRate_ = rate;
    else
        emissionRate_ = life_ > 0 ? float(totalParticles_) / life_ : float(totalParticles_);

    fileName_ = plistFile;
    auto tex = m.find("textureFileName");
    if (tex != m.end() && tex->second.getType() != Value::Type::String) {
        report.bad("textureFileName", "is " + describeValue(tex->second) + ", not a text; no picture used");
    } else if (tex != m.end()) {
        const std::string name = tex->second.asString();
        // The cache logs a missing picture; the system runs on without one.
        if (!name.empty()) texture_ = TextureCache::instance().addImage(name);
    }
    // Small systems get their whole storage now; larger ones start at 256 and grow only if they
    // fill.
    particles_.reserve(std::size_t(std::min(totalParticles_, 256)));
    return true;
}

// Zero is a fixed point of xorshift: from it every draw would be 0, so it is replaced.
void ParticleSystem::setRandomSeed(std::uint32_t seed) { rng_ = seed ? seed : kDefaultSeed; }

// xorshift32: small, fast and the same on every platform.
float ParticleSystem::random01() {
    // The state is never 0, so the result is above 0; the largest states round up to exactly 1 as
    // a float. Code that needs a value strictly below 1 can't rely on this.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(double(rng_) / 4294967296.0);
}

float ParticleSystem::randomMinus1To1() { return random01() * 2.0f - 1.0f; }

// rng_ is left alone, so a restart continues the random sequence. Seed again as well to replay the
// same particles.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitBudget_ = 0;
    particles_.clear();
}

// The unspent fraction is dropped, so it can't count towards a later emission.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitBudget_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    TextureCache::instance().noteUser(texture_.get(), getScene());
    scheduleUpdate();
}

// Appends one particle without checking the limit; update works out the room first.
void ParticleSystem::emitParticle() {
    Particle p;
    // Draw the random numbers in a fixed order so that runs repeat.
    const float px = randomMinus1To1();
    // All five values are drawn even when a variance is 0, so changing a variance doesn't shift
    // the numbers later particles get.
    const float py = randomMinus1To1();
    const float lifeR = randomMinus1To1();
    const float angleR = randomMinus1To1();
    const float speedR = randomMinus1To1();
    p.position = Vec2(sourceVar_.x * px, sourceVar_.y * py);
    // With life 1, variance 2 and a draw of -0.75 the sum is -0.5, which becomes 0; such a
    // particle is removed in the same update.
    p.lifetime = std::max(0.0f, life_ + lifeVar_ * lifeR);
    p.timeToLive = p.lifetime;
    const double a = double(angle_ + angleVar_ * angleR) * kPi / 180.0;
    const float s = speed_ + speedVar_ * speedR;
    p.velocity = Vec2(float(std::cos(a)) * s, float(std::sin(a)) * s);
    p.color = startColor_;
    p.size = std::max(0.0f, startSize_);
    if (p.lifetime > 0) {
        // Turns the whole change into a rate per second: size 10 to 30 over 2 s grows by 10 each
        // second.
        const float inv = 1.0f / p.lifetime;
        p.deltaColor = Color4F{(finishColor_.r - startColor_.r) * inv, (finishColor_.g - startColor_.g) * inv,
                               (finishColor_.b - startColor_.b) * inv, (finishColor_.a - startColor_.a) * inv};
        p.deltaSize = (std::max(0.0f, finishSize_) - p.size) * inv;
    } else {
        // Needed because Color4F starts as all ones, not zeros.
        p.deltaColor = Color4F{0, 0, 0, 0};
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Also turns away NaN, and guarantees the positive upper bound that the clamp below needs.
    if (!(dt > 0)) return;
    if (active_) {
        double step = dt;
        // Only time inside the duration earns particles: with 1 s in all, 0.9 elapsed and a dt of
        // 0.25, step is 0.1. A duration of 0 emits nothing and stops on the first update.
        if (duration_ >= 0) step = std::clamp(double(duration_) - elapsed_, 0.0, step);
        emitBudget_ += step * double(emissionRate_);
        const double whole = std::floor(emitBudget_ + kEmitEpsilon);
        // The epsilon can round up a budget just short of a whole number, leaving a tiny negative
        // remainder, which is cut to 0.
        emitBudget_ = std::max(0.0, emitBudget_ - whole);
        // The inner min keeps the unsigned subtraction from wrapping.
        const std::size_t room = std::size_t(totalParticles_) - std::min(particles_.size(), std::size_t(totalParticles_));
        // Particles that find no room are lost, not postponed, as their budget is already spent: 5
        // due with room for 2 emits 2. The cap comes before the cast because a high rate can make
        // `whole` very large.
        const std::size_t n = std::min(room, static_cast<std::size_t>(std::min(whole, double(kMaxParticles))));
        for (std::size_t i = 0; i < n; ++i) emitParticle();
        elapsed_ += dt;
        // Checked after emission, so the last partial step still emits its share.
        if (duration_ >= 0 && elapsed_ + kEmitEpsilon >= double(duration_)) stopSystem();
    }

    for (Particle& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        // Velocity changes before position and the new value moves the particle; swapping the two
        // lines would alter every path under gravity.
        p.velocity = p.velocity + gravity_ * dt;
        p.position = p.position + p.velocity * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    }
    // remove_if keeps the survivors in order, which getParticles promises as oldest first and
    // which also sets the drawing order.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0; }),
                     particles_.end());

    // Last: this may drop the system's final reference held by the parent
    // (the scheduler keeps it alive until update returns).
    if (autoRemove_ && !active_ && particles_.empty() && getParent()) removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const Affine& w) {
    if (!texture_ || particles_.empty() || displayedOpacity_ == 0) return;
    const PixelRect src{0, 0, float(texture_->pixelWidth()), float(texture_->pixelHeight())};
    // Node opacity scales alpha only; the node's own colour plays no part in the tint.
    const float opacity = float(displayedOpacity_) / 255.0f;
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        const float h = p.size * 0.5f;
        Quad q;
        q.corners[0] = w.apply({p.position.x - h, p.position.y - h});
        q.corners[1] = w.apply({p.position.x + h, p.position.y - h});
        q.corners[2] = w.apply({p.position.x + h, p.position.y + h});
        q.corners[3] = w.apply({p.position.x - h, p.position.y + h});
        const Color4B tint{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(p.color.a * opacity)};
        // Skips particles whose alpha rounds to 0, as they would add nothing visible.
        if (tint.a == 0) continue;
        renderer.drawTexture(texture_.get(), src, q, tint, false);
    }
}

}  // namespace engine
