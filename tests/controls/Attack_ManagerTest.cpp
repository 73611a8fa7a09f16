// The punch: a press anywhere plays "PUNCH" on animator layer 1, from its start, once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/Attack_Manager.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Vec2;
using ::testing::IsEmpty;

// Layer 1 idles in an empty state; PUNCH plays a half-second clip that does not loop, so
// its normalised time counts the frames since it started (1/32 a frame at 1/64 s).
engine::AnimatorControllerPtr punchController() {
  return engine::loadAnimatorController(R"({"layers": [
      {"name": "Base", "states": [{"name": "Idle"}]},
      {"name": "Actions", "defaultState": "Empty",
       "states": [{"name": "Empty"}, {"name": "PUNCH", "clip": {"length": 0.5}}]}]})",
                                        "punch.controller.json");
}

// The animator sits on an object of its own and is handed to the attack by pointer, so a test can
// take it away or destroy it while the attack lives on. Tests send presses through the fixture's
// input and read the result from layer 1.
class AttackTest : public test::UiFixture {
 protected:
  // Has to exist before SetUp loads the scene, and as a member of the derived fixture it is
  // destroyed before the engine it refers to.
  engine::AnimationSystem animation{engine};
  Attack_Manager* attack = nullptr;
  engine::Animator* animator = nullptr;
  const Vec2 joystick{200, 200};
  const Vec2 emptyScreen{700, 500};

  void SetUp() override {
    load([&](engine::Scene& s) {
      auto& arms = s.createObject("Arms");
      animator = &arms.addComponent<engine::Animator>();
      animator->controller = punchController();
      attack = &s.createObject("Attack").addComponent<Attack_Manager>();
      attack->animator = animator;
      widget(s, "Joystick", joystick, {200, 200}).gameObject().addComponent<engine::Joystick>();
    });
  }
  // Frames since PUNCH started: a normalised time of 5/32 gives 5, exactly, since 32 is a power of
  // two. Any other state gives -1, so its time can't pass for a frame count.
  double punchFrames() const {
    return animator->currentState(1) == "PUNCH" ? animator->normalizedTime(1) * 32 : -1;
  }
};

TEST_F(AttackTest, ATapPlaysThePunchOnceFromItsStartInThatFrame) {
  frames(2);
  EXPECT_EQ(animator->currentState(1), "Empty");
  // touchDown and touchUp each run one frame themselves, which is how the counts add up: 1 for the
  // press, 3 held make 4, the release makes 5 and the second press 6. A restart would show 1
  // again.
  touchDown(0, emptyScreen);
  EXPECT_DOUBLE_EQ(punchFrames(), 1) << "started and advanced in the frame of the press";
  frames(3);  // held
  touchUp(0);
  EXPECT_DOUBLE_EQ(punchFrames(), 5) << "holding or releasing starts nothing";
  touchDown(1, emptyScreen);
  EXPECT_DOUBLE_EQ(punchFrames(), 6) << "a press while the punch plays lets it go on";
  touchUp(1);
  EXPECT_EQ(animator->currentState(0), "Idle") << "the other layer is untouched";
  EXPECT_THAT(logged->errors(), IsEmpty());
}

TEST_F(AttackTest, APressAnywhereCountsEvenOnTheOnScreenControls) {
  struct Case {
    const char* name;
    bool mouse;
    Vec2 at;
  };
  const Case cases[] = {
      {"a touch on empty screen", false, emptyScreen},
      {"a touch on the joystick", false, joystick},
      {"a mouse click", true, emptyScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the layer back in Empty: the punch of the case before is still playing, and
    // a press during it would carry its count on rather than start from 1.
    animator->play("Empty", 1);
    if (c.mouse) {
      input().mouseMovedTo(c.at);
      input().mouseButtonDown(0);
      engine.step();
      input().mouseButtonUp(0);
      engine.step();
    } else {
      tap(0, c.at);
    }
    // One frame for the press and one for the release, by mouse as by touch; 2 shows that the
    // punch began with the press.
    EXPECT_DOUBLE_EQ(punchFrames(), 2);
  }
}

TEST_F(AttackTest, WithoutAnAnimatorAPressDoesNothing) {
  attack->animator = nullptr;
  tap(0, emptyScreen);
  EXPECT_EQ(animator->currentState(1), "Empty");
  // The pointer is put back so that the attack refers to the animator that is destroyed next.
  // After that the fixture's own pointer must not be read either, and the log is all that is left
  // to check.
  attack->animator = animator;
  engine.scene()->destroy(animator->gameObject());
  frames(1);
  tap(0, emptyScreen);
  EXPECT_THAT(logged->errors(), IsEmpty()) << "a destroyed animator is no error either";
}

}  // namespace
