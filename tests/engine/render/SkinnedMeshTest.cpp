// Skinned meshes on the CPU: the weighted sum by tables, a mesh bound to a two-bone arm that
// bends and moves, and the scene data it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/render/Model.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Skinning.h"
#include "engine/scene/SceneLoader.h"
#include "support/EngineFixture.h"
#include "support/RuntimeFixture.h"

namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

// Compares by straight-line distance with a fixed limit of 0.0001, enough for the positions of a
// few metres used here. A NaN coordinate fails too, since its comparison is false.
testing::AssertionResult near(Vec3 a, Vec3 b) {
  if (glm::length(a - b) < 1e-4f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") against ("
                                     << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Skinning, EachVertexIsTheWeightedSumOfItsBones) {
  const Mat4 still(1.0f);
  const Mat4 up = engine::trs({0, 1, 0}, engine::kIdentity, {1, 1, 1});
  const Mat4 turned = engine::trs({0, 0, 0}, engine::quatFromEuler({0, 0, 90}), {1, 1, 1});
  // The cases below name bones by place in this list: 0 stands still, 1 moves up 1 m, 2 turns +x
  // onto +y.
  const std::vector<Mat4> matrices{still, up, turned};
  struct Case {
    const char* name;
    Vec3 bind;
    std::vector<int32_t> bones;
    Vec4 weights;
    Vec3 skinned;
  };
  // In the last case the vertex (1, 0, 0) goes to (1, 0, 0) by bone 0, (1, 1, 0) by bone 1 and (0,
  // 1, 0) by bone 2, which is listed twice. A quarter of each of the four shares adds up to (0.5,
  // 0.75, 0). The weights of every case here add up to 1.
  const std::vector<Case> cases = {
      {"one bone, still", {1, 2, 3}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 3}},
      {"one bone, moved up", {1, 2, 3}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 3, 3}},
      {"turned a quarter about z", {1, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0}},
      {"half still, half moved up", {0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 0.5f, 0}},
      {"four shares", {1, 0, 0}, {0, 1, 2, 2}, {0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0.75f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 out;
    // Spans of length one pass a single vertex, its weights and its result; the bone list still
    // needs four entries for it, used or not.
    engine::skinVertices({&c.bind, 1}, c.bones, {&c.weights, 1}, matrices, {&out, 1});
    EXPECT_TRUE(near(out, c.skinned));
  }
}

class SkinnedArm : public test::EngineFixture {
 protected:
  engine::SkinningSystem skinning{engine};
  // These four point into objects that SetUp makes in the scene, so they hold only while those
  // objects exist. One test destroys the lower bone and must not use its pointer afterwards.
  engine::SkinnedMeshRenderer* mesh = nullptr;
  engine::Transform* root = nullptr;
  engine::Transform* upper = nullptr;
  engine::Transform* lower = nullptr;

  // An arm along +x from its root: the upper bone at the root, the lower one 1 m out. Vertices
  // at x = 0, 1, 2 (the last on the lower bone alone, the middle shared).
  void SetUp() override {
    emptyScene();
    auto& r = engine.scene()->createObject("Arm");
    // The arm stands away from the origin so that world space and the mesh's own space differ:
    // vertices given back in world space would be 5 m off along x.
    r.transform().setPosition({5, 0, 0});
    auto& u = engine.scene()->createObject("Upper", &r);
    auto& l = engine.scene()->createObject("Lower", &u);
    l.transform().setLocalPosition({1, 0, 0});
    root = &r.transform();
    upper = &u.transform();
    lower = &l.transform();
    mesh = &engine.scene()->createObject("Skin", &r).addComponent<engine::SkinnedMeshRenderer>();
    // The order matters: boneIndices refer to places in this list, 0 for the upper bone and 1 for
    // the lower.
    mesh->bones = {upper, lower};
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    mesh->indices = {0, 1, 2};
    // Four entries per vertex: vertex 0 uses bone 0, vertex 1 bones 0 and 1, vertex 2 bone 1. The
    // remaining entries are fillers with weight 0.
    mesh->boneIndices = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    // The last two sets add up to 2 on purpose. The tests expect the straight arm's hand at x = 2,
    // so weights have to count as shares of their sum: {1, 1, 0, 0} means half of each bone.
    mesh->boneWeights = {{1, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}};
    // Called after the lists are filled and while the arm is straight, so the bends in the tests
    // are measured from this pose.
    mesh->rebind();
  }
  // Needs a bound mesh: skinnedVertices() is empty when the lists are refused, and the index is
  // not checked.
  Vec3 vertex(size_t i) const { return mesh->skinnedVertices()[i]; }
};

TEST_F(SkinnedArm, FollowsItsBonesInItsOwnSpace) {
  ASSERT_TRUE(mesh->bound());
  // The hand is 1 m beyond the elbow at (1, 0, 0), so a quarter turn about z takes it from (2, 0,
  // 0) to (1, 1, 0).
  lower->setLocalEulerAngles({0, 0, 90});  // the forearm points up
  frames(1);
  EXPECT_TRUE(near(vertex(0), {0, 0, 0}));
  EXPECT_TRUE(near(vertex(1), {1, 0, 0})) << "the elbow, shared, stays where both bones agree";
  EXPECT_TRUE(near(vertex(2), {1, 1, 0})) << "the hand goes up with the forearm";

  // The bones and the skin's object all hang below this root, so their places relative to each
  // other stay the same.
  root->setPosition({-3, 2, 1});
  root->setEulerAngles({0, 45, 0});
  frames(1);
  EXPECT_TRUE(near(vertex(2), {1, 1, 0})) << "the whole arm moved: nothing moved in its own space";

  mesh->setEnabled(false);
  // The bone is straightened while the mesh is off, so a mesh skinned by mistake would show the
  // hand back at (2, 0, 0).
  lower->setLocalEulerAngles({0, 0, 0});
  frames(1);
  EXPECT_TRUE(near(vertex(2), {1, 1, 0})) << "a disabled mesh is not skinned";
  mesh->setEnabled(true);
  frames(1);
  EXPECT_TRUE(near(vertex(2), {2, 0, 0}));

  // Bent again before the bone goes, so that keeping the last pose, (1, 1, 0), can be told from
  // falling back to the bind position, (2, 0, 0).
  lower->setLocalEulerAngles({0, 0, 90});
  frames(1);
  engine.scene()->destroy(lower->gameObject());
  frames(2);
  EXPECT_TRUE(near(vertex(2), {1, 1, 0}))
      << "a destroyed bone leaves its vertices where it had them";
  EXPECT_TRUE(logged->errors().empty());
}

TEST_F(SkinnedArm, ListsThatNoLongerFitAreReportedOnceAndNotSkinned) {
  // Makes 13 entries where three vertices need 12. No rebind follows, so the misfit has to be
  // noticed during the frames, and three of them must log one error between them.
  mesh->boneIndices.push_back(0);
  frames(3);
  EXPECT_FALSE(mesh->bound());
  EXPECT_TRUE(mesh->skinnedVertices().empty());
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("four bone indices are needed per vertex"), std::string::npos);
  mesh->boneIndices.pop_back();
  mesh->rebind();
  frames(1);
  EXPECT_TRUE(mesh->bound());
  EXPECT_TRUE(near(vertex(2), {2, 0, 0}));
}

class SkinnedScenes : public test::RuntimeFixture {};

TEST_F(SkinnedScenes, SceneDataIsCheckedAtLoad) {
  // The text stops inside the "fields" object, so the added fields must begin with a comma. Skin
  // is the second object and the renderer its first component, which gives the
  // /objects/1/components/0 expected below.
  const auto scene = [](const std::string& fields) {
    return R"({"objects": [{"name": "Bone"}, {"name": "Skin", "components": [
      {"type": "SkinnedMeshRenderer", "fields": {"bones": ["Bone"],
       "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]])" +
           fields + "}}]}]}";
  };
  // The last vertex has a total weight of only 0.5 and still loads: the sum must be positive, not
  // 1. Loading this first shows that the frame around the bad cases is itself accepted.
  const std::string fine = R"(, "indices": [0, 1, 2],
      "boneIndices": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
      "boneWeights": [[1, 0, 0, 0], [1, 0, 0, 0], [0.5, 0, 0, 0]])";
  loadText(scene(fine));
  frames(1);
  EXPECT_EQ(object("Skin").getComponent<engine::SkinnedMeshRenderer>()->skinnedVertices().size(),
            3u);

  struct Case {
    const char* name;
    std::string fields;
    const char* field;
    const char* message;
  };
  // Some cases leave out later lists as well, yet expect one particular complaint: indices are
  // reported before boneIndices, and those before boneWeights. The scene names one bone, so 0 is
  // the only valid bone index.
  const std::vector<Case> cases = {
      {"index past the vertices",
       R"(, "indices": [0, 1, 3], "boneIndices": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
          "boneWeights": [[1, 0, 0, 0], [1, 0, 0, 0], [1, 0, 0, 0]])",
       "indices", "a triangle index points past the vertices"},
      {"half a triangle", R"(, "indices": [0, 1])", "indices", "three indices per triangle"},
      {"too few bone indices", R"(, "indices": [0, 1, 2], "boneIndices": [0, 0, 0, 0])",
       "boneIndices", "four bone indices are needed per vertex"},
      {"bone past the bones",
       R"(, "indices": [0, 1, 2], "boneIndices": [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0],
          "boneWeights": [[1, 0, 0, 0], [1, 0, 0, 0], [1, 0, 0, 0]])",
       "boneIndices", "a bone index points past the bones"},
      {"weights missing",
       R"(, "indices": [0, 1, 2], "boneIndices": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
          "boneWeights": [[1, 0, 0, 0]])",
       "boneWeights", "one set of four weights is needed per vertex"},
      {"weights of no sum",
       R"(, "indices": [0, 1, 2], "boneIndices": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
          "boneWeights": [[1, 0, 0, 0], [0, 0, 0, 0], [1, 0, 0, 0]])",
       "boneWeights", "a positive sum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.unloadScene();
    try {
      loadText(scene(c.fields));
      // Reached only if loading did not throw; without it a scene wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const engine::LoadError& e) {
      EXPECT_EQ(e.place(), std::string("/objects/1/components/0/fields/") + c.field) << e.what();
      EXPECT_NE(e.problem().find(c.message), std::string::npos) << e.what();
    }
  }
}

// A skinned model: a triangle whose top vertex follows the lower bone, which it finds by path
// below its root bone.
constexpr const char* kSkinnedModel = R"({"positions": [0, 0, 0, 1, 0, 0, 2, 0, 0],
  "normals": [0, 0, -1, 0, 0, -1, 0, 0, -1], "colors": [1, 1, 1, 1, 1, 1, 1, 1, 1],
  "indices": [0, 1, 2], "bones": ["Upper", "Upper/Lower"],
  "boneIndices": [0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0],
  "boneWeights": [1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0]})";

TEST_F(SkinnedArm, AModelFindsItsBonesByPathBelowItsRootBone) {
  // A child of the arm's root with no offset of its own, so the positions expected are the same as
  // for the fixture's mesh.
  auto& skin = engine.scene()->createObject("ModelSkin", &root->gameObject());
  auto& modelled = skin.addComponent<engine::SkinnedMeshRenderer>();
  modelled.model = engine::readModel(kSkinnedModel, "arm.model.json");
  // No bones are assigned by hand: the model's paths "Upper" and "Upper/Lower" are followed from
  // here, so model and root must both be set before rebind().
  modelled.rootBone = root;
  modelled.rebind();
  ASSERT_TRUE(modelled.bound());
  EXPECT_TRUE(modelled.outerSideOnly());
  lower->setLocalEulerAngles({0, 0, 90});
  frames(1);
  EXPECT_TRUE(near(modelled.skinnedVertices()[2], {1, 1, 0})) << "the hand went up";
  EXPECT_TRUE(near(modelled.skinnedVertices()[1], {1, 0, 0}));

  // A bone missing from below the root: reported once, not skinned.
  engine.scene()->createObject("Elsewhere").transform().setPosition({0, 0, 0});
  // This object has no children, so already the first path, "Upper", leads nowhere.
  modelled.rootBone = &engine.scene()->findByName("Elsewhere")->transform();
  modelled.rebind();
  // The second rebind and the frame after it meet the same fault, yet the log must hold a single
  // error.
  modelled.rebind();
  frames(1);
  EXPECT_FALSE(modelled.bound());
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("the model's bone 'Upper' is not below 'Elsewhere'"),
            std::string::npos)
      << logged->errors()[0];
  logged->clear();
}

TEST(SkinnedModel, ModelFilesWithBonesAreChecked) {
  // Left without its closing brace so that each case can append its bone fields.
  const std::string head = R"({"positions": [0, 0, 0, 1, 0, 0, 2, 0, 0],
    "normals": [0, 0, 1, 0, 0, 1, 0, 0, 1], "colors": [1, 1, 1, 1, 1, 1, 1, 1, 1],
    "indices": [0, 1, 2])";
  const auto model = engine::readModel(kSkinnedModel, "arm.model.json");
  EXPECT_EQ(model->bones, (std::vector<std::string>{"Upper", "Upper/Lower"}));
  EXPECT_EQ(model->boneIndices.size(), 12u);
  // The reader keeps weights as written, here with a sum of 2, rather than scaling them to 1.
  EXPECT_EQ(model->boneWeights[1], Vec4(1, 1, 0, 0));
  EXPECT_TRUE(engine::readModel(head + "}", "rigid.model.json")->bones.empty());
  struct Case {
    const char* name;
    std::string skin;
    const char* message;
  };
  // Valid indices for all three vertices with a single bone, so the cases using them get as far as
  // the check of the weights.
  const std::string fourBones = R"("boneIndices": [0,0,0,0, 0,0,0,0, 0,0,0,0])";
  // Vertices are counted from 0 in the messages: the zero weights in the last case are the second
  // set, hence vertex 1.
  const std::vector<Case> cases = {
      {"no bones", R"("bones": [])", "'bones' must be a list of paths"},
      {"a bone not a path", R"("bones": [3])", "'bones' must be a list of paths"},
      {"too few bone indices", R"("bones": ["A"], "boneIndices": [0, 0, 0, 0])",
       "four bones per vertex"},
      {"an index past the bones", R"("bones": ["A"], "boneIndices": [0,0,0,0, 1,0,0,0, 0,0,0,0])",
       "not one of the 1 bones"},
      {"weights missing", R"("bones": ["A"], )" + fourBones, "four weights per vertex"},
      {"a negative weight",
       R"("bones": ["A"], )" + fourBones + R"(, "boneWeights": [1,0,0,0, -1,0,0,0, 1,0,0,0])",
       "0 or more"},
      {"weights of no sum",
       R"("bones": ["A"], )" + fourBones + R"(, "boneWeights": [1,0,0,0, 0,0,0,0, 1,0,0,0])",
       "vertex 1's bone weights add up to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      engine::readModel(head + ", " + c.skin + "}", "bad.model.json");
      ADD_FAILURE() << "read";
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
