/*
 * Decodes the bytes of a picture into a shared RGBA texture through stb_image. The loader
 * registered below passes an asset file's bytes and path to decodeTexture, so the path becomes the
 * texture's name.
 */
#include "engine/assets/Texture.h"

#include <stb/stb_image.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"

namespace engine {
namespace {

[[maybe_unused]] const bool kTextureLoader = registerAssetLoader<Texture>(
    "texture", [](const AssetFile& file) { return decodeTexture(file.bytes, file.path); });

}  // namespace

std::shared_ptr<const Texture> decodeTexture(std::string_view bytes, std::string name) {
  int w = 0, h = 0, channels = 0;
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &w, &h, &channels, 4),
      stbi_image_free);
  if (!pixels)
    throw ArgumentError("The texture '" + name + "' is not a picture that can be decoded (" +
                        stbi_failure_reason() + ")");
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->width = w;
  texture->height = h;
  // stb_image was asked for 4 channels, so the buffer holds w * h * 4 bytes whatever the file
  // held: 2 x 3 pixels give 24.
  texture->pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
  return texture;
}

}  // namespace engine
