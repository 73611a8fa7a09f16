// Watch paths and input scripts against a live scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/JsonText.h"
#include "engine/core/Scene.h"
#include "engine/reflection/LoadError.h"
#include "engine/render/Camera.h"
#include "engine/scene/InputScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ValuePath.h"
#include "shell/AnimationEvent.h"
#include "shell/ScriptManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using engine::Json;

// Records what input it sees, frame by frame.
class Watcher : public engine::Component {
 public:
  // Entries read "<frame> <what>", in the order they were added. The tests compare the whole list,
  // so a new kind of entry, or a changed order of the checks below, alters what they expect.
  std::vector<std::string> seen;
  // Runs once per frame, so the order of these checks settles the order of entries within a frame:
  // with a key release and a button press both at frame 3, "3 W up" comes before "3 right down".
  // Releasing a mouse button leaves no entry.
  void onUpdate() override {
    const engine::Input& in = engine::input();
    const auto frame = std::to_string(engine::time().frameCount());
    if (in.getKeyDown(engine::Key::W)) seen.push_back(frame + " W down");
    if (in.getKeyUp(engine::Key::W)) seen.push_back(frame + " W up");
    if (in.getMouseButtonDown(1)) seen.push_back(frame + " right down");
    // Mouse movement counts only in frames without a touch, so a frame with a touch yields its
    // touch entries and no mouse entry beside them.
    if (in.touchCount() == 0 && in.mouseDelta() != engine::Vec2(0, 0))
      seen.push_back(frame + " mouse moved");
    // A touch is still listed in the frame where it ends, which is how the Ended phase can be seen
    // here. A held touch that stays in place matches none of the three phases and adds nothing.
    for (int i = 0; i < in.touchCount(); ++i) {
      const engine::Touch& t = in.touch(i);
      if (t.phase == engine::TouchPhase::Began) seen.push_back(frame + " touch began");
      if (t.phase == engine::TouchPhase::Moved) seen.push_back(frame + " touch moved");
      if (t.phase == engine::TouchPhase::Ended) seen.push_back(frame + " touch ended");
    }
    // An exact float comparison works because 0.5 has an exact binary form. The entry repeats in
    // each frame that the axis holds this value, so a single "axis half" also shows that the axis
    // was let go a frame later.
    if (in.getAxis("Horizontal") == 0.5f) seen.push_back(frame + " axis half");
  }
  // An operation without arguments, for script events that give no "args".
  void Mark() { Note("marked"); }
  // Stamped with the frame in which the call arrives, so the entry shows when a scripted call
  // really ran.
  void Note(const std::string& what) {
    seen.push_back(std::to_string(engine::time().frameCount()) + " " + what);
  }
};

// Registration happens as a side effect of initializing this constant, before any test runs;
// nothing reads the constant itself. Scenes and scripts know the class only as "TestWatcher", and
// a "call" event finds just the operations named here, so "Jump" is refused in a test below.
[[maybe_unused]] const auto kWatcher = engine::registerComponent<Watcher>(
    "TestWatcher",
    [](auto& t) { t.operation("Note", &Watcher::Note).operation("Mark", &Watcher::Mark); });

class Scripts : public test::EngineFixture {
 protected:
  // Builds the scene anew for each test. The dot in "Player.One" makes paths ambiguous on purpose,
  // Head has a rotation but no position of its own, and Relay has one entry with an empty
  // CallEvent and one without the key.
  void SetUp() override {
    const char* text = R"({"objects": [
      {"name": "Player.One", "position": [1, 2, 3], "components": [
        {"type": "ScriptManager"}, {"type": "TestWatcher"},
        {"type": "Camera", "fields": {"fieldOfView": 50}}],
       "children": [{"name": "Head", "rotation": [0, 30, 0]}]},
      {"name": "Relay", "components": [{"type": "AnimationEvent", "fields": {"AnimationEvents": [
        {"EventCallName": "Zoom", "CallEvent": []}, {"EventCallName": "Two"}]}}]}]})";
    // The name before "::" is looked up only among namespaces and types, so it means the namespace
    // here although the fixture has a member called engine, which is the first argument.
    engine::loadSceneJson(engine, engine::parseSceneText(text, "s.json"), "s.json", nullptr);
    scene = engine.scene();
  }
  // Parses the path afresh on each call, so a path that does not resolve throws here before
  // anything is read.
  Json read(const char* path) { return engine::ValuePath::parse(path, *scene).read({}); }
  // The context names script.json as the source of the value. A value that the field refuses comes
  // out as a LoadError.
  void write(const char* path, const Json& value) {
    engine::ReadContext ctx("script.json", scene, nullptr, nullptr);
    engine::ValuePath::parse(path, *scene).write(value, ctx);
  }
  // Paths, keys and values are checked against the current scene while reading, so a bad script
  // throws here and not in a later frame. The null last argument means no asset folder, which is
  // why a loadScene event is refused in these scripts. The caller owns the result and registers it
  // by reference, so it has to stay alive until removeInputSource.
  std::unique_ptr<engine::InputScript> script(const std::string& text) {
    return engine::InputScript::read(engine::parseSceneText(text, "script.json"), "script.json",
                                     *scene, nullptr);
  }
  // Not owned: it is the engine's scene as it was after SetUp. A test that loads another scene has
  // to ask the engine again.
  engine::Scene* scene = nullptr;
};

TEST_F(Scripts, WatchPathsReadObjectValuesFieldsAndListElements) {
  EXPECT_EQ(read("Player.One.position"), Json::parse("[1, 2, 3]")) << "a dot in an object name";
  EXPECT_EQ(read("Player.One/Head.localEulerAngles"), Json::parse("[0, 30, 0]"));
  // Head was given no position, so its world position is that of its parent.
  EXPECT_EQ(read("Player.One/Head.position"), Json::parse("[1, 2, 3]"));
  EXPECT_EQ(read("Player.One:Camera.fieldOfView"), 50.0);
  EXPECT_EQ(read("Player.One:Camera.enabled"), true);
  // False until the component has run; the same path reads true after the first frame below.
  EXPECT_EQ(read("Player.One:ScriptManager.ScriptEnabledGlobal"), false);
  EXPECT_EQ(read("Relay:AnimationEvent.AnimationEvents[1].EventCallName"), "Two");
  // An index may be written in brackets or as a dotted part; both forms reach the same list.
  EXPECT_EQ(read("Relay:AnimationEvent.AnimationEvents.0.EventCallName"), "Zoom");
  EXPECT_EQ(read("Relay:AnimationEvent.AnimationEvents[5].EventCallName"), nullptr)
      << "past the end of the list reads null";
  frames(1);
  EXPECT_EQ(read("Player.One:ScriptManager.ScriptEnabledGlobal"), true);

  // Parsed while Head still exists and kept, so the read further down tests a resolved path that
  // outlives its object.
  const auto head = engine::ValuePath::parse("Player.One/Head.localEulerAngles", *scene);
  scene->destroy(*scene->findByPath("Player.One/Head"));
  // Destroying takes effect at the end of a frame, so one has to pass before the path reads null.
  frames(1);
  EXPECT_EQ(head.read({}), nullptr) << "a destroyed object reads null";
}

TEST_F(Scripts, BadWatchPathsSayWhatIsMissing) {
  // Each message is a fragment to be found in the error text. Without a colon the object's name
  // cannot be told from the value after it, since names may hold dots, so the first message quotes
  // the whole path; with a colon only 'Nobody' is named.
  const std::pair<const char*, const char*> cases[] = {
      {"Nobody.position", "no object at the start of 'Nobody.position'"},
      {"Player.One.speed", "'speed' is not a value of an object"},
      {"Nobody:Camera.fieldOfView", "no object at path 'Nobody'"},
      {"Player.One:Lens.zoom", "unknown component type 'Lens'"},
      {"Relay:Camera.fieldOfView", "'Relay' has no Camera"},
      {"Player.One:Camera.fov", "no field 'fov' in Camera (its fields: fieldOfView,"},
      {"Player.One:Camera.fieldOfView.x", "'x' goes into a value that has no parts"},
      {"Relay:AnimationEvent.AnimationEvents.first", "'first' is not a list index"},
      // Read whole, never up to a typo.
      {"Relay:AnimationEvent.AnimationEvents[0.EventCallName", "has a '[' without its ']'"},
      {"Relay:AnimationEvent.AnimationEvents[0", "has a '[' without its ']'"},
      {"Relay:AnimationEvent.AnimationEvents[x]", "'[x]', which is not a list index"},
      {"Relay:AnimationEvent.AnimationEvents[]", "'[]', which is not a list index"},
      {"Relay:AnimationEvent.AnimationEvents0]", "a ']' without its '['"},
      {"Relay:AnimationEvent.AnimationEvents..0", "an empty name"},
      {"Relay:AnimationEvent.AnimationEvents[0].", "ends with '.'"},
      {"Relay:AnimationEvent.", "ends with '.'"},
      {"Relay:AnimationEvent.AnimationEvents[0]EventCallName", "after ']' other than"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    try {
      // Parsing alone has to throw. An index past the end is accepted and reads null, but a
      // malformed index or an unknown name is refused already here.
      engine::ValuePath::parse(path, *scene);
      ADD_FAILURE() << "accepted";
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Scripts, WritesGoThroughTheFieldsChecksAndMayReachRunTimeState) {
  write("Player.One:Camera.fieldOfView", 80);
  write("Player.One:ScriptManager.IsGrabRaycast", true);
  write("Player.One/Head.localPosition", Json::parse("[0, 1.5, 0]"));
  write("Player.One:Camera.enabled", false);
  // The write goes through a list element into one of its fields, and the read below uses the same
  // path to show that it landed.
  write("Relay:AnimationEvent.AnimationEvents[0].EventCallName", "Zoomed");
  const auto& camera = *scene->findByPath("Player.One")->getComponent<engine::Camera>();
  EXPECT_EQ(camera.fieldOfView, 80.0f);
  EXPECT_FALSE(camera.enabled());
  EXPECT_TRUE(scene->findByPath("Player.One")
                  ->getComponent<Umbral::Systems::ScriptManager>()
                  ->IsGrabRaycast);
  EXPECT_EQ(scene->findByPath("Player.One/Head")->transform().localPosition().y, 1.5f);
  EXPECT_EQ(read("Relay:AnimationEvent.AnimationEvents[0].EventCallName"), "Zoomed");
  try {
    // The field's range is 1 to 179 degrees, so 80 passed above and 500 is refused.
    write("Player.One:Camera.fieldOfView", 500);
    ADD_FAILURE() << "accepted";
  } catch (const engine::LoadError& e) {
    EXPECT_NE(e.problem().find("500.0 is outside 1.0..179.0 deg"), std::string::npos) << e.what();
  }
  EXPECT_EQ(camera.fieldOfView, 80.0f) << "a refused value changes nothing";
}

TEST_F(Scripts, EveryKindOfEventReachesTheSceneAtItsFrameOrTime) {
  // At a step of 1/64 s, time 3/64 is frame 3 and 4/64 is frame 4.
  auto s = script(R"({"events": [
    {"frame": 2, "keyDown": "W"},
    {"time": 0.046875, "keyUp": "W"},
    {"frame": 3, "mouseDown": 1},
    {"frame": 4, "mouseUp": 1},
    {"frame": 4, "mouseMove": [3, -1]},
    {"frame": 5, "touchHold": 2, "position": [10, 20], "duration": 2},
    {"frame": 8, "touchBegin": 3, "position": [0, 0]},
    {"frame": 9, "touchMove": 3, "position": [5, 5]},
    {"frame": 10, "touchEnd": 3},
    {"frame": 6, "axis": "Horizontal", "value": 0.5},
    {"frame": 7, "axis": "Horizontal", "value": null},
    {"frame": 3, "set": "Player.One:Camera.fieldOfView", "value": 33},
    {"time": 0.0625, "call": "Relay:AnimationEvent.SendEvent", "args": ["Zoom"]},
    {"frame": 4, "call": "Player.One:TestWatcher.Note", "args": ["called"]}
  ]})");
  // Fills the empty CallEvent of "Zoom", so the scripted SendEvent at time 4/64 is relayed to the
  // watcher's Note. The resulting "4 zoomed" proves the whole chain from script to AnimationEvent
  // to TestWatcher.
  write("Relay:AnimationEvent.AnimationEvents[0].CallEvent",
        Json::parse(
            R"([{"object": "Player.One", "component": "TestWatcher", "operation": "Note",
           "args": ["zoomed"]}])"));
  engine.addInputSource(*s);
  auto& watcher = *scene->findByPath("Player.One")->getComponent<Watcher>();
  const auto& camera = *scene->findByPath("Player.One")->getComponent<engine::Camera>();
  // Stops one frame before the "set" event at frame 3, to show that it does not act early.
  frames(2);
  EXPECT_EQ(camera.fieldOfView, 50.0f);
  frames(1);
  EXPECT_EQ(camera.fieldOfView, 33.0f);
  // Brings the run to frame 11, one past the last event at frame 10.
  frames(8);
  engine.removeInputSource(*s);
  // At frame 4 the two calls come first, in written order, because actions run before the
  // components update; the watcher notices the mouse only in its own update. The hold begins at
  // frame 5 and, with duration 2, lifts at 5 + 2 = 7. The axis is 0.5 at frame 6 and released by
  // null at frame 7, which leaves one entry.
  const std::vector<std::string> expected = {"2 W down",      "3 W up",        "3 right down",
                                             "4 zoomed",      "4 called",      "4 mouse moved",
                                             "5 touch began", "6 axis half",   "7 touch ended",
                                             "8 touch began", "9 touch moved", "10 touch ended"};
  EXPECT_EQ(watcher.seen, expected);
  EXPECT_EQ(s->pendingActions(), 0u);
}

TEST_F(Scripts, EventsWrittenInAnyOrderGoOutAtTheirFramesAndThoseDueTogetherAsWritten) {
  // Time 0.046875 at 1/64 s a step is frame 3, so the two notes are due together though one is
  // given by time and the other by frame. Only their written order can decide between them, while
  // keyUp, written first, still goes out last.
  auto s = script(R"({"events": [
    {"frame": 4, "keyUp": "W"},
    {"time": 0.046875, "call": "Player.One:TestWatcher.Note", "args": ["first written"]},
    {"frame": 3, "call": "Player.One:TestWatcher.Note", "args": ["then this"]},
    {"frame": 2, "keyDown": "W"},
    {"frame": 1, "set": "Player.One:Camera.fieldOfView", "value": 40}
  ]})");
  engine.addInputSource(*s);
  auto& watcher = *scene->findByPath("Player.One")->getComponent<Watcher>();
  const auto& camera = *scene->findByPath("Player.One")->getComponent<engine::Camera>();
  // One frame is enough for an event at frame 1, so the first frame of a run can already be
  // scripted.
  frames(1);
  EXPECT_EQ(camera.fieldOfView, 40.0f);
  frames(4);
  engine.removeInputSource(*s);
  const std::vector<std::string> expected = {"2 W down", "3 first written", "3 then this",
                                             "4 W up"};
  EXPECT_EQ(watcher.seen, expected);
  EXPECT_EQ(s->pendingActions(), 0u);
}

TEST_F(Scripts, ABadScriptIsRefusedWithThePlaceOfTheEvent) {
  struct Case {
    const char* event;
    // A JSON pointer into the script. It names the key when one value is at fault, and the event
    // as a whole when something is missing or keys conflict.
    const char* place;
    const char* message;
  };
  // The two long holds sit at the limits of their number types: 1073741824 + 1073741824 =
  // 2147483648 is one more than the largest signed 32-bit integer, and 1e308 + 1e308 is beyond the
  // largest double, so it becomes infinite.
  const Case cases[] = {
      {R"({"frame": 1})", "/events/0", "an event needs an action"},
      {R"({"frame": 1, "time": 0, "keyDown": "W"})", "/events/0", "either \"time\""},
      {R"({"time": -1, "keyDown": "W"})", "/events/0/time", "at least 0"},
      {R"({"frame": 1, "keyDown": "Wq"})", "/events/0/keyDown", "'Wq' is not a key name"},
      {R"({"frame": 1, "keyDown": "W", "keyUp": "W"})", "/events/0", "one action"},
      {R"({"frame": 1, "keyDown": "W", "value": 1})", "/events/0/value", "unknown key 'value'"},
      {R"({"frame": 1, "mouseDown": 3})", "/events/0/mouseDown", "is outside 0..2"},
      {R"({"frame": 1, "touchBegin": 0})", "/events/0", "needs \"position\""},
      {R"({"frame": 1, "axis": "Sideways", "value": 1})", "/events/0/axis", "not an input axis"},
      {R"({"frame": 1, "axis": "Horizontal", "value": 2})", "/events/0/value", "in -1..1"},
      {R"({"frame": 1, "set": "Player.One:Camera.fov", "value": 1})", "/events/0/set",
       "no field 'fov' in Camera"},
      {R"({"frame": 1, "set": "Player.One:Camera.fieldOfView", "value": "wide"})",
       "/events/0/value", "expects a number"},
      {R"({"frame": 1, "set": "Player.One:Camera.fieldOfView"})", "/events/0", "needs \"value\""},
      {R"({"frame": 1, "call": "Relay:AnimationEvent.Send"})", "/events/0/call",
       "AnimationEvent has no operation 'Send' (its operations: SendEvent(a string))"},
      {R"({"frame": 1, "call": "Relay:AnimationEvent.SendEvent", "args": []})", "/events/0/args",
       "takes 1 argument, got 0"},
      {R"({"frame": 1, "call": "Relay:AnimationEvent.SendEvent", "args": [3]})", "/events/0/args/0",
       "expects a string"},
      // The lift of a hold is scheduled at its frame plus its duration, which must stay a frame.
      {R"({"frame": 1073741824, "touchHold": 0, "position": [0, 0], "duration": 1073741824})",
       "/events/0/duration", "the hold would end at frame 2147483648, after the last frame"},
      {R"({"time": 1e308, "touchHold": 0, "position": [0, 0], "duration": 1e308})",
       "/events/0/duration", "the hold would end at no finite time"},
      {R"({"frame": 1, "timeScale": -1})", "/events/0/timeScale", "a time scale is 0 to 100"},
      {R"({"frame": 1, "timeScale": 1, "visible": true})", "/events/0/visible",
       "unknown key 'visible' for a timeScale event"},
      {R"({"frame": 1, "cursor": "hidden"})", "/events/0/cursor", "'hidden' is not a cursor state"},
      {R"({"frame": 1, "cursor": "free", "visible": 1})", "/events/0/visible", "expects"},
      {R"({"frame": 1, "removeDevice": "pad"})", "/events/0/removeDevice",
       "'pad' is not a device (keyboard, mouse, touch)"},
      {R"({"frame": 1, "screen": [10]})", "/events/0/screen", "[width, height] in pixels"},
      {R"({"frame": 1, "screen": [0, 10]})", "/events/0/screen/0", "is outside 1..32768"},
      {R"({"frame": 1, "destroy": "Player.One/Hand"})", "/events/0/destroy",
       "no object 'Player.One/Hand' in the scene"},
      {R"({"frame": 1, "loadScene": "scenes/x.json"})", "/events/0/loadScene", "this run has none"},
      {R"({"frame": 1, "call": "Player.One:TestWatcher.Jump"})", "/events/0/call",
       "TestWatcher has no operation 'Jump'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    try {
      // Each event is the only one in its list, hence the index 0 in the expected places. No frame
      // is run: the reading itself must throw.
      script(std::string(R"({"events": [)") + c.event + "]}");
      ADD_FAILURE() << "accepted";
    } catch (const engine::LoadError& e) {
      EXPECT_EQ(e.file(), "script.json");
      // File and place must match exactly, while the message only has to contain its fragment.
      EXPECT_EQ(e.place(), c.place) << e.what();
      EXPECT_NE(e.problem().find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Scripts, ActionsReachTheClockTheCursorTheDevicesTheScreenAndTheScenesObjects) {
  // Both "destroy" events name Head, which exists while the script is read, so both are accepted.
  // Only the second finds it gone when its frame comes.
  auto s = script(R"({"events": [
    {"frame": 2, "timeScale": 0.5},
    {"frame": 2, "cursor": "locked"},
    {"frame": 3, "cursor": "free"},
    {"frame": 3, "removeDevice": "keyboard"},
    {"frame": 3, "removeDevice": "mouse"},
    {"frame": 3, "addDevice": "touch"},
    {"frame": 4, "screen": [1000, 600]},
    {"frame": 4, "destroy": "Player.One/Head"},
    {"frame": 4, "call": "Player.One:TestWatcher.Mark"},
    {"frame": 5, "cursor": "confined", "visible": false},
    {"frame": 5, "addDevice": "keyboard"},
    {"frame": 6, "destroy": "Player.One/Head"}]})");
  engine.addInputSource(*s);
  const engine::Input& in = engine.input();
  frames(2);
  EXPECT_EQ(engine.time().timeScale(), 0.5f);
  EXPECT_EQ(in.cursorLock(), engine::CursorLock::Locked);
  EXPECT_FALSE(in.cursorVisible()) << "a locked cursor is hidden unless told";
  frames(1);
  EXPECT_EQ(in.cursorLock(), engine::CursorLock::None);
  // The "free" event says nothing about visibility either, and a free cursor is shown by default.
  // The confined one at frame 5 sets "visible" itself.
  EXPECT_TRUE(in.cursorVisible());
  EXPECT_FALSE(in.keyboardPresent());
  EXPECT_FALSE(in.mousePresent());
  EXPECT_TRUE(in.touchSupported());
  frames(1);
  EXPECT_EQ(in.screenWidth(), 1000);
  EXPECT_EQ(in.screenHeight(), 600);
  EXPECT_EQ(scene->findByPath("Player.One/Head"), nullptr) << "gone at the frame's end";
  const auto& watcher = *scene->findByPath("Player.One")->getComponent<Watcher>();
  // "Mark" was called without "args" and went through Note. It is the only entry, as the script
  // holds no keys, buttons or touches.
  EXPECT_EQ(watcher.seen, std::vector<std::string>{"4 marked"});
  frames(1);
  EXPECT_EQ(in.cursorLock(), engine::CursorLock::Confined);
  EXPECT_FALSE(in.cursorVisible());
  EXPECT_TRUE(in.keyboardPresent());
  // Checked before frame 6, so that the one error below can come only from the second "destroy".
  EXPECT_TRUE(logged->errors().empty());
  frames(1);
  engine.removeInputSource(*s);
  // An assertion that ends the test on failure, because the next check indexes the list. The 11 in
  // the message counts from zero and is the twelfth event.
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("script.json: /events/11/destroy: 'Player.One/Head' is gone"),
            std::string::npos)
      << logged->errors()[0];
}

TEST_F(Scripts, ALoadSceneEventLoadsAFileOfTheAssetFolderAtTheFramesEnd) {
  const std::filesystem::path dir = test::tempDir("umbral-script-load");
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "next.json") << R"({"objects": [{"name": "Next"}]})";
  auto assets = std::make_shared<engine::AssetDatabase>(dir);
  // Hides the fixture's read() in this test and, unlike script(), passes an asset folder. The file
  // name is pasted into the JSON as it is, so it must need no escaping.
  auto read = [&](const std::string& file) {
    return engine::InputScript::read(
        Json::parse(R"({"events": [{"frame": 2, "loadScene": ")" + file + "\"}]}"), "script.json",
        *scene, assets);
  };
  // A missing file, a path that climbs out of the folder and an absolute path are all refused
  // while the script is read, before any frame.
  for (const char* refused : {"scenes/missing.json", "../next.json", "/etc/passwd"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(read(refused), engine::LoadError);
  }
  auto s = read("scenes/next.json");
  engine.addInputSource(*s);
  // The event is due at frame 2, so after one frame the old scene is still in place.
  frames(1);
  EXPECT_NE(engine.scene()->findByPath("Player.One"), nullptr);
  frames(1);
  engine.removeInputSource(*s);
  // Asks the engine again, since the fixture's pointer was taken before the new scene replaced the
  // old one.
  ASSERT_NE(engine.scene(), nullptr);
  EXPECT_NE(engine.scene()->findByPath("Next"), nullptr);
  EXPECT_EQ(engine.scene()->findByPath("Player.One"), nullptr);
}

TEST(ScriptLines, ARefusalsPlaceIsFoundOnItsLineOfTheFile) {
  const std::string text = R"({"version": 1,
  // a comment with "quotes", [brackets] and {braces}
  "play": {"a/b": [1, 2], "say \"x\"": {"k": "]}"}},
  /* a block
     of two lines */ "events": [
    {"frame": 1, "keyDown": "W"},
    {"frame": 2,
     "keyDown": "Wq"}, {"frame": 3, "mouseMove": [1e3, -2]}
  ]})";
  const std::pair<const char*, int> cases[] = {
      {"", 1},
      {"/version", 1},
      {"/play/a~1b/1", 3},
      {"/play/say \"x\"/k", 3},
      {"/events", 5},
      {"/events/0/keyDown", 6},
      {"/events/1", 7},
      {"/events/1/keyDown", 8},
      {"/events/2/mouseMove/1", 8},
      {"/events/3", 0},
      {"/events/x", 0},
      {"/nothing", 0},
  };
  for (const auto& [pointer, line] : cases)
    EXPECT_EQ(engine::lineOfJsonPointer(text, pointer), line) << pointer;
}

TEST_F(Scripts, AnEventWhoseTargetIsGoneLogsAnErrorAndTheRunGoesOn) {
  auto s = script(R"({"events": [
    {"frame": 2, "set": "Player.One:Camera.fieldOfView", "value": 40},
    {"frame": 2, "call": "Relay:AnimationEvent.SendEvent", "args": ["Two"]}]})");
  engine.addInputSource(*s);
  // Destroyed only after the script was read, so its paths resolved and the loss shows up when the
  // events fall due at frame 2.
  scene->destroy(*scene->findByPath("Player.One"));
  scene->destroy(*scene->findByPath("Relay"));
  // Runs one frame past the events, so the errors are seen not to stop the run.
  frames(3);
  engine.removeInputSource(*s);
  const auto errors = logged->errors();
  ASSERT_EQ(errors.size(), 2u);
  // The errors come in the order of the events: first the "set" on the lost Camera, then the
  // "call" on the lost AnimationEvent. The first failure does not keep the second event from being
  // tried.
  EXPECT_NE(errors[0].find("its component has been destroyed"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("NullReferenceError"), std::string::npos) << errors[1];
}

}  // namespace
