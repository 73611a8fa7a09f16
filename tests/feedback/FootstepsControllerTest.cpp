// Footsteps beside the player controller: ground steps at the capsule's contacts while the
// player walks for real, and (with the controller held still, its published state set by
// hand) the timed ladder and water steps, the landing double step, event steps and the slide
// loop's fades.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundReports.h"
#include "feedback/FootstepEvents.h"
#include "feedback/FootstepsController.h"
#include "support/PlayerFixture.h"

// Reaches the footsteps' step timer, as a debugger would.
struct FootstepsTestAccess {
  // Both accessors return copies, so a test can watch the timer but not change it.
  static float waitTime(const Umbral::Player::FootstepsController& f) { return f.waitTime; }
  static float nextWaitTime(const Umbral::Player::FootstepsController& f) { return f.nextWaitTime; }
};

namespace {

using engine::Key;
using Access = FootstepsTestAccess;
using Stance = PlayerController::CharacterState;
using Umbral::Player::FootstepsController;
using Clips = FootstepsController::Clips;

// The samples are a constant 900 at 8000 a second: 0.2 s gives 1600 of them. The tests tell clips
// apart by name, or by pointer for the slide loop, so the waveform does not matter.
std::shared_ptr<const engine::AudioClip> tone(std::string name, double seconds = 0.2) {
  return std::make_shared<engine::AudioClip>(
      std::move(name), 1, 8000, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 900));
}
// Names run from prefix0 to prefix(n-1). stepsOf() sorts the recorded sounds by that prefix, so
// each set needs a prefix that no other set's names begin with.
Clips clips(const std::string& prefix, int n) {
  Clips out;
  for (int i = 0; i < n; ++i)
    out.push_back(tone(prefix + std::to_string(i)));
  return out;
}

class Footsteps : public test::Player {
 protected:
  engine::SoundRecorder sounds;
  // Declared after the recorder it refers to: members are destroyed in reverse order, so the
  // observer goes before the recorder does.
  engine::ScopedSoundObserver observing{sounds};
  FootstepsController* steps = nullptr;
  engine::AudioSource* source = nullptr;

  // The player with its footsteps: four ground clips, three each for ladders and water.
  void spawnWithSteps(float sourceVolume = 1) {
    spawn({0, 0.02f, 0});
    engine::GameObject& o = player->gameObject();
    source = &o.addComponent<engine::AudioSource>();
    // Set before any frame runs, so this is the volume the slide loop must put back when it ends.
    source->volume = sourceVolume;
    steps = &o.addComponent<FootstepsController>();
    steps->footstepsAudio = source;
    steps->defaultFootsteps = clips("step", 4);
    steps->ladderFootsteps = clips("ladder", 3);
    steps->waterFootsteps = clips("water", 3);
    steps->slidingSound = tone("slide", 2);
    steps->allowDefaultFootsteps = true;
    // The five waits differ, so an interval alone tells which kind of step was played. They are
    // whole numbers of 1/64 s frames: 32, 16, 48, 24 and 40 in this order.
    steps->walkNextWait = 0.5f;
    steps->runNextWait = 0.25f;
    steps->crouchNextWait = 0.75f;
    steps->ladderNextWait = 0.375f;
    steps->waterNextWait = 0.625f;
    // The player is dropped from 0.02 above the floor. Whatever sounds while it comes to rest is
    // cleared, so each test starts with an empty record.
    settle();
    sounds.clear();
  }
  // The controller stands still and publishes what the test sets.
  void holdController() { player->setEnabled(false); }
  // Returns copies, which stay valid after sounds.clear(). Searching backwards from position 0 can
  // match only at the start of the name, so this is a prefix test; an empty prefix would match
  // every entry.
  std::vector<engine::SoundRecorder::Entry> stepsOf(const std::string& prefix) const {
    std::vector<engine::SoundRecorder::Entry> out;
    for (const auto& e : sounds.entries())
      if (e.clip.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

TEST_F(Footsteps, GroundStepsKeepTheCadenceAndVolumeOfTheStance) {
  struct Case {
    const char* what;
    Stance stance;
    bool run;
    int interval;  // frames between steps: the wait (s) x 64, rounded up to the next contact
    float volume;
  } cases[] = {
      {"walking", Stance::Stand, false, 32, 0.6f},
      {"running", Stance::Stand, true, 16, 0.7f},
      {"crouched", Stance::Crouch, false, 48, 0.5f},
      {"prone: none", Stance::Prone, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    spawnWithSteps();
    // The stance is set directly instead of by a key press, so the case begins in it without
    // waiting for a stance change.
    player->SetPlayerState(c.stance);
    hold(Key::W);
    if (c.run) hold(Key::LeftShift);
    frames(64);  // past the change of cadence at the start
    sounds.clear();
    // Three seconds: about 12 running, 6 walking or 4 crouched steps, so the minimum of 3 below
    // holds at every cadence.
    frames(192);
    // Both keys are released before the prone case can leave the loop body early, so no case
    // passes a held key on to the next.
    release(Key::W);
    release(Key::LeftShift);
    const auto played = stepsOf("step");
    if (c.interval == 0) {
      EXPECT_TRUE(played.empty());
      EXPECT_GT(Access::waitTime(*steps), 2.5f) << "the timer still runs while moving prone";
      continue;
    }
    ASSERT_GE(played.size(), 3u);
    for (size_t i = 1; i < played.size(); ++i) {
      // Ground steps need both an elapsed wait and a contact, hence the tolerance of one frame.
      EXPECT_NEAR(played[i].frame - played[i - 1].frame, c.interval, 1) << "step " << i;
      EXPECT_NE(played[i].clip, played[i - 1].clip) << "no clip twice in a row";
      EXPECT_FLOAT_EQ(played[i].volume, c.volume);
      EXPECT_TRUE(played[i].oneShot);
    }
  }
}

// The wait is chosen when a step plays and the volume when the next one does. Switching from
// walking to running between two steps therefore gives one step with a walk's wait and a run's
// volume, and only the step after that comes at the running interval.
TEST_F(Footsteps, TheFirstStepPlaysAtOnceAndTheWaitIsTheEarlierStepsKind) {
  spawnWithSteps();
  hold(Key::W);
  frames(4);
  ASSERT_EQ(stepsOf("step").size(), 1u) << "standing still set the timer to idleTime";
  const int64_t first = stepsOf("step")[0].frame;
  frames(12);  // the axis passes half deflection after 11 frames: running from here
  hold(Key::LeftShift);
  // 64 frames in all since W went down. The first step falls within 4, the second 32 later and the
  // third 16 after that, at about frame 52 at the latest, so three are certain to be recorded.
  frames(48);
  const auto played = stepsOf("step");
  ASSERT_GE(played.size(), 3u);
  EXPECT_NEAR(played[1].frame - first, 32, 1) << "the step after the switch waits for a walk's";
  EXPECT_FLOAT_EQ(played[1].volume, 0.7f) << "but is a running step";
  EXPECT_NEAR(played[2].frame - played[1].frame, 16, 1);
}

TEST_F(Footsteps, WithTheDefaultsTheGroundIsSilentButLaddersAndWaterPlay) {
  spawnWithSteps();
  // Undoes what spawnWithSteps() switched on. The ground clips stay assigned, so the silence comes
  // from this flag and not from an empty list.
  steps->allowDefaultFootsteps = false;
  hold(Key::W);
  frames(128);
  EXPECT_TRUE(stepsOf("step").empty());
  player->isInWater = true;  // read by the footsteps every frame; the controller keeps it
  // W is still held, so the player keeps moving. Two seconds hold at least two water steps at 40
  // frames apart.
  frames(128);
  EXPECT_GE(stepsOf("water").size(), 2u);
}

// The ladder takes precedence over water while it has clips. With its list empty the water steps
// take over, and with no water either nothing plays.
TEST_F(Footsteps, LadderAndWaterStepsOnTheTimer) {
  struct Case {
    const char* what;
    bool ladder, water, ladderClips;
    const char* prefix;
    int interval;
    float volume;
  } cases[] = {
      {"on a ladder", true, false, true, "ladder", 24, 0.6f},
      {"in water", false, true, true, "water", 40, 0.6f},
      {"on a ladder without clips, in water", true, true, false, "water", 40, 0.6f},
      {"on a ladder without clips, dry", true, false, false, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    spawnWithSteps();
    holdController();
    if (!c.ladderClips) steps->ladderFootsteps.clear();
    // Set explicitly, so the expected water volume does not rest on the component's default.
    steps->volumeWater = 0.6f;
    player->ladderReady = c.ladder;
    player->isInWater = c.water;
    // Well above playVelocity (0.1), so the timer counts as if the player were moving, although
    // the disabled controller stays put.
    player->velMagnitude = 1.5f;
    // 2.5 s, room for at least 6 ladder steps at 24 frames or about 4 water steps at 40.
    frames(160);
    const auto all = sounds.entries();
    if (c.interval == 0) {
      EXPECT_TRUE(all.empty());
      continue;
    }
    const auto played = stepsOf(c.prefix);
    // Equal counts mean no sound of another kind slipped in. It is an assertion because the loop
    // below relies on the list being the whole record.
    ASSERT_EQ(played.size(), all.size()) << "only " << c.prefix << " steps";
    ASSERT_GE(played.size(), 3u);
    for (size_t i = 1; i < played.size(); ++i) {
      EXPECT_NEAR(played[i].frame - played[i - 1].frame, c.interval, 1);
      EXPECT_FLOAT_EQ(played[i].volume, c.volume);
    }
  }
}

TEST_F(Footsteps, ProneOrStillNothingPlaysOnTheTimer) {
  spawnWithSteps();
  holdController();
  // Water steps would play here if the player were upright and moving, so each half of the test
  // removes just one of those conditions.
  player->isInWater = true;
  player->characterState = Stance::Prone;
  player->velMagnitude = 1;
  frames(128);
  player->characterState = Stance::Stand;
  player->velMagnitude = 0.1f;  // exactly playVelocity: not moving
  frames(128);
  EXPECT_TRUE(sounds.entries().empty());
  // The timer ran on during the prone half. Standing still brings it back to idleTime, however
  // long the player has been still.
  EXPECT_FLOAT_EQ(Access::waitTime(*steps), steps->idleTime) << "standing still holds the timer";
}

TEST_F(Footsteps, ALandingPlaysTwoDifferentStepsALittleApart) {
  spawnWithSteps();
  holdController();
  frames(1);
  // Called directly, since the held controller cannot land by itself. The first step plays at once
  // and the second after a delay: 0.075 x 64 = 4.8 frames, so on the fifth.
  steps->OnJump();
  frames(16);
  const auto played = stepsOf("step");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1].frame - played[0].frame, 5) << "0.075 s at 1/64 s a frame";
  EXPECT_NE(played[0].clip, played[1].clip);
  EXPECT_FLOAT_EQ(played[0].volume, 0.6f);
  // Not from a ladder or out of water; not at all with the ground steps off.
  for (int i = 0; i < 3; ++i) {
    sounds.clear();
    // Each pass sets all three conditions again, so exactly one of them blocks the landing steps:
    // the ladder, then the water, then the switched-off ground steps.
    player->ladderReady = i == 0;
    player->isInWater = i == 1;
    steps->allowDefaultFootsteps = i != 2;
    frames(1);
    steps->OnJump();
    frames(16);
    // Only ground clips are counted, because ladder or water steps on the timer would not
    // contradict the rule tested here.
    EXPECT_TRUE(stepsOf("step").empty()) << "case " << i;
  }
}

TEST_F(Footsteps, EventStepsPlayOnlyWhenAskedAndLeaveTheTimer) {
  spawnWithSteps();
  holdController();
  frames(1);
  steps->PlayFootstep();
  EXPECT_TRUE(sounds.entries().empty()) << "event steps are off by default";
  steps->eventBasedFootsteps = true;
  // Taken before the event steps and compared at the end. An event step that touched either value
  // would shift the next timed step.
  const float wait = Access::waitTime(*steps), next = Access::nextWaitTime(*steps);
  steps->PlayFootstep();
  player->characterState = Stance::Crouch;
  // Running is set together with crouching to show which one decides: the crouched volume of 0.5
  // is expected, not the running 0.7.
  player->isRunning = true;
  frames(1);
  steps->PlayFootstep();
  player->characterState = Stance::Prone;
  frames(1);
  // Prone adds no sound, which is why two entries are expected after three calls with event steps
  // on.
  steps->PlayFootstep();
  ASSERT_EQ(sounds.entries().size(), 2u);
  EXPECT_FLOAT_EQ(sounds.entries()[0].volume, 0.6f) << "walking";
  EXPECT_FLOAT_EQ(sounds.entries()[1].volume, 0.5f) << "crouched";
  EXPECT_FLOAT_EQ(Access::nextWaitTime(*steps), next);
  EXPECT_FLOAT_EQ(Access::waitTime(*steps), wait);
}

TEST_F(Footsteps, ABodyModelsEventsReachThePlayersSteps) {
  spawnWithSteps();
  holdController();
  // The model is a separate object with no link to the player set here, so its events must find
  // the player's footsteps on their own.
  auto& model = scene().createObject("Model").addComponent<Umbral::Player::FootstepEvents>();
  frames(1);
  steps->eventBasedFootsteps = true;
  model.PlayFootstep();
  EXPECT_EQ(sounds.entries().size(), 1u);
  // From here on player, steps and source point at a destroyed object. The rest of the test may
  // use only the model, the recorder and the log.
  engine.scene()->destroy(player->gameObject());
  frames(1);
  model.PlayFootstep();  // no player: nothing, and no error
  EXPECT_EQ(sounds.entries().size(), 1u);
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(Footsteps, TheSlideLoopFadesInAndOutAndTheSourceIsRestored) {
  // 0.8 differs from both the loop's 0.75 and the default argument of 1, so the last check can
  // tell a restored volume from either.
  spawnWithSteps(0.8f);
  holdController();
  player->sliding = true;
  player->velMagnitude = 1;  // exactly slidePlayVelocity: not fast enough
  frames(4);
  EXPECT_FALSE(source->isPlaying());
  player->velMagnitude = 6;
  frames(1);
  ASSERT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip, steps->slidingSound);
  EXPECT_TRUE(source->loop);
  ASSERT_EQ(sounds.entries().size(), 1u);
  EXPECT_EQ(sounds.entries()[0].volume, 0) << "it starts silent";
  // 5 volume per second up to 0.75: about 0.15 s.
  int in = 1;
  // Each frame adds 5/64 = 0.078, and 0.75 / 0.078 = 9.6, so the target is reached on the tenth
  // frame. The count starts at 1 because the frame that started the loop already raised the
  // volume. The limit of 64 ends the wait if the fade stalls.
  while (source->volume < 0.75f && in < 64) {
    frames(1);
    ++in;
  }
  EXPECT_EQ(in, 10);
  frames(32);
  EXPECT_FLOAT_EQ(source->volume, 0.75f) << "held while sliding";
  player->sliding = false;
  int out = 0;
  // Playback is watched instead of the volume, because the volume jumps back to 0.8 when the loop
  // stops.
  while (source->isPlaying() && out < 64) {
    frames(1);
    ++out;
  }
  EXPECT_EQ(out, 10) << "and the same time back to silence";
  EXPECT_EQ(source->clip, nullptr);
  EXPECT_FALSE(source->loop);
  EXPECT_FLOAT_EQ(source->volume, 0.8f) << "the volume it had before the slide";
}

TEST_F(Footsteps, ASlideStartingAgainWhileTheLoopFadesRestartsItSilent) {
  spawnWithSteps();
  holdController();
  player->sliding = true;
  player->velMagnitude = 6;
  frames(20);
  // sliding stays true throughout this test; only the speed changes.
  player->velMagnitude = 0.5f;  // slowing down ends the loop as the slide's end does
  frames(3);
  // Three frames of fading from 0.75 leave about 0.52: clearly fading, but not yet stopped.
  const float fading = source->volume;
  EXPECT_LT(fading, 0.75f);
  EXPECT_GT(fading, 0);
  player->velMagnitude = 6;
  frames(1);
  // A second entry means the clip was played anew. Turning the running loop's volume back up would
  // have left just one.
  ASSERT_EQ(sounds.entries().size(), 2u) << "started again from its beginning";
  EXPECT_EQ(sounds.entries()[1].volume, 0);
}

TEST_F(Footsteps, ARigWithoutItsSourceSaysSoOnceAndStaysSilent) {
  // Built by hand, because spawnWithSteps() always assigns a source. The fixture's own steps
  // pointer stays null here.
  spawn({0, 0.02f, 0});
  auto& s = player->gameObject().addComponent<FootstepsController>();
  s.defaultFootsteps = clips("step", 2);
  s.allowDefaultFootsteps = true;
  hold(Key::W);
  frames(64);
  s.OnJump();
  s.PlayFootstep();
  // Long enough for a landing's delayed second step, due after 5 frames, so it too would show up
  // as a sound or a second error.
  frames(8);
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("has no footstepsAudio"), std::string::npos);
  EXPECT_TRUE(sounds.entries().empty());
}

}  // namespace
