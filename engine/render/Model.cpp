/*
 * Turns the JSON text of a model into a Model, checking list lengths and index ranges on the way.
 * The asset loader passes a file's bytes and path to readModel, which reads the vertex lists
 * through triples, then the triangle indices, and leaves the bones to readSkin. Positions come
 * first because their count is what the other lists are measured against. A failed check throws
 * ArgumentError starting with the source, so the caller gets a whole model or none.
 */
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
  // An empty list passes and gives no vertices; readModel then refuses the model, as no index can
  // be below a count of 0.
  if (it->size() % 3 != 0)
    throw ArgumentError(source + ": '" + key + "' holds " + std::to_string(it->size()) +
                        " numbers, not three per vertex");
  std::vector<Vec3> out(it->size() / 3);
  for (size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& v = (*it)[i];
    if (!v.is_number() || !std::isfinite(v.get<double>()))
      throw ArgumentError(source + ": '" + key + "' entry " + std::to_string(i) +
                          " is not a finite number");
    // Entry 7 goes to vertex 7 / 3 = 2, component 7 % 3 = 1, its y.
    out[i / 3][static_cast<int>(i % 3)] = v.get<float>();
  }
  return out;
}

// A skinned model's bones and per-vertex weights, when it names bones.
void readSkin(const nlohmann::json& json, const std::string& source, Model& model) {
  const auto bones = json.find("bones");
  // Without the key the model is a rigid one: its skin lists stay empty, even if the text holds
  // bone indices or weights.
  if (bones == json.end()) return;
  if (!bones->is_array() || bones->empty())
    throw ArgumentError(source + ": 'bones' must be a list of paths");
  for (const nlohmann::json& b : *bones) {
    if (!b.is_string() || b.get<std::string>().empty())
      throw ArgumentError(source + ": 'bones' must be a list of paths");
    model.bones.push_back(b.get<std::string>());
  }
  const size_t n = model.positions.size();
  const auto indices = json.find("boneIndices");
  // The count is tied to the positions already read: 3 vertices need exactly 12 entries.
  if (indices == json.end() || !indices->is_array() || indices->size() != 4 * n)
    throw ArgumentError(source + ": 'boneIndices' must hold four bones per vertex");
  for (size_t i = 0; i < indices->size(); ++i) {
    const nlohmann::json& v = (*indices)[i];
    // Only whole numbers of 0 or more parse as unsigned, so -1 and 1.0 are refused before the
    // value is read, and the range check comes before the narrowing cast.
    if (!v.is_number_unsigned() || v.get<uint64_t>() >= model.bones.size())
      throw ArgumentError(source + ": bone index entry " + std::to_string(i) +
                          " is not one of the " + std::to_string(model.bones.size()) + " bones");
    model.boneIndices.push_back(static_cast<int32_t>(v.get<uint64_t>()));
  }
  const auto weights = json.find("boneWeights");
  if (weights == json.end() || !weights->is_array() || weights->size() != 4 * n)
    throw ArgumentError(source + ": 'boneWeights' must hold four weights per vertex");
  model.boneWeights.resize(n);
  for (size_t i = 0; i < weights->size(); ++i) {
    const nlohmann::json& v = (*weights)[i];
    if (!v.is_number() || !(v.get<double>() >= 0.0) || !std::isfinite(v.get<double>()))
      throw ArgumentError(source + ": bone weight entry " + std::to_string(i) +
                          " is not a finite number of 0 or more");
    // Entry 6 goes to vertex 6 / 4 = 1, component 6 % 4 = 2, its z.
    model.boneWeights[i / 4][static_cast<int>(i % 4)] = v.get<float>();
  }
  for (size_t i = 0; i < n; ++i) {
    const Vec4 w = model.boneWeights[i];
    // The weights are kept as given, not scaled to add up to 1: 2, 2, 0, 0 passes with a sum of 4.
    // Written as a negation, the test also refuses a sum that is not a number.
    if (!(w.x + w.y + w.z + w.w > 0.0f))
      throw ArgumentError(source + ": vertex " + std::to_string(i) + "'s bone weights add up to 0");
  }
}

}  // namespace

ModelPtr readModel(std::string_view text, const std::string& source) {
  nlohmann::json json;
  try {
    json = parseJsonText(text);
  } catch (const JsonTextError& e) {
    // Rethrown as the error type of the other checks, with the source in front, since the parser
    // is given only the text.
    throw ArgumentError(source + ": " + e.what());
  }
  if (!json.is_object()) throw ArgumentError(source + ": a model is a JSON object");
  auto model = std::make_shared<Model>();
  // A model without a name is called after its source.
  model->name = json.value("name", source);
  model->positions = triples(json, "positions", source);
  model->normals = triples(json, "normals", source);
  model->colors = triples(json, "colors", source);
  const size_t n = model->positions.size();
  if (model->normals.size() != n || model->colors.size() != n)
    throw ArgumentError(source + ": " + std::to_string(n) + " positions but " +
                        std::to_string(model->normals.size()) + " normals and " +
                        std::to_string(model->colors.size()) + " colours");
  // Only a length above 0.5 is asked for, and the normal is stored without being normalised: one
  // of length 0.9 passes and stays 0.9 long.
  for (size_t i = 0; i < n; ++i)
    if (!(glm::length(model->normals[i]) > 0.5f))
      throw ArgumentError(source + ": normal " + std::to_string(i) + " has no length");
  const auto indices = json.find("indices");
  // An empty list is refused too, so a model has at least one triangle.
  if (indices == json.end() || !indices->is_array() || indices->empty() || indices->size() % 3 != 0)
    throw ArgumentError(source + ": 'indices' must hold three indices per triangle");
  for (size_t i = 0; i < indices->size(); ++i) {
    const nlohmann::json& v = (*indices)[i];
    // The highest valid index is n - 1: with 8 vertices, 7 passes and 8 throws.
    if (!v.is_number_unsigned() || v.get<uint64_t>() >= n)
      throw ArgumentError(source + ": index entry " + std::to_string(i) + " is not one of the " +
                          std::to_string(n) + " vertices");
    model->indices.push_back(static_cast<uint32_t>(v.get<uint64_t>()));
  }
  // Must follow the positions, whose count sets how many bone indices and weights are expected.
  readSkin(json, source, *model);
  // Returned as a pointer to a const Model, so those sharing it cannot change it through that
  // pointer.
  return model;
}

}  // namespace engine
