#pragma once
// Every sound an audio source starts is reported to the observers registered here, with or
// without an audio system: the headless runner writes them into its trace, tests check them.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioSource;
class AudioClip;

struct SoundReport {
  const AudioSource& source;
  const AudioClip& clip;
  float volume;  // as it starts: the source's volume (x the scale of a one-shot), 0..
  bool oneShot;  // playOneShot rather than play
  bool loop;
};

class SoundObserver {
 public:
  virtual ~SoundObserver() = default;
  // Called inside play() and playOneShot(), so it must not start sounds itself.
  virtual void soundStarted(const SoundReport& report) = 0;
};

void addSoundObserver(SoundObserver& observer);
void removeSoundObserver(SoundObserver& observer);
void reportSound(const SoundReport& report);

class ScopedSoundObserver {
 public:
  explicit ScopedSoundObserver(SoundObserver& observer) : observer_(observer) {
    addSoundObserver(observer_);
  }
  ~ScopedSoundObserver() { removeSoundObserver(observer_); }
  ScopedSoundObserver(const ScopedSoundObserver&) = delete;
  ScopedSoundObserver& operator=(const ScopedSoundObserver&) = delete;

 private:
  SoundObserver& observer_;
};

// Keeps every report as plain values: the source object's path ("Player/Feet"), the clip's
// name, the volume, and the frame it started in.
class SoundRecorder : public SoundObserver {
 public:
  struct Entry {
    std::string source;
    std::string clip;
    float volume = 0.0f;
    bool oneShot = false;
    bool loop = false;
    int64_t frame = 0;
  };

  void soundStarted(const SoundReport& report) override;
  const std::vector<Entry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
