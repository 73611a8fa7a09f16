/*
 * Registers the MeshRenderer component and its enum with the reflection system as a side effect of
 * initialising two constants, which nothing else here reads.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/reflection/Registration.h"

namespace engine {
namespace {

// Constants in one source file are initialised from top to bottom, so the enum is registered
// before the component that has a field of its type. A new enumerator needs its name added here.
[[maybe_unused]] const bool kPrimitives =
    registerEnum<PrimitiveType>("PrimitiveType", {{"Box", PrimitiveType::Box},
                                                  {"Sphere", PrimitiveType::Sphere},
                                                  {"Capsule", PrimitiveType::Capsule},
                                                  {"Plane", PrimitiveType::Plane},
                                                  {"Mesh", PrimitiveType::Mesh},
                                                  {"Model", PrimitiveType::Model}});

[[maybe_unused]] const auto kRegistration =
    registerComponent<MeshRenderer>("MeshRenderer", [](auto& t) {
      t.doc(
          "A shape drawn in its colour or material: a built-in primitive, a triangle mesh or a "
          "model.");
      t.field("primitive", &MeshRenderer::primitive);
      t.field("size", &MeshRenderer::size).unit("m");
      // The ranges bound each number alone; that height is at least twice the radius is not
      // expressed by them.
      t.field("radius", &MeshRenderer::radius).range(0, 1e6).unit("m");
      t.field("height", &MeshRenderer::height).range(0, 1e6).unit("m");
      t.field("vertices", &MeshRenderer::vertices).unit("m");
      t.field("indices", &MeshRenderer::indices);
      t.field("model", &MeshRenderer::model);
      t.field("color", &MeshRenderer::color);
      t.field("material", &MeshRenderer::material);
      t.field("castShadows", &MeshRenderer::castShadows);
    });

}  // namespace
}  // namespace engine
