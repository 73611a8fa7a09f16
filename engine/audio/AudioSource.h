#pragma once
// A sound emitter on an object: its own clip (played, stopped, looped) and any number of
// overlapping one-shots, at the source's volume, two-dimensional or positioned in the world.
//
// The source keeps its play state itself, on the engine's unpaused clock (unscaled time that
// stands still while the game is paused): a sound started at
// time t plays until t + its clip's length, or until stopped; a looping one until stopped. So
// a source behaves the same with or without an audio system (headless runs without one still
// track and report sounds, silently), and the mixer follows it: the audio system gives each
// sound a voice while it plays. Every sound started is reported to the sound observers.
//
// Read when a sound starts: the clip and `loop`. Read every frame while it plays: `volume`,
// `spatialBlend`, the distances and the object's position. A source that is disabled, or
// whose object is inactive, is silent while it stays so; its sounds run on the clock.

#include <array>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  // --- Designer fields ---
  AudioClipPtr clip;
  float volume = 1.0f;  // 0..1; scales the clip and every one-shot
  bool loop = false;
  float spatialBlend = 0.0f;  // 0 two-dimensional, 1 positioned and attenuated
  bool playOnAwake = false;   // plays `clip` on creation
  // Positioned sounds: full volume within minDistance (m), then falling as minDistance / d,
  // no further beyond maxDistance.
  float minDistance = 1.0f;
  float maxDistance = 500.0f;

  // One-shots that may overlap on one source; a further one replaces the oldest.
  static constexpr int kMaxOneShots = 16;

  ~AudioSource() override;

  // --- Playing ---
  // Starts `clip` from its beginning (again, if it was playing). Without a clip, nothing.
  void play();
  // Stops the clip and every one-shot.
  void stop();
  // The clip is playing (one-shots do not count).
  bool isPlaying() const;
  // Seconds into the clip (0 when it is not playing).
  double time() const;
  // Plays `clip` once over whatever else plays here, at volume x volumeScale. A missing clip
  // or a negative or non-finite scale writes an error line and plays nothing.
  void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
  int oneShotCount() const;  // one-shots still playing

  // --- Hooks ---
  void onCreate() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;

  // One sound of this source: the clip, or a one-shot.
  struct Sound {
    AudioClipPtr clip;
    double start = 0.0;  // unscaled engine time, s
    float volumeScale = 1.0f;
    bool loop = false;
    bool active = false;
    int voice = -1;  // the audio system's voice, or -1
  };
  static constexpr int kClipSlot = -1;  // one-shots are slots 0..kMaxOneShots-1

  Sound& sound(int slot) { return slot == kClipSlot ? clipSound_ : oneShots_[slot]; }
  bool playing(const Sound& s, double now) const;
  void start(int slot, const AudioClipPtr& clip, float volumeScale, bool loop);
  void end(Sound& s);
  void report(const Sound& s, bool oneShot) const;

  Sound clipSound_;
  std::array<Sound, kMaxOneShots> oneShots_;
};

}  // namespace engine
