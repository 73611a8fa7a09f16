/*
 * Registers Material's fields and an asset loader during static initialization, and reads
 * materials from JSON text. The loader passes an asset file's bytes and path to readMaterial,
 * which parses the text and lets the registered codec fill a default Material.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonText.h"
#include "engine/core/Errors.h"
#include "engine/reflection/ReadContext.h"
#include "engine/reflection/Registration.h"

namespace engine {
namespace {

[[maybe_unused]] const bool kFields = registerStruct<Material>([](auto& t) {
  t.field("color", &Material::color);
  t.field("texture", &Material::texture);
  t.field("tiling", &Material::tiling).range(0.001, 1e4).unit("m");
  t.field("specular", &Material::specular).range(0, 1);
  t.field("roughness", &Material::roughness).range(0, 1);
  t.field("emissive", &Material::emissive);
  t.field("ripple", &Material::ripple);
});

[[maybe_unused]] const bool kLoader =
    registerAssetLoader<Material>("material", [](const AssetFile& file, AssetDatabase& assets) {
      // Passing on the same database lets the material's texture load through it, and the path
      // names the file in errors.
      return readMaterial(file.bytes, file.path, &assets);
    });

}  // namespace

MaterialPtr readMaterial(std::string_view text, const std::string& source, AssetDatabase* assets) {
  nlohmann::json json;
  try {
    json = parseJsonText(text);
  } catch (const JsonTextError& e) {
    // Callers get the same error type for bad syntax as for other bad input, with the source in
    // front.
    throw ArgumentError(source + ": " + e.what());
  }
  auto material = std::make_shared<Material>();
  ReadContext context(source, nullptr, assets, nullptr);
  codecFor<Material>().read(material.get(), json, context, {});
  return material;
}

}  // namespace engine
