/*
 * Checks that a relay's SendEvent fires the callbacks of the entries whose name equals the one
 * sent, in list order, and that callback lists leading back into themselves are stopped. The first
 * two tests build relays by hand and record the calls in a vector. The loop test loads scene text,
 * so callbacks are wired by object, component and operation name, and reads the outcome from the
 * logged errors. There a Start object sends into the loop and then calls a spawner, whose error
 * proves that the outer list went on.
 */
#include <gtest/gtest.h>

#include "shell/AnimationEvent.h"
#include "support/RuntimeFixture.h"

namespace {

using Umbral::Systems::AnimationEvent;

// The callback keeps the pointer, so the vector has to outlive every send to the relay holding the
// entry. The tag is copied because the parameter is gone when the event fires.
AnimationEvent::AnimEvents entry(std::string name, std::vector<std::string>* calls,
                                 std::string tag) {
  AnimationEvent::AnimEvents e;
  e.EventCallName = std::move(name);
  e.CallEvent.emplace();
  e.CallEvent->add([calls, tag] { calls->push_back(tag); });
  return e;
}

// The middle entry differs in the case of one letter and stays silent, and it does not keep the
// third from being reached.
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
  // Without emplace the entry has no CallEvent at all. SendEvent has to step over it and still
  // reach the wired entry behind it.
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

namespace {

// Relays whose callbacks send events back into relays, as scene data wires them.
class RelayLoop : public test::RuntimeFixture {};

TEST_F(RelayLoop, AnEventThatSendsItselfOrTwoThatSendEachOtherStopWithOneErrorNamingTheLoop) {
  struct Case {
    const char* what;
    const char* objects;
    // The chain ends with the call that closes the loop, so a loop of one names Relay twice. For
    // the pair, Go's list is the first level, A's the second and B's the third; B has the odd
    // levels, so the 33rd, one past the limit, is B's.
    const char* chain;  // what the error names
    const char* first;  // the object and event that start it
    const char* event;
  };
  const Case cases[] = {
      {"an event that sends itself", R"(
        {"name": "Relay", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
          {"EventCallName": "Hit", "CallEvent": [
            {"object": "Relay", "component": "AnimationEvent", "operation": "SendEvent",
             "args": ["Hit"]}]}]}}]})",
       "loop, Relay:AnimationEvent.SendEvent -> Relay:AnimationEvent.SendEvent; stopped", "Relay",
       "Hit"},
      {"two that send each other", R"(
        {"name": "A", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
          {"EventCallName": "Ping", "CallEvent": [
            {"object": "B", "component": "AnimationEvent", "operation": "SendEvent",
             "args": ["Pong"]}]}]}}]},
        {"name": "B", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
          {"EventCallName": "Pong", "CallEvent": [
            {"object": "A", "component": "AnimationEvent", "operation": "SendEvent",
             "args": ["Ping"]}]}]}}]})",
       "loop, B:AnimationEvent.SendEvent -> A:AnimationEvent.SendEvent -> "
       "B:AnimationEvent.SendEvent; stopped",
       "A", "Ping"},
      // Each call sends itself twice: without the whole chain stopping at once this would run
      // 2^32 calls.
      {"an event that sends itself twice", R"(
        {"name": "Relay", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
          {"EventCallName": "Hit", "CallEvent": [
            {"object": "Relay", "component": "AnimationEvent", "operation": "SendEvent",
             "args": ["Hit"]},
            {"object": "Relay", "component": "AnimationEvent", "operation": "SendEvent",
             "args": ["Hit"]}]}]}}]})",
       "loop, Relay:AnimationEvent.SendEvent -> Relay:AnimationEvent.SendEvent; stopped", "Relay",
       "Hit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logged->clear();
    // The outermost list goes on with its other entries once the loop has stopped.
    loadText(std::string(R"({"objects": [)") + c.objects + R"(,
        {"name": "Water", "components": [{"type": "Spawner", "fields": {"prefab": null}}]},
        {"name": "Start", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
          {"EventCallName": "Go", "CallEvent": [
            {"object": ")" +
             c.first + R"(", "component": "AnimationEvent",
             "operation": "SendEvent", "args": [")" +
             c.event + R"("]},
            {"object": "Water", "component": "Spawner", "operation": "Spawn"}]}]}}]}]})");
    AnimationEvent& start = *object("Start").getComponent<AnimationEvent>();
    start.SendEvent("Go");
    const std::vector<std::string> errors = logged->errors();
    // ASSERT leaves the test when the count is wrong, so errors[1] is not read from a shorter
    // list.
    ASSERT_EQ(errors.size(), 2u) << "the loop's error, then the spawner's (it has no prefab)";
    EXPECT_NE(errors[0].find("ArgumentError: callback lists nest more than 32 deep"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.chain), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("NullReferenceError", 0), 0u) << errors[1];
    frames(2);  // the frame goes on, and the next send finds the loop again from the start
    logged->clear();
    start.SendEvent("Go");
    EXPECT_EQ(logged->errors().size(), 2u);
  }
}

}  // namespace
