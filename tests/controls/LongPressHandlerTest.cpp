// The run button's press timer, at frame steps of 0.125 s (exact in binary).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/LongPressHandler.h"
#include "engine/ui/UiFixture.h"

namespace {

using engine::Vec2;

class LongPressTest : public test::UiFixture {
 protected:
  LongPressTest() : UiFixture(0.125) {}

  const Vec2 button{1100, 150};
  const Vec2 offButton{300, 500};
  LongPressHandler* run = nullptr;

  void SetUp() override {
    load([&](engine::Scene& s) {
      run =
          &widget(s, "RunButton", button, {120, 120}).gameObject().addComponent<LongPressHandler>();
    });
  }

  // Whether the press was active after each of `n` frames.
  std::string activeOver(int n) {
    std::string seen;
    for (int i = 0; i < n; ++i) {
      engine.step();
      seen += run->IsLongPressActive() ? '1' : '0';
    }
    return seen;
  }
};

TEST_F(LongPressTest, HalfASecondTurnsActiveOnTheFourthUpdateOfThePress) {
  run->holdTime = 0.5f;
  input().touchBegan(0, button);  // the press arrives before the updates of its frame
  EXPECT_EQ(activeOver(6), "000111") << "0.125, 0.25, 0.375, then 0.5 >= 0.5";
  input().touchEnded(0);
  EXPECT_EQ(activeOver(2), "00") << "the release clears it, and the updates leave it so";
}

TEST_F(LongPressTest, AShortPressNeverActivatesAndTheNextPressStartsFromZero) {
  run->holdTime = 0.5f;
  input().touchBegan(0, button);
  EXPECT_EQ(activeOver(3), "000");
  input().touchEnded(0);  // after three updates
  EXPECT_EQ(activeOver(3), "000");
  input().touchBegan(1, button);
  EXPECT_EQ(activeOver(4), "0001") << "0.375 from the first press is gone";
  input().touchEnded(1);
  EXPECT_EQ(activeOver(1), "0");
}

TEST_F(LongPressTest, WithNoHoldTimeAPressIsActiveFromItsFirstUpdateAndOnlyThen) {
  EXPECT_EQ(run->holdTime, 0.0f) << "the constructor's value";
  EXPECT_EQ(activeOver(2), "00") << "an untouched button is no long press";
  input().touchBegan(0, button);
  EXPECT_EQ(activeOver(2), "11");
  input().touchEnded(0);
  EXPECT_EQ(activeOver(2), "00") << "released, it stays released";
}

TEST_F(LongPressTest, ThePressFollowsTheFingerThatBeganItOnTheButton) {
  input().touchBegan(0, offButton);  // a press elsewhere is not the button's
  EXPECT_EQ(activeOver(1), "0");
  input().touchBegan(1, button);
  EXPECT_EQ(activeOver(1), "1");
  input().touchMoved(1, offButton);  // sliding off keeps the press
  input().touchEnded(0);
  EXPECT_EQ(activeOver(2), "11");
  input().touchEnded(1);  // lifted off the button: still its release
  EXPECT_EQ(activeOver(1), "0");
}

}  // namespace
