// The renderer's mesh caches: triangle meshes per renderer, freed with it; primitive shapes
// shared by size and freed when no renderer has used them for a while; skinned meshes per
// renderer, uploaded again when bound anew, freed with it, refused over the bone limit.

#include "engine/render/MeshCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/render/GlContext.h"
#include "engine/render/SkinnedMeshCache.h"
#include "support/EngineFixture.h"

namespace {

using engine::MeshRenderer;
using engine::PrimitiveType;

// Gives each test its own GL context and an empty cache. The context is declared first, so it
// would also be destroyed last if the members were released by their destructors.
class MeshCacheTest : public test::EngineFixture {
 protected:
  std::unique_ptr<engine::GlContext> context;
  std::unique_ptr<engine::MeshCache> cache;

  // A skip here leaves SetUp early and the test body does not run, but TearDown still does, with
  // both pointers null. Resetting a null unique_ptr does nothing, so that path needs no check.
  void SetUp() override {
    try {
      context = std::make_unique<engine::GlContext>();
    } catch (const engine::NoHeadlessGlError& e) {
      GTEST_SKIP() << e.what();
    }
    cache = std::make_unique<engine::MeshCache>();
    emptyScene();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    // The cache goes before the context, since deleting GL objects needs the context they were
    // made in.
    cache.reset();
    context.reset();
  }
  // Makes a new object with one renderer. Shapes keep their default size, so two boxes from here
  // are alike until a test changes one; a Mesh gets its own copy of the same single triangle.
  MeshRenderer& renderer(PrimitiveType primitive) {
    auto& r = engine.scene()->createObject("Shape").addComponent<MeshRenderer>();
    r.primitive = primitive;
    if (primitive == PrimitiveType::Mesh) {
      r.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      r.indices = {0, 1, 2};
    }
    return r;
  }
};

TEST_F(MeshCacheTest, TriangleMeshesBelongToTheirRendererAndGoWithIt) {
  MeshRenderer& a = renderer(PrimitiveType::Mesh);
  MeshRenderer& b = renderer(PrimitiveType::Mesh);
  const engine::GpuMesh* meshA = cache->meshFor(a, 1);
  const engine::GpuMesh* meshB = cache->meshFor(b, 1);
  // Both pointers are read through below, so a missing mesh has to end the test here.
  ASSERT_TRUE(meshA && meshB);
  EXPECT_NE(meshA->vertexArray, meshB->vertexArray) << "the same lists, still one each";
  // The second argument is a frame number. A later frame must give back the same mesh, not build
  // another.
  EXPECT_EQ(cache->meshFor(a, 2), meshA) << "built once";
  EXPECT_EQ(meshA->indexCount, 3);
  EXPECT_EQ(cache->meshCount(), 2u);

  engine.scene()->destroy(a.gameObject());
  frames(1);
  cache->sweep(3);
  EXPECT_EQ(cache->meshCount(), 1u) << "the destroyed renderer's mesh is freed";

  // The renderer itself lives on, so the sweep has to look at what the renderer draws now and not
  // only at whether it still exists.
  b.primitive = PrimitiveType::Box;
  cache->sweep(4);
  EXPECT_EQ(cache->meshCount(), 0u) << "and one that is no longer a mesh";

  for (int i = 0; i < 100; ++i) {  // renderers coming and going keep nothing behind
    MeshRenderer& shortLived = renderer(PrimitiveType::Mesh);
    cache->meshFor(shortLived, 5 + i);
    engine.scene()->destroy(shortLived.gameObject());
    frames(1);
    cache->sweep(5 + i);
  }
  EXPECT_EQ(cache->meshCount(), 0u);
}

TEST_F(MeshCacheTest, PrimitiveShapesAreSharedBySizeAndFreedWhenUnused) {
  MeshRenderer& a = renderer(PrimitiveType::Box);
  MeshRenderer& b = renderer(PrimitiveType::Box);
  MeshRenderer& tall = renderer(PrimitiveType::Box);
  tall.size = {1, 3, 1};
  EXPECT_EQ(cache->meshFor(a, 1), cache->meshFor(b, 1)) << "one mesh for one size";
  EXPECT_NE(cache->meshFor(tall, 1), cache->meshFor(a, 1));
  // Four lookups from three renderers, but only two different sizes, so two shapes.
  EXPECT_EQ(cache->primitiveCount(), 2u);

  // Only the 1 m boxes are drawn from now on.
  const int64_t last = engine::MeshCache::kUnusedFrames + 70;
  // The tall box was last asked for in frame 1, so by the end it has gone kUnusedFrames + 69
  // frames without use. The shared 1 m mesh is asked for in each frame, and through one renderer
  // only: that use has to be enough to keep it.
  for (int64_t frame = 2; frame <= last; ++frame) {
    cache->meshFor(a, frame);
    cache->sweep(frame);
  }
  EXPECT_EQ(cache->primitiveCount(), 1u) << "the tall box's mesh is gone";
  EXPECT_NE(cache->meshFor(tall, last + 1), nullptr) << "and is made again when needed";
}

TEST_F(MeshCacheTest, SkinnedMeshesAreUploadedPerBindingAndGoWithTheirRenderer) {
  // A local, so it is destroyed when the test body ends, while the fixture's context still exists.
  engine::SkinnedMeshCache skinned;
  auto& bone = engine.scene()->createObject("Bone");
  // Makes a one-triangle skin with the given number of bones. The bone entries all point at one
  // transform, because only their count matters here. Each vertex has four bone slots, so 3
  // vertices need 12 indices, and each weight puts everything on the first slot. rebind comes
  // last, once the lists are filled.
  const auto make = [&](size_t bones) -> engine::SkinnedMeshRenderer& {
    auto& s = engine.scene()->createObject("Skin").addComponent<engine::SkinnedMeshRenderer>();
    s.bones.assign(bones, &bone.transform());
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.indices = {0, 1, 2};
    s.boneIndices.assign(12, 0);
    s.boneWeights.assign(3, {1, 0, 0, 0});
    s.rebind();
    return s;
  };
  engine::SkinnedMeshRenderer& a = make(1);
  const engine::GpuMesh* mesh = skinned.meshFor(a);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->indexCount, 3);
  // Keeps the buffer's GL name, so the next check compares the GL object itself and not just the
  // mesh's address.
  const GLuint first = mesh->vertexBuffer;
  EXPECT_EQ(skinned.meshFor(a)->vertexBuffer, first) << "uploaded once";
  // Changing the vertices is followed by rebind, which is what marks the renderer as bound anew.
  // The count must stay at 1: the new upload takes the old one's place instead of adding to it.
  a.vertices[2] = {0, 2, 0};
  a.rebind();
  EXPECT_NE(skinned.meshFor(a), nullptr);
  EXPECT_EQ(skinned.meshCount(), 1u) << "bound anew: still one mesh for it";

  // One bone over the limit: 33 where 32 can be drawn. It is asked for twice, as drawing in
  // successive frames would do, and the refusal must be logged only the first time.
  engine::SkinnedMeshRenderer& many = make(engine::SkinnedMeshCache::kMaxBones + 1);
  EXPECT_EQ(skinned.meshFor(many), nullptr);
  EXPECT_EQ(skinned.meshFor(many), nullptr);
  ASSERT_EQ(logged->errors().size(), 1u) << "once per binding";
  EXPECT_NE(logged->errors()[0].find("it has 33 bones, and 32 can be drawn"), std::string::npos);
  logged->clear();

  // Both renderers go, the drawn one and the refused one, and neither may leave a mesh counted
  // after the sweep.
  engine.scene()->destroy(a.gameObject());
  engine.scene()->destroy(many.gameObject());
  frames(1);
  skinned.sweep();
  EXPECT_EQ(skinned.meshCount(), 0u);
}

}  // namespace
