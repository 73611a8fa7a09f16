/*
 * Keeps each sound's state on the engine's clock and lets the audio system's voices follow it.
 * play and playOneShot both go through start, which ends what the slot held, records the new
 * sound, reports it and then asks for a voice; stop and destruction go through end. Whether a
 * sound still plays is worked out from its start time on request, so one that ran out stays marked
 * active until end clears it.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundReports.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

namespace engine {

namespace {

[[maybe_unused]] const auto kRegistration =
    registerComponent<AudioSource>("AudioSource", [](auto& t) {
      t.doc(
          "Plays its clip (once or looped) and any number of one-shots, flat or positioned in the "
          "world.");
      t.field("clip", &AudioSource::clip);  // an asset path: "sounds/jump_01.wav"
      t.field("volume", &AudioSource::volume).range(0, 1);
      t.field("loop", &AudioSource::loop);
      t.field("spatialBlend", &AudioSource::spatialBlend).range(0, 1);
      t.field("playOnAwake", &AudioSource::playOnAwake);
      t.field("minDistance", &AudioSource::minDistance).range(0, 1e6).unit("m");
      t.field("maxDistance", &AudioSource::maxDistance).range(0, 1e6).unit("m");
      t.operation("Play", &AudioSource::play);
      t.operation("Stop", &AudioSource::stop);
    });

// Without an engine the clock reads 0, so a sound begun then does not run out by itself.
double now() {
  Engine* e = Engine::current();
  return e ? e->time().unpausedTime() : 0.0;
}
}  // namespace

AudioSource::~AudioSource() {
  // Normally done in onDestroy; a source that was never created can still hold voices.
  stop();
}

void AudioSource::onCreate() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDestroy() {
  stop();
}

bool AudioSource::playing(const Sound& s, double at) const {
  if (!s.active || !s.clip) return false;
  const double length = s.clip->length();
  // An empty looping clip does not count as playing, which also keeps time() from taking a
  // remainder by zero.
  if (s.loop) return length > 0.0;
  return at - s.start < length;
}

void AudioSource::end(Sound& s) {
  // The voice goes first: releasing the clip may destroy it, and its destructor has the mixer's
  // buffer deleted.
  if (s.voice >= 0)
    if (AudioSystem* system = AudioSystem::current()) system->stopVoice(s.voice);
  s.voice = -1;
  s.active = false;
  s.clip.reset();
}

void AudioSource::start(int slot, const AudioClipPtr& c, float volumeScale, bool looping) {
  Sound& s = sound(slot);
  end(s);
  s.clip = c;
  s.start = now();
  s.volumeScale = volumeScale;
  s.loop = looping;
  s.active = true;
  report(s, slot != kClipSlot);
  // Last, since startVoice reads the fields set above. If no voice is free the sound stays active
  // and runs on the clock unheard.
  if (AudioSystem* system = AudioSystem::current()) system->startVoice(*this, slot);
}

void AudioSource::report(const Sound& s, bool oneShot) const {
  const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  // The scale is not clamped: volume 0.5 with scale 3 reports 1.5.
  reportSound({*this, *s.clip, v * s.volumeScale, oneShot, s.loop});
}

void AudioSource::play() {
  if (!clip) {
    end(clipSound_);
    return;
  }
  start(kClipSlot, clip, 1.0f, loop);
}

void AudioSource::stop() {
  end(clipSound_);
  for (Sound& s : oneShots_)
    end(s);
}

bool AudioSource::isPlaying() const {
  return playing(clipSound_, now());
}

double AudioSource::time() const {
  const double at = now();
  if (!playing(clipSound_, at)) return 0.0;
  const double elapsed = at - clipSound_.start;
  // 5 s into a looping 2 s clip gives 1.
  return clipSound_.loop ? std::fmod(elapsed, clipSound_.clip->length()) : elapsed;
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
  if (!c) {
    log().error("ArgumentError: AudioSource on '{}': playOneShot without a clip plays nothing",
                gameObject().path());
    return;
  }
  if (!(volumeScale >= 0.0f) || !std::isfinite(volumeScale)) {
    log().error("ArgumentError: AudioSource on '{}': playOneShot of '{}' with volume scale {}",
                gameObject().path(), c->name(), volumeScale);
    return;
  }
  // A free slot, or else the one-shot that started first.
  const double at = now();
  int slot = 0;
  for (int i = 0; i < kMaxOneShots; ++i) {
    if (!playing(oneShots_[i], at)) {
      slot = i;
      break;
    }
    // Matters only when no slot is free: starts of 3, 1 and 2 s favour slot 1, and on a tie the
    // lower slot stays.
    if (oneShots_[i].start < oneShots_[slot].start) slot = i;
  }
  start(slot, c, volumeScale, false);
}

int AudioSource::oneShotCount() const {
  const double at = now();
  int count = 0;
  for (const Sound& s : oneShots_)
    count += playing(s, at) ? 1 : 0;
  return count;
}

}  // namespace engine
