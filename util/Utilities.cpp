// Utilities: layers, ranges, random choices, scene objects, vectors and angles, folder paths.
// The string and pattern functions are in UtilitiesText.cpp, the terrain lookups in
// UtilitiesTerrain.cpp.

#include "util/Utilities.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/UserFolders.h"
#include "util/RandomDraw.h"
#include "util/RandomHelper.h"

namespace Quillmark::Utility {

// --- Layers and ranges ---

bool Utilities::CompareLayer(engine::LayerMask layermask, int layer) {
  // The low five bits are the layer mod 32, negative layers included, and a shift by them is
  // always defined.
  const engine::LayerMask bit = engine::LayerMask{1} << (static_cast<unsigned>(layer) & 31u);
  return layermask == (layermask | bit);
}

bool Utilities::IsInRange(engine::Vec2 vector, float value) {
  return vector.x < value && value < vector.y;
}

// --- Random choices ---

std::vector<int> Utilities::RandomArray(int min, int max, int count) {
  return Quillmark::Helpers::RandomHelper::RandomList(min, max, count);
}

int Utilities::RandomUnique(int min, int max, int last) {
  if (static_cast<int64_t>(min) + 1 >= max) return min;
  return Quillmark::Helpers::drawExcluding(min, max, last);
}

float Utilities::Random(engine::Vec2 vector) {
  // 24 random bits over 0..1 with both ends reachable; lerp gives exactly y at 1.
  const float t = static_cast<float>(engine::random().nextU64() >> 40) / 16777215.0f;
  return std::lerp(vector.x, vector.y, t);
}

// --- Scene objects ---

std::string Utilities::GameObjectPath(const engine::GameObject& obj) {
  if (!obj.transform().parent()) return "null";
  // The object and its ancestors that are active in the hierarchy, from the top down.
  std::vector<const engine::GameObject*> chain;
  for (const engine::Transform* t = &obj.transform(); t; t = t->parent())
    if (t->gameObject().activeInHierarchy()) chain.push_back(&t->gameObject());
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name();
  }
  return path;
}

// --- Vectors, angles, colours ---

engine::Vec3 Utilities::Clamp(engine::Vec3 vector, float min, float max) {
  for (int i = 0; i < 3; ++i) {
    if (vector[i] < min)
      vector[i] = min;
    else if (vector[i] > max)
      vector[i] = max;
  }
  return vector;
}

int Utilities::RealSignedAngle(const engine::Transform& tr, engine::Vec3 other) {
  const engine::Vec3 local = tr.inverseTransformPoint(other);
  return engine::roundToEvenInt(std::atan2(local.x, local.z) * 57.29578f);
}

engine::Rgba Utilities::MoveTowards(engine::Rgba color, engine::Rgba target, float maxDelta) {
  return engine::moveTowards(color, target, maxDelta);
}

float Utilities::FixAngle(float angle) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return angle;
}

// --- Folder paths ---

std::string Utilities::GetFolderPath(FilePath filepath, bool root) {
  if (filepath == FilePath::GameDataPath) {
    const std::string& data = engine::application().dataPath;
    return root ? data : data + "/Data/";
  }
  const std::string documents = engine::documentsFolder();
  return root ? documents : documents + "/" + engine::application().productName + "/";
}

}  // namespace Quillmark::Utility
