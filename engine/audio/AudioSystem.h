#pragma once
// The audio step of the frame (step 11), on OpenAL Soft: gives each sound the sources play a
// voice of the mixer, keeps the voices' volume and position up to date, and ends them when
// their sound ends.
//
// Two backends. Device: the system's sound output, mixed by OpenAL's own thread. Loopback
// (OpenAL Soft's ALC_SOFT_loopback): no sound card; the system mixes the frame's share of
// audio itself at the end of each audio step (unscaled frame time x sample rate, counted from
// the start so it never drifts), so headless runs and tests mix real audio, and a test can
// capture what was mixed. Automatic takes the device when one opens, else the loopback.
//
// Voices come from a fixed pool made at start-up: a sound started while all are busy plays
// silently (its source still tracks and reports it) and is counted in droppedSounds().
//
// Positioned sounds: the listener's position and facing, the source's distance d and its
// spatial blend b give gain x (1 - b + b x attenuation(d)), and a pan direction that moves
// from the centre (b = 0) to the source's true direction (b = 1). Stereo clips are not
// panned (the mixer plays their channels as they are), only attenuated.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/math/Math.h"

namespace engine {

class AudioClip;
class AudioSource;

enum class AudioBackend : uint8_t { Automatic, Device, Loopback };

struct AudioSettings {
  AudioBackend backend = AudioBackend::Automatic;
  int sampleRate = 48000;  // Hz; the loopback's output rate
  int voices = 32;         // sounds that can play at once
};

class AudioSystem final : public FrameSystem {
 public:
  // Opens the backend and registers for the audio step of `engine`. ArgumentError when the
  // backend asked for cannot be opened. One may exist at a time.
  explicit AudioSystem(Engine& engine, AudioSettings settings = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The system of the running engine, or null.
  static AudioSystem* current();

  AudioBackend backend() const { return backend_; }  // Device or Loopback, as opened
  int sampleRate() const { return sampleRate_; }
  int voiceCount() const { return static_cast<int>(voices_.size()); }
  int busyVoices() const;
  int64_t droppedSounds() const { return dropped_; }

  // --- Loopback output ---
  // Frames (a frame is a left and a right sample) mixed since start-up.
  int64_t renderedFrames() const { return rendered_; }
  // Keeps the next `maxFrames` mixed frames (interleaved float stereo, -1..1) for captured().
  // The buffer is made here, so capturing allocates nothing per frame.
  void startCapture(size_t maxFrames);
  void stopCapture() { capturing_ = false; }
  std::span<const float> captured() const { return captured_; }
  // Mixes out.size() / 2 frames into `out` now, as the audio step does (loopback only;
  // ArgumentError with the device). The voices' gains and positions are those last updated.
  void render(std::span<float> out);

  // The gain of everything heard, on top of each source's volume: the player's master volume,
  // clamped to 0..1 (a value that is not a number mutes).
  void setMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }

  void runFrameStep() override;
  // Every voice pauses with the game and goes on where it stopped (sources keep their time
  // on the engine's unpaused clock).
  void onPauseChanged(bool paused) override;

  // --- For AudioSource ---
  // Gives slot `slot` of `source` a voice and starts it; false when none is free.
  bool startVoice(AudioSource& source, int slot);
  void stopVoice(int voice);
  // Frees the mixer's copy of a clip being destroyed.
  void forgetClip(const AudioClip& clip);

 private:
  struct Voice {
    uint32_t source = 0;  // the OpenAL source
    AudioSource* owner = nullptr;
    int slot = 0;
    uint32_t buffer = 0;
    // The buffer left on the OpenAL source after it stopped: attaching one allocates inside the
    // library, so a voice that plays the same clip again keeps it.
    uint32_t attached = 0;
    bool busy = false;
  };
  struct Ears {
    Vec3 position{0.0f};
    Quat rotation = kIdentity;
  };

  void openLoopback();
  static void keepOffSoundServers();
  bool openDevice();
  void createVoices(int count);
  uint32_t bufferFor(const AudioClip& clip);
  Ears ears() const;
  void place(const Voice& voice, const Ears& ears);
  void renderDue();

  Engine& engine_;
  AudioBackend backend_ = AudioBackend::Loopback;
  int sampleRate_;
  void* device_ = nullptr;         // ALCdevice
  void* context_ = nullptr;        // ALCcontext
  void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT
  void* deferUpdates_ = nullptr;   // alDeferUpdatesSOFT, when the extension is there
  void* processUpdates_ = nullptr;
  std::vector<Voice> voices_;
  std::unordered_map<const AudioClip*, uint32_t> buffers_;
  int64_t dropped_ = 0;
  float masterVolume_ = 1.0f;
  int64_t rendered_ = 0;
  std::vector<float> scratch_;  // one chunk of mixed frames
  std::vector<float> captured_;
  size_t captureLimit_ = 0;  // samples
  bool capturing_ = false;
};

}  // namespace engine
