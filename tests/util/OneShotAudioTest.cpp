// One-shot audio objects: one object per call, playing the clip where asked, gone once the
// clip has played on the audio's own clock; without a clip, an error line and nothing made.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundReports.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"
#include "util/Utilities.h"

namespace {

using Quillmark::Utility::Utilities;

// Each test starts in an empty scene, so every object counted by name was made by the call under
// test.
class OneShotAudio : public test::EngineFixture {
 protected:
  std::shared_ptr<const engine::AudioClip> clip = std::make_shared<engine::AudioClip>(
      "blip", 1, 8000, std::vector<int16_t>(2000, 1000));  // 0.25 s
  void SetUp() override { emptyScene(); }
  // Looks at root objects only, so a sound object placed under a parent would not be counted.
  int objects() {
    int n = 0;
    for (engine::GameObject* o : engine.scene()->roots())
      n += o->name() == "OneShotAudio";
    return n;
  }
};

TEST_F(OneShotAudio, EachCallPlaysOnItsOwnObjectUntilTheClipHasPlayed) {
  engine::SoundRecorder sounds;
  engine::ScopedSoundObserver observing(sounds);
  frames(1);
  engine::Ref<engine::AudioSource> flat = Utilities::PlayOneShot2D({1, 2, 3}, clip, 0.5f);
  engine::Ref<engine::AudioSource> placed = Utilities::PlayOneShot3D({4, 5, 6}, clip, 1);
  // Stops the test here if either reference is empty, since both are dereferenced below.
  ASSERT_TRUE(flat && placed);
  EXPECT_EQ(objects(), 2);
  EXPECT_EQ(flat->transform().position(), engine::Vec3(1, 2, 3));
  EXPECT_EQ(flat->spatialBlend, 0) << "2D: heard the same everywhere";
  EXPECT_EQ(placed->spatialBlend, 1) << "3D: from where it is";
  EXPECT_TRUE(flat->isPlaying());
  ASSERT_EQ(sounds.entries().size(), 2u);
  EXPECT_EQ(sounds.entries()[0].clip, "blip");
  EXPECT_FLOAT_EQ(sounds.entries()[0].volume, 0.5f);
  EXPECT_FALSE(sounds.entries()[0].oneShot) << "the clip of its own source";
  frames(15);  // 0.234 s
  EXPECT_EQ(objects(), 2);
  // 17 frames of 1/64 s make 0.266 s, just past the clip's 0.25 s.
  frames(2);
  EXPECT_EQ(objects(), 0) << "gone once 0.25 s have passed";
  EXPECT_FALSE(flat) << "the reference reads empty, never dangles";
}

// The object's life must follow the audio clock, not game time. At scale 0.25, 17 frames are only
// 0.066 s of game time, yet the object must be gone; at scale 4, 15 frames are 0.94 s, yet the
// clip must still play.
TEST_F(OneShotAudio, ASlowedGameNeitherKeepsTheObjectNorASpedUpOneCutsTheSound) {
  for (float scale : {0.25f, 4.0f}) {
    engine.time().setTimeScale(scale);
    frames(1);
    engine::Ref<engine::AudioSource> s = Utilities::PlayOneShot2D({}, clip, 1);
    frames(15);
    // The reference is tested first, so an object removed too early fails the check instead of
    // being dereferenced.
    EXPECT_TRUE(s && s->isPlaying()) << "time scale " << scale;
    frames(2);
    EXPECT_FALSE(s) << "time scale " << scale;
  }
  engine.time().setTimeScale(1);
}

// A missing clip is reported, not thrown: the caller gets an empty reference, and each of the two
// calls leaves its own error line.
TEST_F(OneShotAudio, WithoutAClipNothingIsMadeAndTheLogSaysSo) {
  EXPECT_FALSE(Utilities::PlayOneShot2D({}, nullptr, 1));
  EXPECT_FALSE(Utilities::PlayOneShot3D({}, nullptr, 1));
  EXPECT_EQ(objects(), 0);
  ASSERT_EQ(logged->errors().size(), 2u);
  EXPECT_EQ(logged->errors()[0],
            "ArgumentError: Utilities.PlayOneShot2D without a clip plays nothing");
}

}  // namespace
