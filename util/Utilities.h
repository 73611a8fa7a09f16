#pragma once
// Small shared functions of the game: layer and range tests, random choices, scene-object paths
// and component checks, string cutting and pattern functions, vector, angle and colour functions,
// folder paths and terrain texture lookups. A static class: no instances and no state that
// changes a result (compiled patterns are cached per thread).
//
// Text is UTF-16: a character is one 16-bit code unit, and positions and lengths count code
// units, so a character outside the basic plane counts as two. Object names and folder paths are
// UTF-8, as everywhere in the engine.
//
// Errors are the engine's kinds: OutOfRangeError, ArgumentError (PatternError for what the
// regular-expression engine refuses) and, for a terrain position off its alpha map, the
// terrain's OutOfRangeError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Layers.h"

namespace engine {
class Terrain;
struct Texture;
}  // namespace engine

namespace Quillmark::Utility {

// Which folder GetFolderPath names. Any value other than GameDataPath counts as DocumentsPath.
enum class FilePath : int32_t { GameDataPath = 0, DocumentsPath = 1 };

// A pattern or substitution that the regular-expression engine refuses (an undefined escape, a
// tag or word that is not valid pattern text, a `$` that names no group), or a match that runs
// past the engine's limits. Its kind is ArgumentError.
class PatternError : public engine::ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

class Utilities {
 public:
  Utilities() = delete;

  // --- Layers and ranges ---
  // Whether bit (layer mod 32) of the mask is set: layer 33 tests bit 1.
  static bool CompareLayer(engine::LayerMask layermask, int layer);
  // vector.x < value < vector.y; the ends themselves are outside.
  static bool IsInRange(engine::Vec2 vector, float value);

  // --- Random choices: `max` is a count, the candidates are min .. min + max - 1 ---
  // The first `count` candidates in a uniformly random order (distinct; all of them when
  // count >= max, none when count <= 0). ArgumentError for a negative `max`.
  static std::vector<int> RandomArray(int min, int max, int count);
  // `min` when min + 1 >= max; otherwise a candidate other than `last`, uniformly. ArgumentError
  // when no candidate other than `last` exists (only possible for a negative `min`).
  static int RandomUnique(int min, int max, int last);
  // An element at a uniformly drawn index; OutOfRangeError for an empty list.
  template <class T>
  static T Random(const std::vector<T>& items);
  // A float from vector.x to vector.y, both ends included.
  static float Random(engine::Vec2 vector);

  // --- One-shot audio ---
  // Plays `clip` once at `volume` on a new object "OneShotAudio" at `position`, which is
  // destroyed once the clip has played (on the audio's own, unscaled clock). 2D is heard the
  // same everywhere; 3D is panned and attenuated from `position`. Each call makes its own
  // object. Without a clip: an error line, nothing created, an empty reference.
  static engine::Ref<engine::AudioSource> PlayOneShot2D(
      engine::Vec3 position, const std::shared_ptr<const engine::AudioClip>& clip, float volume);
  static engine::Ref<engine::AudioSource> PlayOneShot3D(
      engine::Vec3 position, const std::shared_ptr<const engine::AudioClip>& clip, float volume);

  // --- Scene objects ---
  // "null" for an object at the top of the hierarchy; otherwise the names of the object and its
  // ancestors that are active in the hierarchy, top first, joined by '/' ("Level/Props/Door").
  static std::string GameObjectPath(const engine::GameObject& obj);
  // instance = the first T on `go` and its active descendants (`go` first) when includeChildren,
  // else the T on `go` itself; empty when there is none. Returns whether one was found.
  template <class T>
  static bool HasComponent(const engine::GameObject& go, engine::Ref<T>& instance,
                           bool includeChildren);
  template <class T>
  static bool HasComponent(const engine::Transform& tr, engine::Ref<T>& instance,
                           bool includeChildren);

  // --- Strings ---
  // The second piece of `str` split at every `start` and every `end` ('a[b]c' -> 'b').
  // OutOfRangeError when neither character occurs.
  static std::u16string GetBetween(std::u16string_view str, char16_t start, char16_t end);
  // Whether `ch` is a letter (any Unicode letter category) that occurs in `str`.
  static bool ContainsChar(std::u16string_view str, char16_t ch);
  // Every occurrence of the part from the first `start` to the first `end` (both included)
  // replaced by `replace`. OutOfRangeError when either is missing or `end` comes first.
  static std::u16string ReplacePart(std::u16string_view str, char16_t start, char16_t end,
                                    std::u16string_view replace);
  // Whether `needle` occurs at position 1 or later, compared exactly. OutOfRangeError for an
  // empty `str`.
  static bool ContainsAnyCase(std::u16string_view str, char16_t needle);
  // Each word's first letter upper case and the rest lower case, by the current locale's rules
  // (ICU's default locale); a word without lower-case letters is left as it is.
  static std::u16string TitleCase(std::u16string_view str);

  // --- Pattern functions: delimiters follow a backslash, `tag` and `word` are pattern text ---
  // Group 1 of the leftmost match of \start(.*?)\end; `str` itself when nothing matches.
  static std::u16string RegexBetween(std::u16string_view str, char16_t start, char16_t end);
  // Group 1 of every non-overlapping match of \start(.*?)\end, left to right.
  static std::vector<std::u16string> RegexBetweens(std::u16string_view str, char16_t start,
                                                   char16_t end);
  // Whether \start(tag)\end matches anywhere in `str`.
  static bool RegexMatch(std::u16string_view str, char16_t start, char16_t end,
                         std::u16string_view tag);
  // Every match of \start([^\end]+)\end replaced by `replace` ($1 the group, $$ a dollar sign).
  static std::u16string RegexReplace(std::u16string_view str, char16_t start, char16_t end,
                                     std::u16string_view replace);
  // Every match of \start(tag)\end replaced by `replace`.
  static std::u16string RegexReplaceTag(std::u16string_view str, char16_t start, char16_t end,
                                        std::u16string_view tag, std::u16string_view replace);
  // Whether \bword\b matches anywhere in `str`, ignoring case, '.' also matching line feeds.
  static bool RegexMatchWord(std::u16string_view str, std::u16string_view word);

  // --- Vectors, angles, colours ---
  // Each component below `min` becomes `min`, otherwise above `max` becomes `max`.
  static engine::Vec3 Clamp(engine::Vec3 vector, float min, float max);
  // Degrees from tr's forward (local +z) to `other` about its up axis, positive to its right,
  // rounded to the nearest integer (halves to even): -180..180.
  static int RealSignedAngle(const engine::Transform& tr, engine::Vec3 other);
  // Each of r, g, b, a moved towards `target` by at most maxDelta.
  static engine::Rgba MoveTowards(engine::Rgba color, engine::Rgba target, float maxDelta);
  // Adds 360 once below -360, then subtracts 360 once above 360 (800 -> 440).
  static float FixAngle(float angle);

  // --- Folder paths ---
  // root: the game's data folder (the engine's asset root) or the user's documents folder.
  // Otherwise the data folder + "/Data/", or the documents folder + "/" + product name + "/".
  static std::string GetFolderPath(FilePath filepath, bool root);

  // --- Terrain textures ---
  // The colour texture of the layer with the largest weight at worldPos (the earlier on a tie,
  // layer 0 when all are 0); null when the terrain has no layers or that layer no texture.
  // OutOfRangeError for a position whose alpha-map cell lies off the terrain.
  static std::shared_ptr<const engine::Texture> TerrainPosToTex(const engine::Terrain& terrain,
                                                                engine::Vec3 worldPos);

 private:
  // The weights of the alpha-map cell under worldPos, one per layer, in layer order.
  static std::vector<float> TerrainTextureMix(const engine::Terrain& terrain,
                                              engine::Vec3 worldPos);

  // Tests and benchmarks reach the private lookup through this.
  friend struct UtilitiesAccess;
};

// --- Templates ---

template <class T>
T Utilities::Random(const std::vector<T>& items) {
  if (items.empty())
    throw engine::OutOfRangeError("Random: the list is empty, so there is nothing to choose");
  return items[static_cast<size_t>(engine::random().range(0, static_cast<int64_t>(items.size())))];
}

template <class T>
bool Utilities::HasComponent(const engine::GameObject& go, engine::Ref<T>& instance,
                             bool includeChildren) {
  T* found = includeChildren ? go.getComponentInChildren<T>() : go.getComponent<T>();
  instance = found ? engine::Ref<T>(*found) : engine::Ref<T>();
  return found != nullptr;
}

template <class T>
bool Utilities::HasComponent(const engine::Transform& tr, engine::Ref<T>& instance,
                             bool includeChildren) {
  return HasComponent(tr.gameObject(), instance, includeChildren);
}

}  // namespace Quillmark::Utility
