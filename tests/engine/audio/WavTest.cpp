/*
 * Tests the WAV loader in two ways: on bytes built in memory by encodeWav, and on the sound files
 * the build produces. The in-memory tests round-trip samples, insert an extra chunk, or damage a
 * good file at a chosen offset and look for the matching refusal text. The file tests measure
 * loudness, peak and loop continuity on the decoded 16-bit samples, and they need the build to
 * have made the sounds first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Errors.h"
#include "support/ProjectAssets.h"

namespace {

using engine::loadWav;

// Returns the loader's message, or "accepted", which matches none of the expected texts, so
// wrongly accepted bytes fail the caller's check. Exceptions of another type pass through and fail
// the test.
std::string refusal(const std::string& bytes) {
  try {
    loadWav(bytes, "step");
  } catch (const engine::ArgumentError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(Wav, MonoAndStereoRoundTripWithTheirLength) {
  // Includes both ends of the 16-bit range, where a sign or scaling error would show.
  const std::vector<int16_t> mono = {0, 1000, -1000, 32767, -32768, 7};
  const auto a = loadWav(engine::encodeWav(1, 8000, mono), "mono");
  EXPECT_EQ(a->channels(), 1);
  EXPECT_EQ(a->frames(), 6);
  EXPECT_DOUBLE_EQ(a->length(), 6.0 / 8000.0);
  EXPECT_EQ(std::vector<int16_t>(a->samples().begin(), a->samples().end()), mono);

  // Samples are interleaved, so 88200 of them make 44100 stereo frames, and the length follows
  // from frames, not samples.
  const std::vector<int16_t> stereo(2 * 44100, 100);  // one second of frames
  const auto b = loadWav(engine::encodeWav(2, 44100, stereo), "stereo");
  EXPECT_EQ(b->channels(), 2);
  EXPECT_EQ(b->frames(), 44100);
  EXPECT_DOUBLE_EQ(b->length(), 1.0);
  EXPECT_EQ(b->name(), "stereo");
}

TEST(Wav, SkipsOtherChunksAndTheirPadding) {
  std::string bytes = engine::encodeWav(1, 8000, std::vector<int16_t>{1, 2, 3});
  // A three-byte LIST chunk (padded to four) between fmt and data, as many editors write.
  const std::string list = std::string("LIST") + std::string("\x03\0\0\0", 4) + "abc" + '\0';
  // Offset 36 is where the data chunk begins: 12 bytes of RIFF header, then 8 + 16 bytes of fmt
  // chunk. The size field contains zero bytes, so its string needs an explicit length. A loader
  // that ignored the padding byte would look for the next chunk one byte too early.
  bytes.insert(36, list);
  const auto clip = loadWav(bytes, "tagged");
  EXPECT_EQ(clip->frames(), 3);
  EXPECT_EQ(clip->samples()[2], 3);
}

TEST(Wav, TruncatedOrForeignDataIsRefusedSayingWhatIsWrong) {
  // 200 samples make 100 stereo frames and 400 data bytes, the number the truncation message
  // quotes.
  const std::string good = engine::encodeWav(2, 22050, std::vector<int16_t>(200, 5));
  // Overwrites bytes in place without changing the file's length, so a case differs from the good
  // file only in the patched field. Numbers are patched in little-endian order.
  auto with = [&](size_t at, std::string patch) {
    std::string b = good;
    b.replace(at, patch.size(), patch);
    return b;
  };
  struct Case {
    std::string bytes;
    const char* message;
  };
  // Cuts fall at chosen places in the layout. Keeping 30 bytes leaves 10 after the 12-byte RIFF
  // header and the 8-byte fmt chunk header. The last case announces 3 data bytes and keeps exactly
  // those after the 44 header bytes, so the chunk is complete but its stereo frame is not.
  const Case cases[] = {
      {"", "not a WAV file"},
      {"OggS\0\0\0\0\0\0\0\0\0\0\0\0", "not a WAV file"},
      {good.substr(0, 10), "truncated: 10 bytes end inside the RIFF header"},
      {good.substr(0, 30), "truncated: the 'fmt ' chunk announces 16 bytes, but only 10 follow"},
      {good.substr(0, 36), "truncated: the file ends before a data chunk"},
      {good.substr(0, good.size() - 11), "truncated: the 'data' chunk announces 400 bytes"},
      {good.substr(0, 12), "truncated: the file ends before a fmt chunk"},
      {with(34, std::string("\x08\0", 2)), "only 16-bit integer PCM"},  // 8 bits
      {with(20, std::string("\x03\0", 2)),
       "only 16-bit integer PCM is supported (format 3"},  // float
      {with(22, std::string("\x03\0", 2)), "3 channels; only mono and stereo"},
      {with(36, "junk"), "truncated: the file ends before a data chunk"},  // misnamed
      {with(24, std::string("\xff\xff\xff\xff", 4)), "a sample rate of 4294967295 Hz"},
      {with(24, std::string("\0\0\0\0", 4)), "a sample rate of 0 Hz"},
      {with(40, std::string("\x03\0\0\0", 4)).substr(0, 47),
       "the data chunk's 3 bytes end inside a sample frame of 4 bytes"},
  };
  for (const Case& c : cases) {
    const std::string message = refusal(c.bytes);
    EXPECT_NE(message.find("sound 'step' is refused"), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos)
        << "wanted: " << c.message << "\n  gave: " << message;
  }
}

// --- The sounds the build makes (tools/synth) -------------------------------------------------

std::filesystem::path soundsDir() {
  return test::assetsRoot() / "sounds";
}

using test::readFile;

// Gives loudness as a fraction of full scale. Squares are summed as double because a few loud
// samples would overflow an int, and an empty span gives 0 instead of a division by zero.
double rms(std::span<const int16_t> s) {
  double sum = 0;
  for (int16_t v : s)
    sum += double(v) * v;
  return std::sqrt(sum / std::max<size_t>(s.size(), 1)) / 32768.0;
}

TEST(SynthesisedSounds, EveryOneLoadsAndIsAudibleButNotClipped) {
  const char* names[] = {"footstep_01", "footstep_02", "footstep_03", "footstep_04", "ladder_01",
                         "ladder_02",   "ladder_03",   "water_01",    "water_02",    "water_03",
                         "jump_01",     "jump_02",     "jump_03",     "slide_loop",  "damage_01",
                         "damage_02",   "damage_03",   "splash_chime"};
  std::vector<std::vector<int16_t>> footsteps;
  for (const char* name : names) {
    const auto path = soundsDir() / (std::string(name) + ".wav");
    // Stops the whole test at a missing file, since the checks below need its samples.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (made by the build)";
    const auto clip = loadWav(readFile(path), name);
    EXPECT_EQ(clip->channels(), 1) << name;
    EXPECT_GT(clip->length(), 0.1) << name;
    EXPECT_LT(clip->length(), 3.0) << name;
    EXPECT_GT(rms(clip->samples()), 0.02) << name << " is nearly silent";
    int16_t peak = 0;
    for (int16_t v : clip->samples())
      peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
    EXPECT_LT(peak, 32767) << name << " clips";
    if (std::string(name).starts_with("footstep"))
      footsteps.emplace_back(clip->samples().begin(), clip->samples().end());
  }
  for (size_t i = 1; i < footsteps.size(); ++i)
    EXPECT_NE(footsteps[i], footsteps[0]) << "the footstep variants differ";
}

TEST(SynthesisedSounds, TheSlideLoopHasNoSeam) {
  const auto clip = loadWav(readFile(soundsDir() / "slide_loop.wav"), "slide_loop");
  // A view into the clip's samples, so the clip has to stay alive as long as it is used.
  const std::span<const int16_t> s = clip->samples();
  // The jump from the last sample back to the first is no larger than the sound's own steps
  // from one sample to the next.
  double largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i)
    largestStep = std::max(largestStep, std::abs(double(s[i]) - s[i - 1]));
  const double seam = std::abs(double(s.front()) - s.back());
  // Stricter than the sound's own largest step: with a largest step of 2000, the seam must stay
  // below 1000.
  EXPECT_LT(seam, 0.5 * largestStep);
  // And the ends are as loud as the middle: no fade in or out to hide a seam.
  const size_t tenth = s.size() / 10;
  // Takes the stretch from 40% to 50% of the sound; for 10000 samples that is 4000 to 4999.
  const double middle = rms(s.subspan(4 * tenth, tenth));
  EXPECT_GT(rms(s.first(tenth)), 0.7 * middle);
  EXPECT_GT(rms(s.last(tenth)), 0.7 * middle);
}

}  // namespace
