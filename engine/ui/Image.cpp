/*
 * Registers Image with the reflection system when its static is initialised; cornerRadius and
 * outlineWidth carry a range of 0 to 1e4 canvas units, while the colours and the sprite path carry
 * none.
 */
#include "engine/ui/Image.h"

#include "engine/reflection/Registration.h"

namespace engine {

namespace {
[[maybe_unused]] const auto kRegistration = registerComponent<Image>("Image", [](auto& t) {
  t.doc(
      "A filled rectangle over its object's widget: a sprite tinted by color, or the plain "
      "colour.");
  t.field("color", &Image::color);
  t.field("sprite", &Image::sprite);
  t.field("cornerRadius", &Image::cornerRadius).range(0, 1e4).unit("canvas units");
  t.field("outlineWidth", &Image::outlineWidth).range(0, 1e4).unit("canvas units");
  t.field("outlineColor", &Image::outlineColor);
});
}  // namespace

}  // namespace engine
