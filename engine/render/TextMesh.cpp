/*
 * Registers TextMesh, with the range and unit of its characterSize, as a side effect of
 * initialising a constant that nothing reads by name.
 */
#include "engine/render/TextMesh.h"

#include "engine/reflection/Registration.h"

namespace engine {
namespace {

[[maybe_unused]] const auto kRegistration = registerComponent<TextMesh>("TextMesh", [](auto& t) {
  t.doc("Text standing in the world, such as a sign, read from its object's front.");
  t.field("text", &TextMesh::text);
  t.field("characterSize", &TextMesh::characterSize).range(0.001, 1000).unit("m");
  t.field("color", &TextMesh::color);
});

}  // namespace
}  // namespace engine
