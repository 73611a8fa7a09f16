#pragma once
// A sound: 16-bit PCM samples, mono or stereo, at one sample rate. An immutable asset shared
// by the sources that play it; the audio system uploads it to the mixer on first use.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // `samples` interleaved (left, right for stereo). ArgumentError for a channel count other
  // than 1 or 2, a sample rate outside 1..384000 Hz, or samples that are not whole frames.
  AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);
  // Lets the audio system free its copy.
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }  // Hz
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  double length() const { return static_cast<double>(frames()) / sampleRate_; }  // s
  std::span<const int16_t> samples() const { return samples_; }

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  std::vector<int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A clip from the bytes of a WAV file: RIFF/WAVE, 16-bit integer PCM, one or two channels.
// Anything else is refused with ArgumentError naming `name` and what is wrong: not a RIFF/WAVE
// file, a format other than 16-bit PCM, a channel count other than 1 or 2, a missing fmt or
// data chunk, or a file that ends before the chunks it announces (truncated).
AudioClipPtr loadWav(std::string_view bytes, std::string name);

// The bytes of a WAV file holding `samples` (interleaved), for tests and tools.
std::string encodeWav(int channels, int sampleRate, std::span<const int16_t> samples);

}  // namespace engine
