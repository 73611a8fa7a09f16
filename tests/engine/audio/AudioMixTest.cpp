#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundReports.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using engine::AudioSource;

constexpr int kRate = 48000;               // the loopback's rate, so clips play without resampling
constexpr int kFrameSamples = kRate / 64;  // 750 mixed frames per engine frame

// A 440 Hz tone at half of full scale.
engine::AudioClipPtr tone(const char* name, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(16384 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
  return std::make_shared<const engine::AudioClip>(name, 1, kRate, std::move(s));
}

// Real mixing with no sound card: OpenAL Soft's loopback device, rendered frame by frame.
class Mixing : public test::EngineFixture {
 protected:
  engine::AudioSystem audio{engine, {.backend = engine::AudioBackend::Loopback, .voices = 8}};
  AudioSource* source = nullptr;
  engine::GameObject* speaker = nullptr;
  const engine::AudioClipPtr hum = tone("hum", 1.0);
  const engine::AudioClipPtr beep = tone("beep", 0.25);

  void SetUp() override {
    load([&](engine::Scene& s) {
      s.createObject("Camera").addComponent<engine::AudioListener>();
      speaker = &s.createObject("Speaker");
      source = &speaker->addComponent<AudioSource>();
    });
  }

  // Mixes `count` frames and gives the loudness (RMS, full scale 1) of each channel over them,
  // leaving out the first frame, where the mixer ramps a new sound in.
  struct Loudness {
    double left = 0, right = 0;
  };
  Loudness listen(int count) {
    audio.startCapture(static_cast<size_t>(count) * kFrameSamples);
    frames(count);
    const auto out = audio.captured();
    EXPECT_EQ(out.size(), static_cast<size_t>(count) * kFrameSamples * 2);
    double l = 0, r = 0;
    const size_t from = 2 * kFrameSamples;
    for (size_t i = from; i < out.size(); i += 2) {
      l += out[i] * out[i];
      r += out[i + 1] * out[i + 1];
    }
    const double n = static_cast<double>(out.size() - from) / 2;
    return {std::sqrt(l / n), std::sqrt(r / n)};
  }
};

TEST_F(Mixing, ARenderedClipIsNotSilentAndScalesWithVolume) {
  ASSERT_EQ(audio.backend(), engine::AudioBackend::Loopback);
  EXPECT_DOUBLE_EQ(listen(4).left, 0.0) << "nothing plays yet";
  source->clip = hum;
  source->loop = true;
  source->play();
  const Loudness full = listen(8);
  EXPECT_GT(full.left, 0.1);
  EXPECT_NEAR(full.left, full.right, 1e-6) << "a two-dimensional sound sits in the middle";
  source->volume = 0.5f;
  frames(1);  // the mixer eases a change of gain over a few milliseconds
  const Loudness half = listen(8);
  EXPECT_NEAR(half.left / full.left, 0.5, 0.005);
  EXPECT_EQ(audio.renderedFrames(), int64_t(21) * kFrameSamples) << "every frame's share, no more";
}

TEST_F(Mixing, OneShotsOverlapAndAreScaledByTheSourcesVolume) {
  source->playOneShot(beep);
  const double one = listen(8).left;
  frames(16);  // the beep is over
  EXPECT_EQ(audio.busyVoices(), 0) << "its voice went back to the pool";

  source->playOneShot(beep);
  source->playOneShot(beep);  // the same tone at the same moment: twice as loud
  EXPECT_EQ(source->oneShotCount(), 2);
  EXPECT_NEAR(listen(8).left / one, 2.0, 0.02);
  frames(16);

  source->volume = 0.25f;
  source->playOneShot(beep, 2.0f);
  EXPECT_NEAR(listen(8).left / one, 0.5, 0.01);
}

TEST_F(Mixing, StoppingALoopingSourceSilencesIt) {
  source->clip = hum;
  source->loop = true;
  source->play();
  EXPECT_GT(listen(70).left, 0.1) << "over a second: the loop came round";
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.busyVoices(), 0);
  EXPECT_DOUBLE_EQ(listen(8).left, 0.0);
}

TEST_F(Mixing, PositionedSoundsArePannedAndAttenuatedBySpatialBlend) {
  source->clip = hum;
  source->loop = true;
  source->play();
  const double near = listen(4).left;  // two-dimensional, for reference

  // 5 m to the right of a listener at the origin facing +z.
  speaker->transform().setPosition({5, 0, 0});
  source->spatialBlend = 1.0f;
  frames(1);
  const Loudness right = listen(4);
  EXPECT_GT(right.right, 5.0 * right.left);

  // 10 m ahead: centred, and at minDistance / 10 of the level, mixed by the blend.
  speaker->transform().setPosition({0, 0, 10});
  struct Case {
    float blend;
    double level;
  };
  for (Case c : {Case{0.0f, 1.0}, Case{0.5f, 0.55}, Case{1.0f, 0.1}}) {
    source->spatialBlend = c.blend;
    frames(1);
    const Loudness ahead = listen(4);
    EXPECT_NEAR(ahead.left / near, c.level, 0.01) << "blend " << c.blend;
    EXPECT_NEAR(ahead.left, ahead.right, 1e-6) << "blend " << c.blend;
  }
}

TEST_F(Mixing, AnInactiveSourceIsSilentAndItsSoundRunsOn) {
  source->clip = hum;
  source->play();
  frames(2);
  speaker->setActive(false);
  frames(1);
  EXPECT_DOUBLE_EQ(listen(4).left, 0.0);
  EXPECT_TRUE(source->isPlaying());
  speaker->setActive(true);
  frames(1);
  EXPECT_GT(listen(4).left, 0.1);
}

TEST_F(Mixing, SoundsBeyondThePoolStillPlayOnTheClockAndAreCounted) {
  engine::SoundRecorder sounds;
  engine::ScopedSoundObserver observing(sounds);
  for (int i = 0; i < 10; ++i)
    source->playOneShot(beep);
  EXPECT_EQ(audio.busyVoices(), 8);
  EXPECT_EQ(audio.droppedSounds(), 2);
  EXPECT_EQ(source->oneShotCount(), 10);
  EXPECT_EQ(sounds.entries().size(), 10u);
}

TEST_F(Mixing, DestroyingASourceOrAClipFreesWhatTheMixerHeld) {
  source->clip = hum;
  source->loop = true;
  source->play();
  frames(2);
  engine.scene()->destroy(*speaker);
  frames(1);
  EXPECT_EQ(audio.busyVoices(), 0);
  EXPECT_DOUBLE_EQ(listen(4).left, 0.0);

  // A clip played once and let go: its mixer copy goes with it, and mixing goes on.
  AudioSource& second = engine.scene()->createObject("Second").addComponent<AudioSource>();
  {
    auto once = tone("once", 0.1);
    second.playOneShot(once);
    frames(2);
    second.stop();
  }
  second.playOneShot(beep);
  EXPECT_GT(listen(4).left, 0.1);
}

}  // namespace

namespace {

TEST(MixingBound, AFrameLongerThanTheMaximumFrameTimeMixesOnlyThatMuch) {
  // A step of 100 s: the game advances by the maximum frame time (1/3 s), and so does the mix,
  // instead of mixing 100 s of sound in one frame.
  engine::Engine engine({.fixedStep = 100.0});
  engine::AudioSystem audio{engine, {.backend = engine::AudioBackend::Loopback}};
  engine.loadScene("Test", [](engine::Scene&) {});
  audio.startCapture(static_cast<size_t>(10 * kRate));
  engine.runFrames(2);
  const auto most = static_cast<size_t>(
      std::llround(static_cast<double>(engine.time().maximumDeltaTime()) * kRate));
  EXPECT_LE(audio.captured().size(), 2 * 2 * most) << "two frames of at most 1/3 s, stereo";
  EXPECT_GT(audio.captured().size(), 0u);
  engine.unloadScene();
}

}  // namespace
