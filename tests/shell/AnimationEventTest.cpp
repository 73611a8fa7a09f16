#include <gtest/gtest.h>

#include "shell/AnimationEvent.h"

namespace {

using Umbral::Systems::AnimationEvent;

AnimationEvent::AnimEvents entry(std::string name, std::vector<std::string>* calls,
                                 std::string tag) {
  AnimationEvent::AnimEvents e;
  e.EventCallName = std::move(name);
  e.CallEvent.emplace();
  e.CallEvent->add([calls, tag] { calls->push_back(tag); });
  return e;
}

TEST(AnimationEvent, EveryEntryWithTheExactNameFiresInListOrder) {
  std::vector<std::string> calls;
  AnimationEvent relay;
  relay.AnimationEvents.push_back(entry("Step", &calls, "first"));
  relay.AnimationEvents.push_back(entry("step", &calls, "other case"));
  relay.AnimationEvents.push_back(entry("Step", &calls, "third"));
  relay.SendEvent("Step");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

TEST(AnimationEvent, NoMatchAbsentCallbacksAndEmptyListsDoNothing) {
  std::vector<std::string> calls;
  AnimationEvent relay;
  relay.SendEvent("Step");  // empty list
  AnimationEvent::AnimEvents absent;
  absent.EventCallName = "Step";
  relay.AnimationEvents.push_back(absent);
  relay.AnimationEvents.push_back(entry("Step", &calls, "wired"));
  relay.SendEvent("Step");
  relay.SendEvent("Ste");
  relay.SendEvent("");
  EXPECT_EQ(calls, (std::vector<std::string>{"wired"}));
}

}  // namespace
