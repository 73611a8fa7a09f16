#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

AudioSystem* gCurrent = nullptr;

// Frames mixed per call of the loopback; a frame's share is mixed in pieces of this size.
constexpr size_t kChunkFrames = 1024;

ALCdevice* asDevice(void* p) {
  return static_cast<ALCdevice*>(p);
}
ALCcontext* asContext(void* p) {
  return static_cast<ALCcontext*>(p);
}

// Our frame is left-handed with +z forward; OpenAL's is right-handed with -z forward.
Vec3 toOpenAl(Vec3 v) {
  return {v.x, v.y, -v.z};
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, AudioSettings settings)
    : engine_(engine), sampleRate_(settings.sampleRate) {
  if (gCurrent) throw ArgumentError("Only one audio system may exist at a time");
  if (settings.sampleRate < 8000 || settings.sampleRate > 192000)
    throw ArgumentError("An audio sample rate of " + std::to_string(settings.sampleRate) +
                        " Hz is outside 8000..192000");
  if (settings.voices < 1 || settings.voices > 255)
    throw ArgumentError("The audio system takes 1 to 255 voices, not " +
                        std::to_string(settings.voices));
  switch (settings.backend) {
    case AudioBackend::Device:
      if (!openDevice()) throw ArgumentError("No audio device could be opened");
      break;
    case AudioBackend::Automatic:
      if (!openDevice()) openLoopback();
      break;
    case AudioBackend::Loopback:
      openLoopback();
      break;
  }
  // Deferred updates apply a frame's volume and position changes to all voices at once.
  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    deferUpdates_ = alGetProcAddress("alDeferUpdatesSOFT");
    processUpdates_ = alGetProcAddress("alProcessUpdatesSOFT");
  }
  alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
  createVoices(settings.voices);
  scratch_.resize(kChunkFrames * 2);
  gCurrent = this;
  engine_.addSystem(FrameStep::Audio, *this);
}

AudioSystem::~AudioSystem() {
  engine_.removeSystem(*this);
  for (Voice& v : voices_) {
    if (v.busy) {
      alSourceStop(v.source);
      v.owner->sound(v.slot).voice = -1;
    }
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
  }
  for (auto& [clip, buffer] : buffers_)
    alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(asContext(context_));
  alcCloseDevice(asDevice(device_));
  gCurrent = nullptr;
}

AudioSystem* AudioSystem::current() {
  return gCurrent;
}

// --- Opening ---------------------------------------------------------------------------------

namespace {
bool gAudioLibraryStarted = false;
}  // namespace

void AudioSystem::keepOffSoundServers() {
  // The audio library chooses its output drivers once, when first used, and starting them
  // connects to the system's sound server even for a loopback device that never plays there. A
  // process whose first mixer is a loopback one (headless runs, tests) gets only the silent
  // driver, so it opens no such connection; a device asked for later in it is silent.
  if (gAudioLibraryStarted) return;
  gAudioLibraryStarted = true;
  ::setenv("ALSOFT_DRIVERS", "null", 1);
}

bool AudioSystem::openDevice() {
  gAudioLibraryStarted = true;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return false;
  const ALCint attributes[] = {ALC_MONO_SOURCES, 255, ALC_STEREO_SOURCES, 255, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  device_ = device;
  context_ = context;
  backend_ = AudioBackend::Device;
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  if (rate > 0) sampleRate_ = rate;
  return true;
}

void AudioSystem::openLoopback() {
  keepOffSoundServers();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
    throw ArgumentError("The audio library has no loopback device (ALC_SOFT_loopback)");
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  renderSamples_ = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device || !supported || !renderSamples_)
    throw ArgumentError("The audio loopback device could not be opened");
  if (!supported(device, sampleRate_, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    throw ArgumentError("The audio loopback device cannot mix float stereo at " +
                        std::to_string(sampleRate_) + " Hz");
  }
  // No head-related filtering: plain stereo panning, the same mix on every machine.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate_,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_MONO_SOURCES,
                               255,
                               ALC_STEREO_SOURCES,
                               255,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    throw ArgumentError("The audio loopback device refused a context");
  }
  device_ = device;
  context_ = context;
  backend_ = AudioBackend::Loopback;
}

void AudioSystem::createVoices(int count) {
  voices_.resize(static_cast<size_t>(count));
  for (Voice& v : voices_) {
    alGenSources(1, &v.source);
    // Distance and direction are worked out here (see the header), so the mixer's own
    // attenuation is off and positions are relative to a listener at the origin.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  if (alGetError() != AL_NO_ERROR)
    throw ArgumentError("The audio mixer could not make " + std::to_string(count) + " voices");
}

// --- Voices ----------------------------------------------------------------------------------

int AudioSystem::busyVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.busy; }));
}

uint32_t AudioSystem::bufferFor(const AudioClip& clip) {
  auto it = buffers_.find(&clip);
  if (it != buffers_.end()) return it->second;
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const std::span<const int16_t> samples = clip.samples();
  alBufferData(buffer, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               static_cast<ALsizei>(samples.size_bytes()), clip.sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    log().error("ArgumentError: the audio mixer refused sound '{}'", clip.name());
    return 0;
  }
  buffers_.emplace(&clip, buffer);
  return buffer;
}

bool AudioSystem::startVoice(AudioSource& source, int slot) {
  AudioSource::Sound& sound = source.sound(slot);
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.busy; });
  const uint32_t buffer = free == voices_.end() ? 0 : bufferFor(*sound.clip);
  // Rather a free voice that already holds the clip, else one that holds none: the mixer
  // allocates whenever a voice's clip changes, so each clip keeps the voices it has needed and
  // steady play allocates nothing.
  if (buffer != 0) {
    auto holding = std::find_if(voices_.begin(), voices_.end(),
                                [&](const Voice& v) { return !v.busy && v.attached == buffer; });
    if (holding == voices_.end())
      holding = std::find_if(voices_.begin(), voices_.end(),
                             [](const Voice& v) { return !v.busy && v.attached == 0; });
    if (holding != voices_.end()) free = holding;
  }
  if (free == voices_.end() || buffer == 0) {
    ++dropped_;
    return false;
  }
  Voice& v = *free;
  v.owner = &source;
  v.slot = slot;
  v.buffer = buffer;
  v.busy = true;
  sound.voice = static_cast<int>(free - voices_.begin());
  if (v.attached != buffer) alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  v.attached = buffer;
  alSourcei(v.source, AL_LOOPING, sound.loop ? AL_TRUE : AL_FALSE);
  place(v, ears());
  alSourcePlay(v.source);
  // A sound started while the game is paused waits with the others.
  if (engine_.paused()) alSourcePause(v.source);
  return true;
}

void AudioSystem::setMasterVolume(float volume) {
  masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  alListenerf(AL_GAIN, masterVolume_);
}

void AudioSystem::onPauseChanged(bool paused) {
  for (const Voice& v : voices_)
    if (v.busy) paused ? alSourcePause(v.source) : alSourcePlay(v.source);
}

void AudioSystem::stopVoice(int index) {
  if (index < 0 || index >= static_cast<int>(voices_.size())) return;
  Voice& v = voices_[static_cast<size_t>(index)];
  if (!v.busy) return;
  alSourceStop(v.source);
  v.owner->sound(v.slot).voice = -1;
  v.owner = nullptr;
  v.buffer = 0;
  v.busy = false;
}

void AudioSystem::forgetClip(const AudioClip& clip) {
  auto it = buffers_.find(&clip);
  if (it == buffers_.end()) return;
  // A playing sound holds its clip, so no voice should still use it; stop any that does
  // rather than delete a buffer the mixer reads.
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].busy && voices_[i].buffer == it->second) stopVoice(static_cast<int>(i));
  for (Voice& v : voices_)
    if (v.attached == it->second) {
      alSourcei(v.source, AL_BUFFER, 0);
      v.attached = 0;
    }
  alDeleteBuffers(1, &it->second);
  buffers_.erase(it);
}

AudioSystem::Ears AudioSystem::ears() const {
  const Scene* scene = engine_.scene();
  const AudioListener* listener = scene ? AudioListener::active(*scene) : nullptr;
  if (!listener) return {};
  return {listener->transform().position(), listener->transform().rotation()};
}

void AudioSystem::place(const Voice& v, const Ears& ears) {
  const AudioSource& s = *v.owner;
  const AudioSource::Sound& sound = v.owner->sound(v.slot);
  float gain = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
  gain *= sound.volumeScale;
  if (!s.isActiveAndEnabled()) gain = 0.0f;
  const float blend = std::isfinite(s.spatialBlend) ? std::clamp(s.spatialBlend, 0.0f, 1.0f) : 0.0f;
  Vec3 pan{0.0f};
  if (blend > 0.0f) {
    const Vec3 local = rotate(inverse(ears.rotation), s.transform().position() - ears.position);
    const float d = magnitude(local);
    const float nearest = std::max(s.minDistance, 1e-3f);
    const float farthest = std::max(s.maxDistance, nearest);
    const float attenuation = nearest / std::clamp(d, nearest, farthest);
    gain *= 1.0f - blend + blend * attenuation;
    // From straight ahead (heard as the centre) towards the true direction.
    const Vec3 direction = d > 1e-5f ? local / d : kForward;
    pan = normalizeSafe(kForward + (direction - kForward) * blend);
  }
  const Vec3 al = toOpenAl(pan);
  alSourcef(v.source, AL_GAIN, gain);
  alSource3f(v.source, AL_POSITION, al.x, al.y, al.z);
}

// --- The frame step --------------------------------------------------------------------------

void AudioSystem::runFrameStep() {
  const double now = engine_.time().unpausedTime();
  const Ears listener = ears();
  using Defer = void(AL_APIENTRY*)();
  if (deferUpdates_) reinterpret_cast<Defer>(deferUpdates_)();
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.busy) continue;
    if (!v.owner->playing(v.owner->sound(v.slot), now)) {
      stopVoice(static_cast<int>(i));
      continue;
    }
    place(v, listener);
  }
  if (processUpdates_) reinterpret_cast<Defer>(processUpdates_)();
  if (backend_ == AudioBackend::Loopback) renderDue();
}

// --- Loopback --------------------------------------------------------------------------------

void AudioSystem::startCapture(size_t maxFrames) {
  captured_.clear();
  captured_.reserve(maxFrames * 2);
  captureLimit_ = maxFrames * 2;
  capturing_ = true;
}

void AudioSystem::render(std::span<float> out) {
  if (backend_ != AudioBackend::Loopback)
    throw ArgumentError("Only the loopback backend mixes on request");
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
  renderSamples(asDevice(device_), out.data(), static_cast<ALCsizei>(out.size() / 2));
}

void AudioSystem::renderDue() {
  // The frames due by now on the engine's unscaled clock, counted from the start, so a
  // sixtieth of a second that is no whole number of frames does not drift.
  const int64_t due = std::llround(engine_.time().unscaledTime() * sampleRate_);
  // At most the engine's maximum frame time is mixed in one frame, as the game itself never
  // advances further: a step of minutes skips the rest instead of mixing minutes at once.
  const int64_t most =
      std::llround(static_cast<double>(engine_.time().maximumDeltaTime()) * sampleRate_);
  if (due - rendered_ > most) rendered_ = due - most;
  while (rendered_ < due) {
    const size_t frames = static_cast<size_t>(std::min<int64_t>(due - rendered_, kChunkFrames));
    const std::span<float> chunk(scratch_.data(), frames * 2);
    render(chunk);
    rendered_ += static_cast<int64_t>(frames);
    if (capturing_) {
      const size_t room = captureLimit_ - captured_.size();
      captured_.insert(captured_.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(std::min(room, chunk.size())));
      if (captured_.size() >= captureLimit_) capturing_ = false;
    }
  }
}

}  // namespace engine
