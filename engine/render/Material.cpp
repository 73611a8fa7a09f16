#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Errors.h"
#include "engine/reflection/ReadContext.h"
#include "engine/reflection/Registration.h"

namespace engine {
namespace {

[[maybe_unused]] const bool kFields =
    registerStruct<Material>([](auto& t) { t.field("ripple", &Material::ripple); });

[[maybe_unused]] const bool kLoader = registerAssetLoader<Material>(
    "material", [](const AssetFile& file) { return readMaterial(file.bytes, file.path); });

}  // namespace

MaterialPtr readMaterial(std::string_view text, const std::string& source) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    throw ArgumentError(source + ": " + e.what());
  }
  auto material = std::make_shared<Material>();
  ReadContext context(source, nullptr, nullptr, nullptr);
  codecFor<Material>().read(material.get(), json, context, {});
  return material;
}

}  // namespace engine
