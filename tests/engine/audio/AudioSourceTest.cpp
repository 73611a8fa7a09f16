/*
 * Checks an AudioSource's play state and sound reports with no audio system present, so that only
 * the engine clock decides when a sound ends. The fixture registers a recorder as sound observer
 * and builds a source under a parent object; tests start sounds, advance by frames of 1/64 s, and
 * then read either the source's own state or the recorder's entries. Clip lengths are whole
 * numbers of frames, which makes the end of a sound fall exactly on a frame.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundReports.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using engine::AudioSource;

// A clip of `seconds` of silence at 8 kHz: only its length matters here.
engine::AudioClipPtr clipOf(const char* name, double seconds) {
  return std::make_shared<const engine::AudioClip>(
      name, 1, 8000, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 0));
}

// Without an audio system: the source keeps its play state on the clock and reports sounds.
class SilentSource : public test::EngineFixture {
 protected:
  // Declared before the observer that refers to it, so it is destroyed after that observer.
  engine::SoundRecorder sounds;
  engine::ScopedSoundObserver observing{sounds};
  AudioSource* source = nullptr;
  const engine::AudioClipPtr step = clipOf("step", 0.25);   // 16 frames
  const engine::AudioClipPtr slide = clipOf("slide", 0.5);  // 32 frames

  void SetUp() override {
    load([&](engine::Scene& s) {
      auto& player = s.createObject("Player");
      // The parent gives the source the path "Player/Feet", which both the reports and the error
      // lines use.
      source = &s.createObject("Feet", &player).addComponent<AudioSource>();
      source->volume = 0.8f;
    });
  }
};

TEST_F(SilentSource, AClipPlaysForItsLengthAndALoopUntilStopped) {
  source->clip = step;
  source->play();
  frames(15);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_DOUBLE_EQ(source->time(), 15.0 / 64.0);
  frames(1);
  EXPECT_FALSE(source->isPlaying()) << "0.25 s have passed";

  source->clip = slide;
  source->loop = true;
  source->play();
  frames(100);
  EXPECT_TRUE(source->isPlaying());
  // 100 frames are 1.5625 s; less three rounds of 0.5 s, that leaves 0.0625 s.
  EXPECT_DOUBLE_EQ(source->time(), std::fmod(100.0 / 64.0, 0.5));
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  frames(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentSource, OneShotsOverlapAndEverySoundIsReported) {
  // Moves off frame 0, so the first report must carry a real frame number, 1.
  frames(1);
  source->playOneShot(step, 0.5f);
  frames(4);
  source->playOneShot(step, 0.75f);
  source->clip = slide;
  source->play();
  // The clip started by play() is not counted among the one-shots.
  EXPECT_EQ(source->oneShotCount(), 2) << "the first is still playing";
  frames(12);
  EXPECT_EQ(source->oneShotCount(), 1) << "the first ended 16 frames after it started";
  // The second one-shot began at frame 5 and lasts 16 frames, so it ends at frame 21, which is
  // reached here.
  frames(4);
  EXPECT_EQ(source->oneShotCount(), 0);

  ASSERT_EQ(sounds.entries().size(), 3u);
  const auto& e = sounds.entries();
  EXPECT_EQ(e[0].source, "Player/Feet");
  EXPECT_EQ(e[0].clip, "step");
  EXPECT_FLOAT_EQ(e[0].volume, 0.4f) << "the scale times the source's volume";
  EXPECT_TRUE(e[0].oneShot);
  EXPECT_EQ(e[0].frame, 1);
  EXPECT_FLOAT_EQ(e[1].volume, 0.6f);
  EXPECT_EQ(e[1].frame, 5);
  EXPECT_EQ(e[2].clip, "slide");
  EXPECT_FLOAT_EQ(e[2].volume, 0.8f);
  EXPECT_FALSE(e[2].oneShot);
}

TEST_F(SilentSource, TheOldestOneShotGivesWayWhenAllArePlaying) {
  // 10 s are 640 frames, so as long as kMaxOneShots + 3 stays below that, no sound ends by itself
  // and only the limit can hold the count down.
  const auto lasting = clipOf("long", 10.0);
  for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) {
    source->playOneShot(lasting);
    // Gives each one-shot its own start time, so that one of them is the oldest.
    frames(1);
  }
  EXPECT_EQ(source->oneShotCount(), AudioSource::kMaxOneShots);
  EXPECT_EQ(sounds.entries().size(), size_t(AudioSource::kMaxOneShots + 3)) << "all reported";
}

TEST_F(SilentSource, AOneShotWithoutAClipOrWithABadScaleIsAnErrorLine) {
  source->playOneShot(nullptr);
  source->playOneShot(step, -1.0f);
  source->clip = nullptr;
  source->play();  // nothing to play, and nothing wrong with that
  // The exact list also proves that play() with a null clip logs nothing. Both refused one-shots
  // are missing from the recorder as well.
  EXPECT_EQ(logged->errors(),
            (std::vector<std::string>{
                "ArgumentError: AudioSource on 'Player/Feet': playOneShot without a clip plays "
                "nothing",
                "ArgumentError: AudioSource on 'Player/Feet': playOneShot of 'step' with volume "
                "scale -1"}));
  EXPECT_TRUE(sounds.entries().empty());
  EXPECT_EQ(source->oneShotCount(), 0);
}

TEST_F(SilentSource, PlayOnAwakeStartsTheClipAtCreation) {
  load([&](engine::Scene& s) {
    source = &s.createObject("Ambience").addComponent<AudioSource>();
    source->clip = slide;
    source->loop = true;
    source->playOnAwake = true;
  });
  EXPECT_TRUE(source->isPlaying());
  // The fixture's first scene started no sound, so the single entry belongs to this source.
  ASSERT_EQ(sounds.entries().size(), 1u);
  EXPECT_TRUE(sounds.entries()[0].loop);
}

}  // namespace
