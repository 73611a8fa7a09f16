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
});
}  // namespace

}  // namespace engine
