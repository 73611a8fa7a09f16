/*
 * Feeds key, mouse and touch events to Input and checks what its queries report. Events sent
 * between two frames wait for beginFrame, which turns them into that frame's state: held flags,
 * one-frame edges, mouse deltas, touch phases and smoothed axes. The tests therefore follow one
 * rhythm: send events, call beginFrame, then read. Axis overrides differ, as they take effect the
 * moment they are set. Longer histories sit in tables with one entry per frame and are replayed on
 * a fresh Input, so no state leaks from case to case.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Errors.h"

#include "engine/input/Keys.h"

namespace engine {
namespace {

// One eighth has an exact binary form, so the steps 0.375 and 0.75 carry no rounding. Changing it
// means recomputing the expected axis values in the tables below.
constexpr float kDt = 0.125f;  // seconds; 3 per second moves an axis 0.375 per frame

// Used for failure messages. std::to_string prints six decimals, so two vectors that differ by
// less than that look the same in the output.
std::string describe(Vec2 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

// Compares each component with gtest's float tolerance of 4 ULPs. Neither check is fatal, so a
// failure shows both components.
void expectVec(Vec2 actual, Vec2 expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << describe(actual) << " vs " << describe(expected);
  EXPECT_FLOAT_EQ(actual.y, expected.y) << describe(actual) << " vs " << describe(expected);
}

// Checks a whole touch at once. Callers that cannot be sure of the count assert touchCount first,
// because touch(index) throws for an index past the end.
void expectTouch(const Touch& t, int fingerId, TouchPhase phase, Vec2 position, Vec2 delta) {
  EXPECT_EQ(t.fingerId, fingerId);
  EXPECT_EQ(t.phase, phase) << "finger " << fingerId;
  expectVec(t.position, position);
  expectVec(t.deltaPosition, delta);
}

// ---------------------------------------------------------------------------------------------
// Key names

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
  // Walks the values 0 to kKeyCount - 1, so it relies on the enumerators having no gaps. The round
  // trip also proves the names unique: if two keys shared a name, keyFromName could return just
  // one of them and the other would fail.
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    const Key key = static_cast<Key>(i);
    const std::string_view name = keyName(key);
    SCOPED_TRACE(std::string(name));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(keyFromName(name), key);
  }
}

TEST(KeyNames, NamesAreTheEnumeratorNames) {
  // Spells the names out by hand, because the round trip above would still pass if a name were
  // changed consistently in both directions.
  const std::vector<std::pair<std::string_view, Key>> cases = {
      {"None", Key::None},
      {"A", Key::A},
      {"W", Key::W},
      {"Z", Key::Z},
      {"Alpha0", Key::Alpha0},
      {"Alpha1", Key::Alpha1},
      {"Alpha9", Key::Alpha9},
      {"Space", Key::Space},
      {"Return", Key::Return},
      {"Backspace", Key::Backspace},
      {"LeftShift", Key::LeftShift},
      {"RightControl", Key::RightControl},
      {"RightAlt", Key::RightAlt},
      {"UpArrow", Key::UpArrow},
      {"RightArrow", Key::RightArrow},
      {"F1", Key::F1},
      {"F12", Key::F12},
  };
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(keyName(key), name);
    EXPECT_EQ(keyFromName(name), key) << name;
  }
}

TEST(KeyNames, UnknownOrMiscasedNamesAndNonKeysAreRejected) {
  // Lookup is exact: wrong case, surrounding spaces, the empty string, the Count sentinel and
  // names just past a run such as F13 all give nullopt rather than the nearest key.
  for (std::string_view name : {"w", "space", "leftShift", "LEFTSHIFT", "", " W", "W ", "Count",
                                "F13", "Alpha10", "Shift"}) {
    EXPECT_EQ(keyFromName(name), std::nullopt) << "'" << name << "'";
  }
  // The two directions fail differently: an unknown name is an ordinary result, nullopt, while
  // asking for the name of a value that is not a key throws.
  EXPECT_THROW(keyName(Key::Count), engine::ArgumentError);
  EXPECT_THROW(keyName(static_cast<Key>(1000)), engine::ArgumentError);
}

// ---------------------------------------------------------------------------------------------
// Key and mouse button edges

// One press/release history, run against a key and against each mouse button: 'd' presses,
// 'u' releases, one string per frame.
struct EdgeCase {
  const char* name;
  // Letters in one string are sent in order before a single beginFrame. An empty string is a frame
  // without events, which shows whether an edge goes away after its frame.
  std::vector<std::string> frames;
  // Needs one entry per string in frames. The order held, down, up must match what Device::read
  // returns.
  std::vector<std::array<bool, 3>> expected;  // held, down, up after each frame
};

// The edges record that something happened in the frame, while held is the state after its last
// event. For "ud" on a held key, the release sets up, the press sets down and the key ends held,
// giving {1, 1, 1}. For "dudu" both edges are set once and it ends released, giving {0, 1, 1}. A
// press while held, or a release while not held, changes nothing.
const std::vector<EdgeCase> kEdgeCases = {
    {"hold then release", {"d", "", "u", ""}, {{1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
    {"press and release in one frame", {"du", ""}, {{0, 1, 1}, {0, 0, 0}}},
    {"release and press again in one frame", {"d", "ud", ""}, {{1, 1, 0}, {1, 1, 1}, {1, 0, 0}}},
    {"two taps in one frame", {"dudu"}, {{0, 1, 1}}},
    {"repeated press while held is no new edge",
     {"d", "d", "dd"},
     {{1, 1, 0}, {1, 0, 0}, {1, 0, 0}}},
    {"release of a button not held", {"u", "du", "u"}, {{0, 0, 0}, {0, 1, 1}, {0, 0, 0}}},
};

// Hides whether a key or a mouse button is behind it, so the same histories can prove that both
// follow the same edge rules.
struct Device {
  std::string name;
  std::function<void(Input&, char)> send;
  std::function<std::array<bool, 3>(const Input&)> read;
};

std::vector<Device> edgeDevices() {
  std::vector<Device> devices;
  // One key stands in for the keys, since other tests cover that keys do not affect each other.
  // The mouse buttons are few enough to run them all.
  devices.push_back(
      {"key W", [](Input& in, char op) { op == 'd' ? in.keyDown(Key::W) : in.keyUp(Key::W); },
       [](const Input& in) {
         return std::array<bool, 3>{in.getKey(Key::W), in.getKeyDown(Key::W), in.getKeyUp(Key::W)};
       }});
  for (int b = 0; b < Input::kMouseButtonCount; ++b) {
    // The lambdas capture b by value because they are called after this loop has ended, when a
    // reference to b would dangle.
    devices.push_back(
        {"mouse button " + std::to_string(b),
         [b](Input& in, char op) { op == 'd' ? in.mouseButtonDown(b) : in.mouseButtonUp(b); },
         [b](const Input& in) {
           return std::array<bool, 3>{in.getMouseButton(b), in.getMouseButtonDown(b),
                                      in.getMouseButtonUp(b)};
         }});
  }
  return devices;
}

TEST(InputEdges, HeldDownAndUpFollowTheEventsOfEachFrame) {
  for (const Device& device : edgeDevices()) {
    for (const EdgeCase& c : kEdgeCases) {
      SCOPED_TRACE(device.name + ": " + c.name);
      // A new Input for each pair of device and history, because some histories end with the
      // button held and that would spoil the first frame of the next one.
      Input input;
      // Must be fatal: the loop below indexes expected by the frame number and would read past its
      // end if the table were uneven.
      ASSERT_EQ(c.frames.size(), c.expected.size());
      for (std::size_t f = 0; f < c.frames.size(); ++f) {
        for (char op : c.frames[f])
          device.send(input, op);
        input.beginFrame(kDt);
        const std::array<bool, 3> got = device.read(input);
        EXPECT_EQ(got[0], c.expected[f][0]) << "held, frame " << f;
        EXPECT_EQ(got[1], c.expected[f][1]) << "down, frame " << f;
        EXPECT_EQ(got[2], c.expected[f][2]) << "up, frame " << f;
      }
    }
  }
}

TEST(InputEdges, EventsWaitForBeginFrameAndTouchOnlyTheirOwnKeyOrButton) {
  Input input;
  input.keyDown(Key::W);
  input.mouseButtonDown(1);
  // Nothing has called beginFrame yet, so the queries still answer from the state before the
  // events.
  EXPECT_FALSE(input.getKey(Key::W));
  EXPECT_FALSE(input.getMouseButton(1));

  input.beginFrame(kDt);
  EXPECT_TRUE(input.getKey(Key::W));
  EXPECT_TRUE(input.getMouseButton(1));
  // Key::None is in the list because it may be queried like a real key. It reads as not held
  // instead of throwing.
  for (Key other : {Key::S, Key::A, Key::D, Key::UpArrow, Key::None}) {
    EXPECT_FALSE(input.getKey(other) || input.getKeyDown(other) || input.getKeyUp(other));
  }
  EXPECT_FALSE(input.getMouseButton(0) || input.getMouseButtonDown(0));
  EXPECT_FALSE(input.getMouseButton(2) || input.getMouseButtonDown(2));
}

TEST(InputEdges, KeyNoneIsIgnoredAndNonKeysOrButtonsAreErrors) {
  Input input;
  // Pressing None is accepted and dropped, unlike the out-of-range values below, which throw.
  input.keyDown(Key::None);
  input.beginFrame(kDt);
  EXPECT_FALSE(input.getKey(Key::None));
  EXPECT_FALSE(input.getKeyDown(Key::None));

  // kKeyCount is one past the last valid index, so this probes the exact edge of the range check.
  const Key bad = static_cast<Key>(kKeyCount);
  // Senders and queries both check their argument. The senders throw at the call itself and do not
  // leave the error to the next beginFrame, so the faulty caller is on the stack.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"keyDown", [&] { input.keyDown(bad); }},
      {"keyUp", [&] { input.keyUp(static_cast<Key>(999)); }},
      {"getKey", [&] { (void)input.getKey(bad); }},
      {"getKeyDown", [&] { (void)input.getKeyDown(bad); }},
      {"getKeyUp", [&] { (void)input.getKeyUp(bad); }},
      {"mouseButtonDown 3", [&] { input.mouseButtonDown(3); }},
      {"mouseButtonUp -1", [&] { input.mouseButtonUp(-1); }},
      {"getMouseButton 3", [&] { (void)input.getMouseButton(3); }},
      {"getMouseButtonDown -1", [&] { (void)input.getMouseButtonDown(-1); }},
      {"getMouseButtonUp 7", [&] { (void)input.getMouseButtonUp(7); }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_THROW(call(), engine::ArgumentError) << name;
  }
  // EXPECT_THROW checks the type alone, so this repeats one call by hand to make sure the message
  // names the offending button.
  try {
    input.mouseButtonDown(3);
    FAIL() << "no throw";
  } catch (const engine::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("Mouse button 3"), std::string::npos) << e.what();
  }
}

TEST(InputFrame, RejectsNegativeOrNonFiniteFrameTimes) {
  Input input;
  // NaN needs its own case because it compares false with everything, so a plain test for dt < 0
  // would let it through.
  for (float dt :
       {-0.001f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(input.beginFrame(dt), engine::ArgumentError) << dt;
  }
  // Zero is a legal frame time: events are still taken in, but no time passes for the axes.
  EXPECT_NO_THROW(input.beginFrame(0.0f));
}

// ---------------------------------------------------------------------------------------------
// Mouse motion

TEST(InputMouse, DeltaAccumulatesWithinAFrameAndPositionIsSetSeparately) {
  Input input;
  input.mouseMoved({3.0f, -1.0f});
  input.mouseMoved({2.0f, 4.5f});
  input.mouseMovedTo({100.0f, 50.0f});
  input.mouseMovedTo({110.0f, 60.0f});
  // Relative moves add up, 3 + 2 = 5 and -1 + 4.5 = 3.5, while absolute placements replace one
  // another, so (110, 60) wins over (100, 50).
  input.beginFrame(kDt);
  expectVec(input.mouseDelta(), {5.0f, 3.5f});
  expectVec(input.mousePosition(), {110.0f, 60.0f});

  // Delta is per frame; position stays until moved; placing the cursor adds no delta.
  input.mouseMovedTo({10.0f, 10.0f});
  // If the delta were worked out from positions, this jump from (110, 60) would read (-100, -50)
  // instead of zero.
  input.beginFrame(kDt);
  expectVec(input.mouseDelta(), {0.0f, 0.0f});
  expectVec(input.mousePosition(), {10.0f, 10.0f});
  input.beginFrame(kDt);
  expectVec(input.mousePosition(), {10.0f, 10.0f});
}

// ---------------------------------------------------------------------------------------------
// Touches

TEST(InputTouch, PhasesAndDeltasOverALifetime) {
  Input input;
  input.touchBegan(7, {10.0f, 20.0f});
  input.beginFrame(kDt);
  // Fatal, because touch(0) would throw on an empty list and hide the real cause.
  ASSERT_EQ(input.touchCount(), 1);
  expectTouch(input.touch(0), 7, TouchPhase::Began, {10.0f, 20.0f}, {0.0f, 0.0f});

  // Several moves in one frame: the delta is from last frame's position to the latest.
  input.touchMoved(7, {12.0f, 21.0f});
  input.touchMoved(7, {15.0f, 18.0f});
  // The step through (12, 21) leaves no trace: the delta is 15 - 10 = 5 and 18 - 20 = -2, measured
  // from the position reported last frame.
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  expectTouch(input.touch(0), 7, TouchPhase::Moved, {15.0f, 18.0f}, {5.0f, -2.0f});

  // A touch that gets no events stays in the list as Stationary, so a finger at rest still counts.
  input.beginFrame(kDt);
  expectTouch(input.touch(0), 7, TouchPhase::Stationary, {15.0f, 18.0f}, {0.0f, 0.0f});

  // A move back to where it was at the last frame is no movement.
  input.touchMoved(7, {1.0f, 1.0f});
  input.touchMoved(7, {15.0f, 18.0f});
  input.beginFrame(kDt);
  expectTouch(input.touch(0), 7, TouchPhase::Stationary, {15.0f, 18.0f}, {0.0f, 0.0f});

  // A move and the end in one frame: the phase is Ended, not Moved, but the move still counts,
  // giving the final position (16, 18) and the delta 16 - 15 = 1.
  input.touchMoved(7, {16.0f, 18.0f});
  input.touchEnded(7);
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  expectTouch(input.touch(0), 7, TouchPhase::Ended, {16.0f, 18.0f}, {1.0f, 0.0f});

  // An ended touch is listed for one frame so that readers can see it, and the next beginFrame
  // drops it.
  input.beginFrame(kDt);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTouch, EndAndCancelAreReportedForExactlyOneFrame) {
  Input input;
  input.touchBegan(1, {1.0f, 1.0f});
  input.touchBegan(2, {2.0f, 2.0f});
  input.beginFrame(kDt);
  input.touchCancelled(2);
  input.beginFrame(kDt);
  // The cancelled touch still takes up its place in this frame, so the count is 2 and the indices
  // have not shifted.
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Cancelled);

  // A cancelled finger is no longer down: its later events are ignored.
  input.touchMoved(2, {9.0f, 9.0f});
  input.touchEnded(2);
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, 1);
  // One more frame shows that the late events of finger 2 were dropped, not stored for later.
  input.beginFrame(kDt);
  EXPECT_EQ(input.touchCount(), 1);
}

TEST(InputTouch, BeginAndEndBetweenTwoFramesIsSeenAsBeganThenEnded) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "ended");
    Input input;
    input.touchBegan(3, {5.0f, 5.0f});
    input.touchMoved(3, {8.0f, 9.0f});
    // Ending and cancelling must take the same path, apart from the phase reported at the end.
    cancel ? input.touchCancelled(3) : input.touchEnded(3);
    input.touchMoved(3, {60.0f, 60.0f});  // after its end: belongs to no touch
    // A touch gets one phase per frame, so when it begins and ends between two frames the end is
    // held back. This frame reports Began at the last position before the end, (8, 9), and with no
    // delta because there was no earlier frame to measure from.
    input.beginFrame(kDt);
    ASSERT_EQ(input.touchCount(), 1);
    expectTouch(input.touch(0), 3, TouchPhase::Began, {8.0f, 9.0f}, {0.0f, 0.0f});

    // Moves after the end belong to no touch.
    input.touchMoved(3, {50.0f, 50.0f});
    // Now the held-back end comes out without any new end event. The position has not changed
    // since last frame, so the delta is zero.
    input.beginFrame(kDt);
    ASSERT_EQ(input.touchCount(), 1);
    expectTouch(input.touch(0), 3, cancel ? TouchPhase::Cancelled : TouchPhase::Ended, {8.0f, 9.0f},
                {0.0f, 0.0f});

    input.beginFrame(kDt);
    EXPECT_EQ(input.touchCount(), 0);
  }
}

TEST(InputTouch, TwoTapsOfOneFingerBetweenTwoFramesAreTwoTouches) {
  Input input;
  input.touchBegan(1, {0.0f, 0.0f});
  input.touchEnded(1);
  // The first touch has already ended, so the same finger id starts a new entry instead of
  // counting as a repeated begin. Both taps then go through Began and Ended side by side.
  input.touchBegan(1, {20.0f, 0.0f});
  input.touchEnded(1);
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 2);
  expectTouch(input.touch(0), 1, TouchPhase::Began, {0.0f, 0.0f}, {0.0f, 0.0f});
  expectTouch(input.touch(1), 1, TouchPhase::Began, {20.0f, 0.0f}, {0.0f, 0.0f});
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Ended);
  input.beginFrame(kDt);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTouch, AFingerIdLiftedAndPlacedAgainIsTwoTouches) {
  Input input;
  input.touchBegan(1, {0.0f, 0.0f});
  input.beginFrame(kDt);

  input.touchEnded(1);
  // Finger 1 now has two entries for one frame, the ended touch and the new one. Later events for
  // the id must go to the one still down, or the ended touch would move to (41, 40).
  input.touchBegan(1, {40.0f, 40.0f});
  input.touchMoved(1, {41.0f, 40.0f});  // goes to the new touch
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 2);
  expectTouch(input.touch(0), 1, TouchPhase::Ended, {0.0f, 0.0f}, {0.0f, 0.0f});
  expectTouch(input.touch(1), 1, TouchPhase::Began, {41.0f, 40.0f}, {0.0f, 0.0f});

  // The ended entry is dropped and the new touch moves from index 1 to index 0. An index therefore
  // does not identify a touch across frames.
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  expectTouch(input.touch(0), 1, TouchPhase::Stationary, {41.0f, 40.0f}, {0.0f, 0.0f});
}

TEST(InputTouch, UnknownFingersAndRepeatedBeginsAreIgnored) {
  Input input;
  // Touch events for a finger that is not down are ignored without an exception, unlike bad keys
  // or buttons, which throw.
  input.touchMoved(5, {1.0f, 1.0f});
  input.touchEnded(6);
  input.touchCancelled(7);
  input.beginFrame(kDt);
  EXPECT_EQ(input.touchCount(), 0);

  input.touchBegan(5, {1.0f, 1.0f});
  input.beginFrame(kDt);
  input.touchBegan(5, {30.0f, 30.0f});  // already down: not a second touch, not a move
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  expectTouch(input.touch(0), 5, TouchPhase::Stationary, {1.0f, 1.0f}, {0.0f, 0.0f});
}

TEST(InputTouch, HoldsTenTouchesOldestFirstAndIgnoresAnEleventh) {
  Input input;
  // The <= is intended: it sends one begin more than fits, and the last finger, 100 + kMaxTouches,
  // is the one that must be ignored.
  for (int finger = 0; finger <= Input::kMaxTouches; ++finger) {
    input.touchBegan(100 + finger, {static_cast<float>(finger), 0.0f});
  }
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), Input::kMaxTouches);
  for (int i = 0; i < Input::kMaxTouches; ++i)
    EXPECT_EQ(input.touch(i).fingerId, 100 + i);

  // The ignored finger's later events must not attach to anything.
  const int eleventh = 100 + Input::kMaxTouches;
  input.touchMoved(eleventh, {99.0f, 99.0f});
  input.touchEnded(eleventh);
  input.touchEnded(100);
  input.beginFrame(kDt);
  // The count stays full because touch 100 is still listed in the frame that reports its end.
  ASSERT_EQ(input.touchCount(), Input::kMaxTouches);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  for (int i = 1; i < Input::kMaxTouches; ++i) {
    EXPECT_EQ(input.touch(i).phase, TouchPhase::Stationary) << i;
  }

  // Once the ended touch is gone its place is free, and order stays oldest first.
  input.touchBegan(200, {5.0f, 5.0f});
  // The begin arrives while the ended touch is still listed, so an entry whose end has been
  // reported must not count against the limit. This frame drops 100, moves 101 to the front and
  // puts 200 last.
  input.beginFrame(kDt);
  ASSERT_EQ(input.touchCount(), Input::kMaxTouches);
  EXPECT_EQ(input.touch(0).fingerId, 101);
  EXPECT_EQ(input.touch(Input::kMaxTouches - 1).fingerId, 200);
  EXPECT_EQ(input.touch(Input::kMaxTouches - 1).phase, TouchPhase::Began);
}

TEST(InputTouch, IndexOutsideTheTouchesThrowsOutOfRange) {
  Input input;
  input.touchBegan(1, {0.0f, 0.0f});
  input.beginFrame(kDt);
  EXPECT_NO_THROW(input.touch(0));
  // With one touch the valid range is index 0 alone. The cases are below it, exactly at the count,
  // and at the capacity, so the check must use the current count and not kMaxTouches.
  for (int index : {-1, 1, Input::kMaxTouches}) {
    try {
      (void)input.touch(index);
      ADD_FAILURE() << "no throw for " << index;
    } catch (const engine::OutOfRangeError& e) {
      const std::string what = e.what();
      // The message must give both the index asked for and the count. The count is followed by
      // "touches" even when it is 1.
      EXPECT_NE(what.find("Touch index " + std::to_string(index)), std::string::npos) << what;
      EXPECT_NE(what.find("1 touches"), std::string::npos) << what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Touches drive mouse button 0 and the pointer

struct PointerState {
  // What the mouse queries for button 0 report while touches drive it.
  bool held, down, up;
  Vec2 position;
};

void expectPointer(const Input& input, const PointerState& s, const char* when) {
  // Adds the step's name to each failure, as the checks below all report lines of this helper
  // rather than of the calling test.
  SCOPED_TRACE(when);
  EXPECT_EQ(input.getMouseButton(0), s.held);
  EXPECT_EQ(input.getMouseButtonDown(0), s.down);
  EXPECT_EQ(input.getMouseButtonUp(0), s.up);
  expectVec(input.mousePosition(), s.position);
}

TEST(InputTouchPointer, FirstTouchPressesButtonZeroAndTheOldestTouchLeads) {
  Input input;
  input.touchBegan(1, {10.0f, 10.0f});
  input.beginFrame(kDt);
  expectPointer(input, {true, true, false, {10.0f, 10.0f}}, "first touch begins");
  // The pointer takes the touch's position when the finger lands, but that jump is not reported as
  // movement.
  expectVec(input.mouseDelta(), {0.0f, 0.0f});

  input.touchBegan(2, {80.0f, 80.0f});
  // A second finger neither presses the button again nor pulls the pointer to (80, 80), because
  // the older touch still leads.
  input.beginFrame(kDt);
  expectPointer(input, {true, false, false, {10.0f, 10.0f}}, "second touch begins");

  input.touchMoved(1, {14.0f, 7.0f});
  input.touchMoved(2, {90.0f, 90.0f});
  // The delta follows the leading touch alone: 14 - 10 = 4 and 7 - 10 = -3. The move of finger 2
  // by (10, 10) adds nothing.
  input.beginFrame(kDt);
  expectPointer(input, {true, false, false, {14.0f, 7.0f}}, "both move");
  expectVec(input.mouseDelta(), {4.0f, -3.0f});

  input.touchEnded(1);
  // Finger 1 is still listed as Ended in this frame, but the lead passes at once to finger 2 at
  // (90, 90). The button stays held because a finger is still down.
  input.beginFrame(kDt);
  expectPointer(input, {true, false, false, {90.0f, 90.0f}}, "oldest lifts");
  expectVec(input.mouseDelta(), {0.0f, 0.0f});  // changing fingers is no movement

  input.touchMoved(2, {95.0f, 91.0f});
  input.touchEnded(2);
  // With no other finger down, the lifting touch leads to the end, so its last move still places
  // the pointer in the frame of the release.
  input.beginFrame(kDt);
  expectPointer(input, {false, false, true, {95.0f, 91.0f}}, "last lifts");

  input.beginFrame(kDt);
  expectPointer(input, {false, false, false, {95.0f, 91.0f}}, "after");
}

TEST(InputTouchPointer, TapBetweenTwoFramesPressesInOneFrameAndReleasesInTheNext) {
  Input input;
  input.touchBegan(4, {30.0f, 40.0f});
  input.touchEnded(4);
  input.beginFrame(kDt);
  // Differs from a mouse press and release in one frame, which never reads as held. The touch
  // reports Began now and Ended in the next frame, so the button is held for this one.
  expectPointer(input, {true, true, false, {30.0f, 40.0f}}, "tap frame");
  input.beginFrame(kDt);
  expectPointer(input, {false, false, true, {30.0f, 40.0f}}, "next frame");
}

TEST(InputTouchPointer, TouchesAndTheMouseButtonShareOneButtonWithoutExtraEdges) {
  Input input;
  input.mouseButtonDown(0);
  input.beginFrame(kDt);
  ASSERT_TRUE(input.getMouseButtonDown(0));

  // The button is already held by the mouse, so the touch joins without a second down edge.
  input.touchBegan(1, {0.0f, 0.0f});
  input.beginFrame(kDt);
  EXPECT_TRUE(input.getMouseButton(0));
  EXPECT_FALSE(input.getMouseButtonDown(0));

  input.mouseButtonUp(0);  // a touch still holds it
  input.beginFrame(kDt);
  EXPECT_TRUE(input.getMouseButton(0));
  EXPECT_FALSE(input.getMouseButtonUp(0));

  // The touch was the last thing holding the button, so the up edge comes here and not when the
  // mouse let go.
  input.touchEnded(1);
  input.beginFrame(kDt);
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_FALSE(input.getMouseButton(1) || input.getMouseButtonDown(1));
}

// ---------------------------------------------------------------------------------------------
// Axes

struct AxisFrame {
  std::vector<Key> held;  // keys held during this frame
  float expected;         // getAxis("Horizontal") after it
  // getAxisRaw for the same frame: the direction of the held keys without smoothing, so -1, 0 or
  // 1.
  float raw;
};

struct AxisCase {
  const char* name;
  // Played in order on one Input, so each expected value builds on the one before and frames
  // cannot be reordered or removed alone.
  std::vector<AxisFrame> frames;
};

// Each frame moves the axis by 3 * 0.125 = 0.375. Rising goes 0.375, 0.75, then stops at 1 instead
// of 1.125. Falling from 1 goes 0.625, 0.25, then stops at 0 without overshooting to -0.125. On a
// reversal from 0.75 the value is set to 0 before the step, giving -0.375 and not 0.375. Opposite
// keys cancel: raw is 0 and the axis falls back.
const std::vector<AxisCase> kAxisCases = {
    {"accelerates, settles, and falls back when released",
     {{{Key::D}, 0.375f, 1},
      {{Key::D}, 0.75f, 1},
      {{Key::D}, 1.0f, 1},
      {{Key::D}, 1.0f, 1},
      {{}, 0.625f, 0},
      {{}, 0.25f, 0},
      {{}, 0.0f, 0},
      {{}, 0.0f, 0}}},
    {"negative keys mirror the positive ones",
     {{{Key::A}, -0.375f, -1}, {{Key::A}, -0.75f, -1}, {{}, -0.375f, 0}}},
    {"reversing from partway snaps to zero first",
     {{{Key::D}, 0.375f, 1},
      {{Key::D}, 0.75f, 1},
      {{Key::A}, -0.375f, -1},
      {{Key::A}, -0.75f, -1}}},
    {"reversing from full snaps to zero first",
     {{{Key::D}, 0.375f, 1},
      {{Key::D}, 0.75f, 1},
      {{Key::D}, 1.0f, 1},
      {{Key::LeftArrow}, -0.375f, -1}}},
    {"both directions held fall back like a release",
     {{{Key::D}, 0.375f, 1},
      {{Key::D}, 0.75f, 1},
      {{Key::D, Key::A}, 0.375f, 0},
      {{Key::D, Key::A}, 0.0f, 0},
      {{Key::RightArrow, Key::LeftArrow}, 0.0f, 0}}},
    {"two keys of one direction are not faster than one",
     {{{Key::D, Key::RightArrow}, 0.375f, 1}, {{Key::RightArrow}, 0.75f, 1}}},
};

// Moves from the keys held last frame to `held` with key events.
void holdOnly(Input& input, std::vector<Key>& current, const std::vector<Key>& held) {
  // Sends just the differences: a key in both lists gets no event and stays held. Releases and
  // presses both come before the caller's beginFrame, so going from D to A never shows a frame
  // with neither or both held.
  for (Key k : current) {
    if (std::find(held.begin(), held.end(), k) == held.end()) input.keyUp(k);
  }
  for (Key k : held) {
    if (std::find(current.begin(), current.end(), k) == current.end()) input.keyDown(k);
  }
  // Without this the next call would compare against an old list and leave keys held that should
  // have been released.
  current = held;
}

TEST(InputAxis, SmoothsTowardsTheHeldDirection) {
  for (const AxisCase& c : kAxisCases) {
    SCOPED_TRACE(c.name);
    Input input;
    std::vector<Key> current;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      holdOnly(input, current, c.frames[f].held);
      input.beginFrame(kDt);
      // The smoothed value is compared with a tolerance because it is built up by sums, the raw
      // value exactly.
      EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), c.frames[f].expected) << "frame " << f;
      EXPECT_EQ(input.getAxisRaw("Horizontal"), c.frames[f].raw) << "frame " << f;
      EXPECT_EQ(input.getAxis("Vertical"), 0.0f) << "frame " << f;
    }
  }
}

TEST(InputAxis, EachKeyDrivesItsAxisInItsDirection) {
  struct Binding {
    Key key;
    // other is the axis that must stay at zero, so a key bound to both axes would be caught.
    std::string_view axis, other;
    float sign;
  };
  const std::vector<Binding> bindings = {
      {Key::D, "Horizontal", "Vertical", 1},  {Key::RightArrow, "Horizontal", "Vertical", 1},
      {Key::A, "Horizontal", "Vertical", -1}, {Key::LeftArrow, "Horizontal", "Vertical", -1},
      {Key::W, "Vertical", "Horizontal", 1},  {Key::UpArrow, "Vertical", "Horizontal", 1},
      {Key::S, "Vertical", "Horizontal", -1}, {Key::DownArrow, "Vertical", "Horizontal", -1},
  };
  for (const Binding& b : bindings) {
    SCOPED_TRACE(std::string(keyName(b.key)));
    Input input;
    // One frame from rest gives a single step, so the axis reads 0.375 with the sign of the key
    // and the raw value is the sign itself.
    input.keyDown(b.key);
    input.beginFrame(kDt);
    EXPECT_EQ(input.getAxisRaw(b.axis), b.sign);
    EXPECT_FLOAT_EQ(input.getAxis(b.axis), 0.375f * b.sign);
    EXPECT_EQ(input.getAxisRaw(b.other), 0.0f);
    EXPECT_EQ(input.getAxis(b.other), 0.0f);
  }
}

TEST(InputAxis, TinyValuesReadAsZeroButKeepAccumulating) {
  Input input;
  input.keyDown(Key::W);
  input.beginFrame(0.0002f);  // 0.0006, inside the dead zone
  // The dead zone affects what getAxis returns, not the stored value, and the raw value ignores
  // it.
  EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
  EXPECT_EQ(input.getAxisRaw("Vertical"), 1.0f);
  input.beginFrame(0.0002f);
  // 0.0006 + 0.0006 = 0.0012 is outside the dead zone. Had the first frame stored the zero it
  // reported, this would read zero again.
  EXPECT_NEAR(input.getAxis("Vertical"), 0.0012f, 1e-6f);
  input.beginFrame(0.0f);  // no time, no change
  EXPECT_NEAR(input.getAxis("Vertical"), 0.0012f, 1e-6f);

  input.keyUp(Key::W);
  input.beginFrame(0.0002f);  // falls back to 0.0006
  EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
}

TEST(InputAxis, OverrideIsClampedAndAppliesAtOnce) {
  // Each pair is the value set and the value read, clamped to -1 to 1. 0.0005 comes back
  // unchanged, though a smaller-than-threshold key value reads as zero, so the dead zone does not
  // apply to overrides. An override of 0 is a real value and not the same as having none.
  const std::vector<std::pair<float, float>> cases = {{0.5f, 0.5f}, {-0.25f, -0.25f},
                                                      {2.0f, 1.0f}, {-7.0f, -1.0f},
                                                      {0.0f, 0.0f}, {0.0005f, 0.0005f}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    Input input;
    // With D held the axis would read 0.375 and raw 1, so each case also shows that the override
    // beats the keys for both queries.
    input.keyDown(Key::D);
    input.beginFrame(kDt);
    input.setAxisOverride("Horizontal", value);
    EXPECT_EQ(input.getAxis("Horizontal"), expected);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), expected);
    EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
  }
}

TEST(InputAxis, ClearingAnOverrideResumesFromWhereTheKeysHaveIt) {
  Input input;
  input.setAxisOverride("Horizontal", -1.0f);
  input.keyDown(Key::D);
  // The keys go on moving the hidden value under the override: 0.375 after this frame and 0.75
  // after the next.
  input.beginFrame(kDt);
  input.beginFrame(kDt);
  EXPECT_EQ(input.getAxis("Horizontal"), -1.0f);

  // nullopt removes the override at once. The 0.75 reached underneath shows without waiting for a
  // frame, and the next step ends at 1.
  input.setAxisOverride("Horizontal", std::nullopt);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.75f);
  EXPECT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
  input.beginFrame(kDt);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);

  // NaN has no place in a range, so clamping cannot repair it and it is refused.
  EXPECT_THROW(input.setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN()),
               engine::ArgumentError);
}

TEST(InputAxis, UnknownAxisNamesThrowNamingTheAxis) {
  Input input;
  for (std::string name : {"Jump", "horizontal", "", "Vertical "}) {
    // The name goes into the message unchanged, so for the empty name the expected text has two
    // spaces in a row.
    const std::string expected = "Input axis " + name + " is not set up";
    const std::vector<std::function<void()>> calls = {
        [&] { (void)input.getAxis(name); },
        [&] { (void)input.getAxisRaw(name); },
        [&] { input.setAxisOverride(name, 1.0f); },
    };
    // The lambdas hold name by reference, so they must run within this pass of the outer loop.
    for (const auto& call : calls) {
      try {
        call();
        ADD_FAILURE() << "no throw for '" << name << "'";
      } catch (const engine::ArgumentError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Devices, screen, cursor

TEST(InputSettings, DefaultsAndSetters) {
  Input input;
  EXPECT_TRUE(input.keyboardPresent());
  EXPECT_TRUE(input.mousePresent());
  // The touch tests above send touches with this flag still false, so it does not switch touch
  // events on or off.
  EXPECT_FALSE(input.touchSupported());
  EXPECT_EQ(input.screenWidth(), 1280);
  EXPECT_EQ(input.screenHeight(), 720);
  EXPECT_EQ(input.cursorLock(), CursorLock::None);
  EXPECT_TRUE(input.cursorVisible());

  input.setKeyboardPresent(false);
  input.setMousePresent(false);
  input.setTouchSupported(true);
  input.setScreenSize(1920, 1080);
  input.setCursorLock(CursorLock::Locked);
  input.setCursorVisible(false);
  input.beginFrame(kDt);  // a frame leaves them alone
  EXPECT_FALSE(input.keyboardPresent());
  EXPECT_FALSE(input.mousePresent());
  EXPECT_TRUE(input.touchSupported());
  EXPECT_EQ(input.screenWidth(), 1920);
  EXPECT_EQ(input.screenHeight(), 1080);
  EXPECT_EQ(input.cursorLock(), CursorLock::Locked);
  EXPECT_FALSE(input.cursorVisible());

  // Zero and negative sizes are refused, and one bad dimension is enough.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 720}, {1280, 0}, {-1, -1}}) {
    EXPECT_THROW(input.setScreenSize(w, h), engine::ArgumentError) << w << "x" << h;
  }
  // A refused call must not store half a size. Taking the width before checking the height would
  // leave 1280 here from the second pair.
  EXPECT_EQ(input.screenWidth(), 1920);
}

}  // namespace
}  // namespace engine
