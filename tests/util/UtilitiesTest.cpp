// Utilities: layers, ranges, random choices, scene objects, vectors and angles, folder paths.

#include "util/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using Quillmark::Utility::FilePath;
using Quillmark::Utility::Utilities;

// The mask 0b1010 has bits 1 and 3 set. Layer 33 is 33 - 32 = 1 and 35 is 3, so both match, while
// 32 wraps to bit 0, which is clear.
TEST(Utilities, CompareLayerTestsTheLayersBitModulo32) {
  const struct {
    int layer;
    bool expected;
  } cases[] = {{0, false},
               {1, true},
               {2, false},
               {3, true},
               {33, true},
               {35, true},
               {32, false},
               // -31 mod 32 is 1: negative layers wrap the same way, never shift out of range.
               {-31, true},
               {-1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Utilities::CompareLayer(0b1010u, c.layer), c.expected) << "layer " << c.layer;
  EXPECT_TRUE(Utilities::CompareLayer(0x80000000u, -1)) << "-1 is layer 31";
}

TEST(Utilities, IsInRangeLeavesBothEndsOut) {
  EXPECT_TRUE(Utilities::IsInRange({0, 10}, 5));
  EXPECT_FALSE(Utilities::IsInRange({0, 10}, 0));
  EXPECT_FALSE(Utilities::IsInRange({0, 10}, 10));
  // Every comparison with NaN is false, so it lies in no range.
  EXPECT_FALSE(Utilities::IsInRange({0, 10}, std::nanf("")));
}

// The arguments are the first value, the number of candidates and how many to return.
// RandomArray(10, 5, 3) picks three of 10 to 14; a count above the number of candidates is cut to
// it, and only a negative number of candidates throws.
TEST(Utilities, RandomArrayIsAPermutationCutToCount) {
  std::vector<int> all = Utilities::RandomArray(0, 5, 5);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4}));

  const std::vector<int> three = Utilities::RandomArray(10, 5, 3);
  EXPECT_EQ(std::set<int>(three.begin(), three.end()).size(), 3u);
  for (int v : three) {
    EXPECT_GE(v, 10);
    EXPECT_LE(v, 14);
  }
  EXPECT_EQ(Utilities::RandomArray(0, 3, 10).size(), 3u);
  EXPECT_TRUE(Utilities::RandomArray(0, 5, 0).empty());
  EXPECT_TRUE(Utilities::RandomArray(0, 0, 3).empty());
  EXPECT_THROW(Utilities::RandomArray(0, -1, 3), engine::ArgumentError);

  // Every order of three comes up: the shuffle is not stuck on a few.
  std::set<std::vector<int>> orders;
  // Three values have 3! = 6 orders; over 600 draws, missing one by chance is practically
  // impossible.
  for (int i = 0; i < 600; ++i)
    orders.insert(Utilities::RandomArray(0, 3, 3));
  EXPECT_EQ(orders.size(), 6u);
}

// The shortcut min + 1 >= max comes before the exclusion, so it returns min even when min equals
// `last`: for (5, 3, 5), 6 >= 3 gives 5. Past it, `max` acts as a number of candidates counted
// from min.
TEST(Utilities, RandomUniqueAvoidsLastUniformly) {
  EXPECT_EQ(Utilities::RandomUnique(0, 1, 0), 0) << "min + 1 >= max: min without drawing";
  EXPECT_EQ(Utilities::RandomUnique(5, 3, 5), 5) << "as written: min + 1 >= max gives min";
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(Utilities::RandomUnique(0, 2, 0), 1);

  // Leaving 2 out of 0 to 3 leaves three values at about 1000 draws each, so 850 allows for chance
  // but not for a skewed choice.
  int counts[4] = {};
  for (int i = 0; i < 3000; ++i) {
    const int v = Utilities::RandomUnique(0, 4, 2);
    ASSERT_NE(v, 2);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    ++counts[v];
  }
  for (int v : {0, 1, 3})
    EXPECT_GT(counts[v], 850) << v << " comes up about a third of the time";
  // A `last` outside the candidates excludes nothing.
  std::set<int> seen;
  for (int i = 0; i < 200; ++i)
    seen.insert(Utilities::RandomUnique(0, 3, 7));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// These arguments pass the shortcut because min is negative or max is large. (-2, 1) has the
// single candidate -2: excluded as `last` there is nothing to return, but with 0 as `last` it is
// drawn. From 10, INT_MAX candidates would run past the largest int.
TEST(Utilities, RandomUniqueWithoutACandidateIsAnArgumentError) {
  EXPECT_THROW(Utilities::RandomUnique(-5, -3, 0), engine::ArgumentError) << "negative count";
  EXPECT_THROW(Utilities::RandomUnique(-2, 1, -2), engine::ArgumentError) << "only `last` left";
  EXPECT_EQ(Utilities::RandomUnique(-2, 1, 0), -2);
  EXPECT_THROW(Utilities::RandomUnique(10, std::numeric_limits<int>::max(), 0),
               engine::ArgumentError)
      << "past the largest int";
}

TEST(Utilities, RandomOverAListAndARange) {
  EXPECT_THROW(Utilities::Random(std::vector<int>{}), engine::OutOfRangeError);
  std::set<char> seen;
  for (int i = 0; i < 200; ++i)
    seen.insert(Utilities::Random(std::vector<char>{'a', 'b', 'c'}));
  EXPECT_EQ(seen, (std::set<char>{'a', 'b', 'c'}));

  // Both start beyond the opposite end of the range, so the first draw replaces them. The checks
  // after the loop then show that the draws come close to both ends, not only that they stay
  // inside.
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = Utilities::Random(engine::Vec2{0.25f, 0.5f});
    ASSERT_GE(v, 0.25f);
    ASSERT_LE(v, 0.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 0.26f);
  EXPECT_GT(hi, 0.49f);
  EXPECT_EQ(Utilities::Random(engine::Vec2{3, 3}), 3.0f);
}

// Clamp works on each component by itself. With the limits reversed to 4 and 2, -2 and 3 are below
// 4 and become 4, while 5 is not and is then cut to 2.
TEST(Utilities, ClampFixAngleAndMoveTowards) {
  EXPECT_EQ(Utilities::Clamp({-2, 0.5f, 7}, 0, 1), engine::Vec3(0, 0.5f, 1));
  // `min` is checked first: with min above max a low value ends at min.
  EXPECT_EQ(Utilities::Clamp({-2, 5, 3}, 4, 2), engine::Vec3(4, 2, 4));

  // One full turn is added or taken away once, and only beyond 360 either way: -400 becomes -40,
  // but 800 becomes 440 and not 80, and exactly 360 stays. Callers cannot count on a result within
  // one turn.
  const struct {
    float in, out;
  } angles[] = {{-400, -40}, {800, 440}, {400, 40}, {-360, -360}, {360, 360}, {-800, -440}, {0, 0}};
  for (const auto& a : angles)
    EXPECT_EQ(Utilities::FixAngle(a.in), a.out) << a.in;

  // Each channel moves by at most 0.25 on its own: red rises to 0.25, green falls to 0.75, and
  // blue, only 0.05 away, lands on its target without overshooting.
  const engine::Rgba moved = Utilities::MoveTowards({0, 1, 0.5f, 1}, {1, 0, 0.55f, 1}, 0.25f);
  EXPECT_FLOAT_EQ(moved.r, 0.25f);
  EXPECT_FLOAT_EQ(moved.g, 0.75f);
  EXPECT_FLOAT_EQ(moved.b, 0.55f) << "within the step: the target itself";
  EXPECT_FLOAT_EQ(moved.a, 1.0f);
}

class UtilitiesScene : public test::EngineFixture {};

// Most targets are given in the eye's own space and turned into world points, so the expected
// angles do not depend on its position or rotation. Only the last one is a plain world position.
TEST_F(UtilitiesScene, RealSignedAngleIsDegreesToTheRightOfForward) {
  engine::Scene& scene = emptyScene();
  engine::GameObject& eye = scene.createObject("Eye");
  eye.transform().setPosition({5, 1, 5});
  eye.transform().setRotation(engine::quatFromEuler({0, 90, 0}));  // facing +x
  const engine::Transform& tr = eye.transform();
  EXPECT_EQ(Utilities::RealSignedAngle(tr, tr.transformPoint({1, 0, 0})), 90);
  EXPECT_EQ(Utilities::RealSignedAngle(tr, tr.transformPoint({-1, 0, 0})), -90);
  // Straight behind, -180 and 180 are the same direction, so the sign is left open.
  EXPECT_EQ(std::abs(Utilities::RealSignedAngle(tr, tr.transformPoint({0, 0, -1}))), 180);
  EXPECT_EQ(Utilities::RealSignedAngle(tr, tr.transformPoint({0, 3, 2})), 0) << "height aside";
  EXPECT_EQ(Utilities::RealSignedAngle(tr, {6, 1, 4}), 45) << "world (1, 0, -1): ahead and right";
}

TEST_F(UtilitiesScene, GameObjectPathNamesTheActiveChainFromTheTop) {
  engine::Scene& scene = emptyScene();
  engine::GameObject& level = scene.createObject("Level");
  engine::GameObject& props = scene.createObject("Props", &level);
  engine::GameObject& door = scene.createObject("Door", &props);
  EXPECT_EQ(Utilities::GameObjectPath(level), "null") << "the top object: not its name";
  EXPECT_EQ(Utilities::GameObjectPath(door), "Level/Props/Door");
  // The lookup behind it skips inactive objects: only the active top of the chain is named.
  props.setActive(false);
  EXPECT_EQ(Utilities::GameObjectPath(door), "Level");
}

// The result comes back twice, as the return value and in the reference passed in; the flag
// decides whether children are searched as well. The object and its transform are both accepted.
TEST_F(UtilitiesScene, HasComponentWritesTheFoundComponentOrNothing) {
  engine::Scene& scene = emptyScene();
  engine::GameObject& root = scene.createObject("Root");
  engine::GameObject& child = scene.createObject("Child", &root);
  engine::Camera& camera = child.addComponent<engine::Camera>();

  engine::Ref<engine::Camera> found;
  // The camera sits on the child, so a search of the root alone misses it.
  EXPECT_FALSE(Utilities::HasComponent(root, found, false));
  EXPECT_FALSE(found);
  EXPECT_TRUE(Utilities::HasComponent(root.transform(), found, true));
  EXPECT_EQ(found.get(), &camera);
  // Written in every case: a miss empties what was there.
  engine::Ref<engine::AudioSource> source;
  EXPECT_FALSE(Utilities::HasComponent(child, source, true));
  // Fills `found` again, so the check at the end shows that the failed search emptied it.
  EXPECT_TRUE(Utilities::HasComponent(child, found, false));
  child.setActive(false);
  EXPECT_FALSE(Utilities::HasComponent(root, found, true)) << "inactive children are skipped";
  EXPECT_FALSE(found);
}

// Sets an environment variable for the scope and puts the old value back after.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may stop being valid
  // once the variable is changed.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  // A variable that was not set before is removed again, not left behind as an empty string.
  ~ScopedEnv() { set(old_); }

 private:
  void set(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Points both variables at a temporary folder, so the result does not depend on the user's own
// settings. With true the plain folder comes back; with false a subfolder is added that ends in a
// slash, named after the product for documents and "Data" for game data.
TEST_F(UtilitiesScene, GetFolderPathNamesDataAndDocumentsFolders) {
  const auto home = test::tempDir("utilities-home");
  const auto config = home / "config";
  std::filesystem::create_directories(config);
  ScopedEnv homeVar("HOME", home.string());
  ScopedEnv configVar("XDG_CONFIG_HOME", config.string());

  // No user-dirs file: the home folder stands in.
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::DocumentsPath, true), home.string());
  // The unnamed stream closes at the end of the statement, so the file is complete before the next
  // call reads it. The desktop line must be passed over, $HOME replaced and the escaped quotes
  // turned into plain ones.
  std::ofstream(config / "user-dirs.dirs") << "# written by a tool\n"
                                           << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                           << "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Papers\\\"\"\n";
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::DocumentsPath, true),
            home.string() + "/My \"Papers\"");
  engine.application().productName = "Umbral Test";
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::DocumentsPath, false),
            home.string() + "/My \"Papers\"/Umbral Test/");
  EXPECT_EQ(Utilities::GetFolderPath(static_cast<FilePath>(7), false),
            Utilities::GetFolderPath(FilePath::DocumentsPath, false))
      << "any value but 0 is the documents folder";
  // The file is data: a command in it is not run, a relative path is passed over.
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$(touch /tmp/x)/Docs\"\n"
                                           << "XDG_DOCUMENTS_DIR=\"relative/Docs\"\n";
  // Neither line is accepted, so the result falls back to the home folder as if there were no
  // file.
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::DocumentsPath, true), home.string());
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n";
  // The slash at the end of the entry is dropped.
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::DocumentsPath, true), "/srv/docs");

  // The data folder is the asset root of the scene loaded, absolute.
  const auto assets = test::tempDir("utilities-assets") / "assets";
  std::filesystem::create_directories(assets);
  std::ofstream(assets / "s.json") << R"({"objects": [{"name": "A"}]})";
  // The database is given the folder with "/." at the end, while the expected path has none, so
  // the returned path must be cleaned up as well.
  engine::loadSceneFile(engine, assets / "s.json",
                        std::make_shared<engine::AssetDatabase>(assets / "."));
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::GameDataPath, true), assets.string());
  EXPECT_EQ(Utilities::GetFolderPath(FilePath::GameDataPath, false), assets.string() + "/Data/");
}

}  // namespace
