// The animation, audio and particle components and their assets as scene data: fields by name,
// enumerations by name, assets loaded and shared through the database, refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflection/LoadError.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/ValuePath.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"

namespace {

using engine::Json;

// The base fixture supplies what these tests lean on: loadText for a scene from text, object for
// lookup by name, and the asset database in assets.
class MediaData : public test::RuntimeFixture {};

// The values are picked to differ from what a component would plausibly start with, and automatic
// playback is turned off for the clip player, the sound and the particles, so that isPlaying must
// be false after the load.
TEST_F(MediaData, EveryComponentReadsItsDesignerFields) {
  loadText(R"({"objects": [
    {"name": "Body", "components": [{"type": "Animator", "fields": {
        "controller": "animation/body/Body.controller.json", "speed": 1.5}}]},
    {"name": "Bob", "components": [{"type": "ClipPlayer", "fields": {
        "clips": ["animation/bob/CameraIdle.clip.json", "animation/bob/CameraWalk.clip.json"],
        "clip": "animation/bob/CameraWalk.clip.json",
        "playAutomatically": false, "defaultFadeLength": 0.2}}]},
    {"name": "Feet", "components": [{"type": "AudioSource", "fields": {
        "clip": "sounds/slide_loop.wav", "volume": 0.4, "loop": true, "spatialBlend": 1,
        "playOnAwake": false, "minDistance": 2, "maxDistance": 30}}]},
    {"name": "View", "components": [{"type": "AudioListener"}]},
    {"name": "Foam", "components": [{"type": "ParticleSystem", "fields": {
        "duration": 2, "looping": false, "playOnAwake": false, "emissionRate": 40,
        "maxParticles": 64, "startLifetime": 0.75, "startSpeed": 3, "startSize": 0.1,
        "startColor": "#80C0FF", "gravityModifier": 0.5, "simulationSpace": "World",
        "shape": "Sphere", "shapeAngle": 10, "shapeRadius": 0.25, "randomSeed": 42}}]}]})");

  const auto& animator = *object("Body").getComponent<engine::Animator>();
  EXPECT_EQ(animator.controller->name(), "Body");
  EXPECT_FLOAT_EQ(animator.speed, 1.5f);
  // The controller's clips came through the same database: one Walk clip for every user.
  const auto walk = assets->load<engine::AnimationClip>("animation/body/Walk.clip.json");
  // Compares shared pointers, so it passes only if the controller holds the same clip object that
  // the database returns here, not a second clip read from the same file.
  EXPECT_NE(
      std::find(animator.controller->clips().begin(), animator.controller->clips().end(), walk),
      animator.controller->clips().end());

  const auto& bob = *object("Bob").getComponent<engine::ClipPlayer>();
  // Stops the test on a wrong count, because the lines below index the list.
  ASSERT_EQ(bob.clips.size(), 2u);
  EXPECT_EQ(bob.clips[0]->name(), "CameraIdle") << "clips keep the names they are played by";
  // The same path stands in "clips" and in "clip", and both must lead to one object.
  EXPECT_EQ(bob.clip, bob.clips[1]);
  EXPECT_FALSE(bob.playAutomatically);
  EXPECT_FALSE(bob.isPlaying());
  EXPECT_FLOAT_EQ(bob.defaultFadeLength, 0.2f);

  const auto& feet = *object("Feet").getComponent<engine::AudioSource>();
  EXPECT_EQ(feet.clip->name(), "sounds/slide_loop.wav") << "a sound is named by its asset path";
  // A length can only come from the sound data, so this shows that the file was decoded and not
  // merely named.
  EXPECT_GT(feet.clip->length(), 1.0);
  EXPECT_FLOAT_EQ(feet.volume, 0.4f);
  EXPECT_TRUE(feet.loop);
  EXPECT_FLOAT_EQ(feet.spatialBlend, 1.0f);
  EXPECT_FALSE(feet.playOnAwake);
  EXPECT_FALSE(feet.isPlaying());
  EXPECT_FLOAT_EQ(feet.minDistance, 2.0f);
  EXPECT_FLOAT_EQ(feet.maxDistance, 30.0f);
  // The listener has no fields in the data; being in the scene is enough to make it the active
  // one.
  EXPECT_EQ(engine::AudioListener::active(*engine.scene()),
            object("View").getComponent<engine::AudioListener>());

  const auto& foam = *object("Foam").getComponent<engine::ParticleSystem>();
  EXPECT_FLOAT_EQ(foam.duration, 2.0f);
  EXPECT_FALSE(foam.looping);
  EXPECT_FALSE(foam.playOnAwake);
  EXPECT_FALSE(foam.isPlaying());
  EXPECT_FLOAT_EQ(foam.emissionRate, 40.0f);
  EXPECT_EQ(foam.maxParticles, 64);
  EXPECT_FLOAT_EQ(foam.startLifetime, 0.75f);
  EXPECT_FLOAT_EQ(foam.startSpeed, 3.0f);
  EXPECT_FLOAT_EQ(foam.startSize, 0.1f);
  // Hex C0 is 192, and 192 / 255 is about 0.753: the channel is scaled to 0..1 with no colour
  // curve applied.
  EXPECT_FLOAT_EQ(foam.startColor.g, 0xC0 / 255.0f);
  EXPECT_FLOAT_EQ(foam.gravityModifier, 0.5f);
  EXPECT_EQ(foam.simulationSpace, engine::ParticleSpace::World);
  EXPECT_EQ(foam.shape, engine::EmitterShape::Sphere);
  EXPECT_FLOAT_EQ(foam.shapeAngle, 10.0f);
  EXPECT_FLOAT_EQ(foam.shapeRadius, 0.25f);
  EXPECT_EQ(foam.randomSeed, 42u);

  // Read back as watch paths do, assets are their paths again.
  const engine::WriteContext written{assets.get()};
  // A path reads as object, colon, component, dot, field, with an index for a list element. The
  // context carries the database because the loaded asset does not tell its path: the controller
  // calls itself "Body", yet the value read must be the path it was loaded from.
  auto watch = [&](const char* path) {
    return engine::ValuePath::parse(path, *engine.scene()).read(written);
  };
  EXPECT_EQ(watch("Body:Animator.controller"), "animation/body/Body.controller.json");
  EXPECT_EQ(watch("Bob:ClipPlayer.clips[1]"), "animation/bob/CameraWalk.clip.json");
  EXPECT_EQ(watch("Feet:AudioSource.clip"), "sounds/slide_loop.wav");
  EXPECT_EQ(watch("Foam:ParticleSystem.shape"), "Sphere");
}

TEST_F(MediaData, BadValuesAndAssetsAreRefusedWithThePlaceAndTheReason) {
  struct Case {
    const char* component;  // one component of an object "Thing"
    const char* problem;
  };
  // The first case spells out the whole form of a problem: the place in the JSON, then object,
  // component and field, then the reason. Later cases look for the part that matters to them. A
  // bad element of a list is named by its index, as in clips[0]. Three cases use assets that exist
  // but are of the wrong kind, so the loader of the expected type has to refuse them. For
  // "maxParticles": 2.5 and for the listener's "volume" only the field's name is looked for.
  const Case cases[] = {
      {R"({"type": "AudioSource", "fields": {"volume": 1.5}})",
       "/objects/0/components/0/fields/volume: Thing:AudioSource.volume: 1.5 is outside 0.0..1.0"},
      {R"({"type": "AudioSource", "fields": {"spatialBlend": -0.5}})", "is outside 0.0..1.0"},
      {R"({"type": "AudioSource", "fields": {"clip": "sounds/missing.wav"}})",
       "Asset 'sounds/missing.wav' does not exist"},
      {R"({"type": "AudioSource", "fields": {"clip": "animation/bob/CameraWalk.clip.json"}})",
       "is not a usable sound clip: sound 'animation/bob/CameraWalk.clip.json' is refused"},
      {R"({"type": "Animator", "fields": {"controller": "animation/bob/CameraWalk.clip.json"}})",
       "is not a usable animator controller"},
      {R"({"type": "Animator", "fields": {"speed": -1}})", "-1.0 is outside 0.0..100.0"},
      {R"({"type": "ClipPlayer", "fields": {"clips": ["sounds/jump_01.wav"]}})",
       "/fields/clips/0: Thing:ClipPlayer.clips[0]: Asset 'sounds/jump_01.wav' is not a usable "
       "animation clip"},
      {R"({"type": "ParticleSystem", "fields": {"shape": "Cube"}})",
       "'Cube' is not a EmitterShape; the names are Point, Cone, Sphere"},
      {R"({"type": "ParticleSystem", "fields": {"simulationSpace": 1}})",
       "expects a ParticleSpace name (Local, World)"},
      {R"({"type": "ParticleSystem", "fields": {"maxParticles": 2.5}})", "maxParticles"},
      {R"({"type": "AudioListener", "fields": {"volume": 1}})", "volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // The closing text ends, in turn, the component list, the object, the object list and the
    // document, so a case holds just its one component.
    const std::string text =
        std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}";
    try {
      loadText(text);
      ADD_FAILURE() << "loaded";
    } catch (const engine::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
    // The object "Thing" comes before its bad component in the data, so the load must discard what
    // it had begun to build.
    EXPECT_EQ(engine.scene(), nullptr) << "nothing is left of a refused scene";
  }
}

TEST_F(MediaData, AControllerLoadsItsClipsThroughItsDatabase) {
  // A folder of the test's own, so the controllers can name small clips written here, including
  // one that does not exist.
  const auto dir = test::tempDir("media-data-test");
  std::filesystem::create_directories(dir / "moves");
  std::ofstream(dir / "moves/Sway.clip.json") << R"({"name": "Sway", "length": 1, "curves": [
      {"path": "", "property": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})";
  // Two states use one clip file, and the document has no name of its own; the checks on the clip
  // count and on the name rest on these two facts.
  std::ofstream(dir / "Dance.controller.json") << R"({"layers": [{"name": "Base",
      "states": [{"name": "Sway", "clip": "moves/Sway.clip.json"},
                 {"name": "Again", "clip": "moves/Sway.clip.json"}]}]})";
  std::ofstream(dir / "Broken.controller.json") << R"({"layers": [{"name": "Base",
      "states": [{"name": "Lost", "clip": "moves/Lost.clip.json"}]}]})";
  // Clip paths inside a controller are resolved against the database that loads it, so
  // "moves/Sway.clip.json" is found under this folder and not under the fixture's assets.
  engine::AssetDatabase database(dir);

  const auto dance = database.load<engine::AnimatorController>("Dance.controller.json");
  ASSERT_EQ(dance->clips().size(), 1u) << "one clip named twice is one clip";
  // The clip is asked for after the controller has loaded it, and the pointers must match, so the
  // controller's load has to leave the clip in the database.
  EXPECT_EQ(dance->clips()[0], database.load<engine::AnimationClip>("moves/Sway.clip.json"))
      << "and the very one the database gives everyone else";
  EXPECT_EQ(dance->name(), "Dance.controller.json") << "a document without a name: its path";

  try {
    database.load<engine::AnimatorController>("Broken.controller.json");
    ADD_FAILURE() << "loaded";
  } catch (const engine::ArgumentError& e) {
    // The message must hold both ends of the chain: the controller that was asked for, and the
    // clip inside it that was the cause.
    const std::string what = e.what();
    EXPECT_NE(what.find("Asset 'Broken.controller.json' is not a usable animator controller"),
              std::string::npos)
        << what;
    EXPECT_NE(what.find("clip 'moves/Lost.clip.json': Asset 'moves/Lost.clip.json' does not exist"),
              std::string::npos)
        << what;
  }
}

}  // namespace
