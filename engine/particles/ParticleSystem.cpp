/*
 * Registers the particle system's fields for reflection and runs its emission and motion. Starting
 * to play reserves the pool and resets the pass clock; each simulate() then ages and moves the
 * live particles before it emits new ones into the room left. Stopping only clears the playing
 * flag, so simulate() must go on being called for the remaining particles to die out. Emission
 * draws on the system's own random generator, which onCreate() has to seed first.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

// The constants here are never read; they exist so that their initialisers make the registration
// calls.
[[maybe_unused]] const bool kSpaces = registerEnum<ParticleSpace>(
    "ParticleSpace", {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
[[maybe_unused]] const bool kShapes =
    registerEnum<EmitterShape>("EmitterShape", {{"Point", EmitterShape::Point},
                                                {"Cone", EmitterShape::Cone},
                                                {"Sphere", EmitterShape::Sphere}});

[[maybe_unused]] const auto kRegistration =
    registerComponent<ParticleSystem>("ParticleSystem", [](auto& t) {
      t.doc(
          "Emits particles from its object at a rate; each lives for a lifetime and moves at a "
          "start speed under a share of gravity.");

      using P = ParticleSystem;
      // Emission
      t.field("duration", &P::duration).range(0, 1e5).unit("s");
      t.field("looping", &P::looping);
      t.field("playOnAwake", &P::playOnAwake);
      t.field("emissionRate", &P::emissionRate).range(0, 1e6).unit("1/s");
      t.field("maxParticles", &P::maxParticles).range(0, 1e6);  // the pool, reserved at play
      // Particles
      t.field("startLifetime", &P::startLifetime).range(0, 1e5).unit("s");
      t.field("startSpeed", &P::startSpeed).range(-1e4, 1e4).unit("m/s");
      t.field("startSize", &P::startSize).range(0, 1e4).unit("m");
      t.field("startColor", &P::startColor);
      t.field("gravityModifier", &P::gravityModifier).range(-100, 100);
      t.field("simulationSpace", &P::simulationSpace);
      // Shape
      t.field("shape", &P::shape);
      t.field("shapeAngle", &P::shapeAngle).range(0, 90).unit("deg");
      t.field("shapeRadius", &P::shapeRadius).range(0, 1e4).unit("m");
      t.field("randomSeed", &P::randomSeed);  // 0: from the order of creation
    });

// The counter is raised before use and the multiplier is odd, so successive seeds differ even when
// the product wraps. Systems with a randomSeed of their own do not advance it.
uint64_t nextSeed() {
  static uint64_t created = 0;
  return 0x9e3779b97f4a7c15ull * ++created;
}

constexpr Vec3 kGravity{0.0f, -9.81f, 0.0f};  // m/s²

template <class Fn>
void forEachSystem(GameObject& object, Fn& fn) {
  for (const auto& c : object.components())
    if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) fn(*p);
  for (Transform* child : object.transform().children())
    forEachSystem(child->gameObject(), fn);
}

}  // namespace

void ParticleSystem::onCreate() {
  created_ = true;
  random_.seed(randomSeed != 0 ? randomSeed : nextSeed());
  if (playOnAwake) playSelf();
}

template <class Fn>
void ParticleSystem::forTree(bool withChildren, Fn&& fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  // The systems of every descendant, inactive ones included, as well as this object's own.
  forEachSystem(gameObject(), fn);
}

// Particles left from an earlier pass stay alive; only the clock and the fractional debt start
// over.
void ParticleSystem::playSelf() {
  if (playing_) return;
  playing_ = true;
  time_ = 0.0;
  emissionDebt_ = 0.0;
  // A negative maxParticles would turn into a huge size_t, hence the floor at 0.
  const size_t capacity = static_cast<size_t>(std::max(maxParticles, 0));
  if (particles_.capacity() < capacity) particles_.reserve(capacity);
}

void ParticleSystem::play(bool withChildren) {
  forTree(withChildren, [](ParticleSystem& p) { p.playSelf(); });
}

void ParticleSystem::stop(bool withChildren) {
  forTree(withChildren, [](ParticleSystem& p) { p.playing_ = false; });
}

// The pool keeps its capacity, so a playing system can go on emitting without another reserve.
void ParticleSystem::clear(bool withChildren) {
  forTree(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::simulate(float deltaTime) {
  const float dt = std::max(deltaTime, 0.0f);
  const Transform& t = transform();

  // 1. age, move and retire what is out
  Vec3 gravity = kGravity * gravityModifier;
  // Local particles are stored in the object's axes, so world-down gravity is turned into them
  // each frame and still pulls down when the object is tilted.
  if (simulationSpace == ParticleSpace::Local) gravity = t.inverseTransformDirection(gravity);
  // The index stays put after a removal, because the particle moved into the gap has not been aged
  // yet.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();  // order does not matter; the last one fills the gap
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }

  // 2. emission: the frame's share of the rate, within the pass's duration
  if (playing_) {
    double emitting = dt;
    // Uses time_ from before this frame's step: with duration 5, time_ 4.99 and dt 0.02, only 0.01
    // s still emits. Past the end the difference is negative and clamps to 0.
    if (!looping) emitting = std::clamp(static_cast<double>(duration) - time_, 0.0, emitting);
    time_ += dt;
    if (looping && duration > 0.0f) time_ = std::fmod(time_, static_cast<double>(duration));
    // Fractions carry over between frames: at 10 per second, a 0.25 s frame owes 2.5, emits 2 and
    // keeps 0.5.
    emissionDebt_ += std::max(emissionRate, 0.0f) * emitting;
    const double whole = std::floor(emissionDebt_);
    emissionDebt_ -= whole;
    // The cap keeps the cast within int range. Particles above it, or that find the pool full, are
    // dropped and not owed later.
    emit(static_cast<int>(std::min(whole, 1e6)));
    // 3. a single pass is over once its last particle has died
    if (!looping && time_ >= duration && particles_.empty()) playing_ = false;
  }
}

void ParticleSystem::emit(int count) {
  // Staying within the capacity means push_back never reallocates. Lowering maxParticles holds at
  // once, while raising it beyond the capacity waits for the next start from stopped.
  const size_t limit =
      std::min(particles_.capacity(), static_cast<size_t>(std::max(maxParticles, 0)));
  const Transform& t = transform();
  const float radius = std::max(shapeRadius, 0.0f);
  const float spread = std::clamp(shapeAngle, 0.0f, 90.0f) * kDegToRad;
  for (int n = 0; n < count && particles_.size() < limit; ++n) {
    Vec3 position{0.0f};
    Vec3 direction = kForward;
    switch (shape) {
      case EmitterShape::Point:
        break;
      case EmitterShape::Cone: {
        // A point on the disc (uniform by area), tilted outwards in proportion to its radius.
        const float around = 2.0f * std::numbers::pi_v<float> * random_.value();
        // The square root evens out the density, as area grows with the radius squared: a draw of
        // 0.25 lands at half the radius, where a shapeAngle of 25 tilts by 12.5 degrees.
        const float out = std::sqrt(random_.value());
        position = Vec3(std::cos(around), std::sin(around), 0.0f) * (out * radius);
        const float tilt = spread * out;
        direction = {std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around),
                     std::cos(tilt)};
        break;
      }
      case EmitterShape::Sphere: {
        // A uniform height with a uniform turn about z spreads directions evenly over the sphere.
        const float z = 2.0f * random_.value() - 1.0f;
        const float around = 2.0f * std::numbers::pi_v<float> * random_.value();
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        direction = {r * std::cos(around), r * std::sin(around), z};
        // Volume grows with the cube of the radius, so a draw of 0.125 lands at half of it.
        position = direction * (radius * std::cbrt(random_.value()));
        break;
      }
    }
    Particle p;
    p.position = position;
    p.velocity = direction * startSpeed;
    // World particles are converted once, at birth, so later movement of the object does not carry
    // them along.
    if (simulationSpace == ParticleSpace::World) {
      p.position = t.transformPoint(position);
      p.velocity = t.transformDirection(direction) * startSpeed;
    }
    p.lifetime = std::max(startLifetime, 0.0f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
    ++emitted_;
  }
}

}  // namespace engine
