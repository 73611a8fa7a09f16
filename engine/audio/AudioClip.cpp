/*
 * Reads and writes 16-bit PCM WAV bytes and holds the decoded samples as a clip. loadWav walks the
 * chunks, checks the fmt and data it finds, and hands the samples to the AudioClip constructor,
 * which checks the layout again for clips made directly. encodeWav writes a plain 44-byte header
 * ahead of the samples. A clip's destructor tells the current audio system, which keeps mixer
 * buffers by clip address.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"

namespace engine {

namespace {
// A clip is named by its asset path, so the trace's sounds and the refusals name the file.
[[maybe_unused]] const bool kWavLoader = registerAssetLoader<AudioClip>(
    "sound clip", [](const AssetFile& file) { return loadWav(file.bytes, file.path); });
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      samples_(std::move(samples)) {
  if (channels_ != 1 && channels_ != 2)
    throw ArgumentError("sound '" + name_ + "': " + std::to_string(channels_) +
                        " channels; only mono and stereo are supported");
  if (sampleRate_ < 1 || sampleRate_ > 384000)
    throw ArgumentError("sound '" + name_ + "': a sample rate of " + std::to_string(sampleRate_) +
                        " Hz is outside 1..384000");
  // The channel check above must come first, as a count of 0 would divide by zero here. Mono
  // passes with any number of samples; 5 stereo samples are refused.
  if (samples_.size() % static_cast<size_t>(channels_) != 0)
    throw ArgumentError("sound '" + name_ + "': " + std::to_string(samples_.size()) +
                        " samples do not make whole stereo frames");
}

AudioClip::~AudioClip() {
  // The system finds its buffer by this clip's address, so the entry has to go before another clip
  // can be allocated there.
  if (AudioSystem* system = AudioSystem::current()) system->forgetClip(*this);
}

namespace {

// Assembles little-endian bytes one by one, so neither alignment nor the host's byte order
// matters: 44 ac 00 00 gives 44100.
uint32_t read32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t read16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xfffe;

}  // namespace

AudioClipPtr loadWav(std::string_view bytes, std::string name) {
  auto fail = [&](const std::string& what) {
    throw ArgumentError("sound '" + name + "' is refused: " + what);
  };
  const size_t size = bytes.size();
  const char* data = bytes.data();
  if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0 && size < 12)
    fail("truncated: " + std::to_string(size) + " bytes end inside the RIFF header");
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    fail("not a WAV file (it does not begin with a RIFF/WAVE header)");

  bool haveFormat = false;
  int channels = 0;
  uint32_t sampleRate = 0;
  const char* samples = nullptr;
  size_t sampleBytes = 0;
  size_t pos = 12;
  while (!samples) {
    // Checked before a chunk header is read; it also keeps size - body below from wrapping.
    if (pos + 8 > size) {
      if (!haveFormat) fail("truncated: the file ends before a fmt chunk");
      fail("truncated: the file ends before a data chunk");
    }
    const std::string id(data + pos, 4);
    const size_t length = read32(data + pos + 4);
    const size_t body = pos + 8;
    if (length > size - body) {
      fail("truncated: the '" + printable(id) + "' chunk announces " + std::to_string(length) +
           " bytes, but only " + std::to_string(size - body) + " follow");
    }
    if (id == "fmt ") {
      if (length < 16) fail("the fmt chunk is " + std::to_string(length) + " bytes, not 16");
      uint16_t format = read16(data + body);
      // An extensible fmt chunk carries the real format in the first two bytes of its sub-format
      // field, at offset 24. One shorter than 40 bytes keeps 0xfffe and is refused below.
      if (format == kFormatExtensible && length >= 40) format = read16(data + body + 24);
      channels = read16(data + body + 2);
      sampleRate = read32(data + body + 4);
      const int bits = read16(data + body + 14);
      if (format != kFormatPcm || bits != 16)
        fail("only 16-bit integer PCM is supported (format " + std::to_string(format) + ", " +
             std::to_string(bits) + " bits)");
      if (channels != 1 && channels != 2)
        fail(std::to_string(channels) + " channels; only mono and stereo are supported");
      if (sampleRate < 1 || sampleRate > 384000)
        fail("a sample rate of " + std::to_string(sampleRate) + " Hz");
      haveFormat = true;
    } else if (id == "data") {
      // The loop ends at the first data chunk, so the format has to be known by then. An empty
      // data chunk ends it too, since the pointer is set, and gives a clip of no frames.
      if (!haveFormat) fail("the data chunk comes before any fmt chunk");
      samples = data + body;
      sampleBytes = length;
    }
    pos = body + length + (length & 1);  // chunks are padded to an even length
  }
  const size_t frameBytes = static_cast<size_t>(channels) * 2;
  // A stereo frame is 4 bytes, so 10 bytes of data are refused and 12 make 3 frames.
  if (sampleBytes % frameBytes != 0)
    fail("truncated: the data chunk's " + std::to_string(sampleBytes) +
         " bytes end inside a sample frame of " + std::to_string(frameBytes) + " bytes");

  std::vector<int16_t> pcm(sampleBytes / 2);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(read16(samples + 2 * i));
  return std::make_shared<const AudioClip>(std::move(name), channels, static_cast<int>(sampleRate),
                                           std::move(pcm));
}

std::string encodeWav(int channels, int sampleRate, std::span<const int16_t> samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  put32(out, 36 + dataBytes);
  out += "WAVE";
  out += "fmt ";
  put32(out, 16);
  put16(out, kFormatPcm);
  put16(out, static_cast<uint16_t>(channels));
  put32(out, static_cast<uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  put16(out, static_cast<uint16_t>(channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (int16_t s : samples)
    put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace engine
