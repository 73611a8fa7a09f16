#include "engine/render/Model.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonText.h"
#include "engine/core/Errors.h"

namespace engine {
namespace {

[[maybe_unused]] const bool kLoader = registerAssetLoader<Model>(
    "model", [](const AssetFile& file) { return readModel(file.bytes, file.path); });

// The numbers under `key` in threes, each finite.
std::vector<Vec3> triples(const nlohmann::json& json, const char* key, const std::string& source) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_array())
    throw ArgumentError(source + ": '" + key + "' must be a list of numbers");
  if (it->size() % 3 != 0)
    throw ArgumentError(source + ": '" + key + "' holds " + std::to_string(it->size()) +
                        " numbers, not three per vertex");
  std::vector<Vec3> out(it->size() / 3);
  for (size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& v = (*it)[i];
    if (!v.is_number() || !std::isfinite(v.get<double>()))
      throw ArgumentError(source + ": '" + key + "' entry " + std::to_string(i) +
                          " is not a finite number");
    out[i / 3][static_cast<int>(i % 3)] = v.get<float>();
  }
  return out;
}

}  // namespace

ModelPtr readModel(std::string_view text, const std::string& source) {
  nlohmann::json json;
  try {
    json = parseJsonText(text);
  } catch (const JsonTextError& e) {
    throw ArgumentError(source + ": " + e.what());
  }
  if (!json.is_object()) throw ArgumentError(source + ": a model is a JSON object");
  auto model = std::make_shared<Model>();
  model->name = json.value("name", source);
  model->positions = triples(json, "positions", source);
  model->normals = triples(json, "normals", source);
  model->colors = triples(json, "colors", source);
  const size_t n = model->positions.size();
  if (model->normals.size() != n || model->colors.size() != n)
    throw ArgumentError(source + ": " + std::to_string(n) + " positions but " +
                        std::to_string(model->normals.size()) + " normals and " +
                        std::to_string(model->colors.size()) + " colours");
  for (size_t i = 0; i < n; ++i)
    if (!(glm::length(model->normals[i]) > 0.5f))
      throw ArgumentError(source + ": normal " + std::to_string(i) + " has no length");
  const auto indices = json.find("indices");
  if (indices == json.end() || !indices->is_array() || indices->empty() || indices->size() % 3 != 0)
    throw ArgumentError(source + ": 'indices' must hold three indices per triangle");
  for (size_t i = 0; i < indices->size(); ++i) {
    const nlohmann::json& v = (*indices)[i];
    if (!v.is_number_unsigned() || v.get<uint64_t>() >= n)
      throw ArgumentError(source + ": index entry " + std::to_string(i) + " is not one of the " +
                          std::to_string(n) + " vertices");
    model->indices.push_back(static_cast<uint32_t>(v.get<uint64_t>()));
  }
  return model;
}

}  // namespace engine
