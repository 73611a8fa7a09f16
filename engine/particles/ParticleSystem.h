#pragma once
// A particle system: emits particles from its object at a rate, each living for a lifetime and
// moving at a start speed under an optional share of gravity; simulated on the CPU by the
// ParticleSimulator in a pool of fixed size, so a frame of play allocates nothing.
//
// Two states: playing (emitting) and stopped. stop() ends the emission at once while the
// particles already out live on to the end of their lifetimes; play() starts emitting again
// (without restarting a system that plays). Both reach the particle systems on the object's
// descendants too, unless asked not to. A system that does not loop stops emitting once its
// duration has passed and counts as playing until its last particle has died.
//
// The renderer reads particles() with simulationSpace: positions are in the world, or in the
// object's local space (moving with it).

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

namespace engine {

struct Particle {
  Vec3 position{0.0f};    // m, in simulationSpace
  Vec3 velocity{0.0f};    // m/s, in simulationSpace
  float age = 0.0f;       // s
  float lifetime = 0.0f;  // s
  float size = 1.0f;      // m
  Rgba color;
};

enum class ParticleSpace : uint8_t { Local, World };

enum class EmitterShape : uint8_t {
  Point,   // from the object's origin along its +z
  Cone,    // from a disc of shapeRadius across +z, spreading by up to shapeAngle at its rim
  Sphere,  // from inside a ball of shapeRadius, outwards
};

class ParticleSystem : public Component {
 public:
  // --- Designer fields ---
  // Emission
  float duration = 5.0f;  // s of emission of one pass
  bool looping = true;    // emission starts over after `duration`
  bool playOnAwake = true;
  float emissionRate = 10.0f;  // particles per second
  int maxParticles = 1000;     // the pool's size, taken when the system starts playing
  // Particles
  float startLifetime = 5.0f;  // s
  float startSpeed = 5.0f;     // m/s
  float startSize = 1.0f;      // m
  Rgba startColor{1.0f, 1.0f, 1.0f, 1.0f};
  float gravityModifier = 0.0f;  // share of the world's gravity, 9.81 m/s² down
  ParticleSpace simulationSpace = ParticleSpace::Local;
  // Shape
  EmitterShape shape = EmitterShape::Cone;
  float shapeAngle = 25.0f;  // degrees
  float shapeRadius = 1.0f;  // m
  // Seed of the system's own random numbers; 0 takes one from the order of creation, so a
  // headless run repeats exactly.
  uint64_t randomSeed = 0;

  // --- Playing ---
  void play(bool withChildren = true);
  void stop(bool withChildren = true);
  // Removes the live particles.
  void clear(bool withChildren = true);
  bool isPlaying() const { return playing_; }
  bool isStopped() const { return !playing_; }
  bool isEmitting() const { return playing_ && (looping || time_ < duration); }

  // --- What the renderer reads ---
  std::span<const Particle> particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  int64_t emittedCount() const { return emitted_; }  // since creation

  // --- Called by the engine and the particle simulator ---
  void onCreate() override;
  // Ages, moves and retires the live particles, then emits the frame's share (s).
  void simulate(float deltaTime);
  bool created() const { return created_; }

 private:
  template <class Fn>
  void forTree(bool withChildren, Fn&& fn);
  void playSelf();
  void emit(int count);

  bool created_ = false;
  bool playing_ = false;
  double time_ = 0.0;          // s since play
  double emissionDebt_ = 0.0;  // particles owed to the emission rate, below 1
  int64_t emitted_ = 0;
  std::vector<Particle> particles_;  // capacity made at play; never grown during a frame
  Random random_;
};

}  // namespace engine
