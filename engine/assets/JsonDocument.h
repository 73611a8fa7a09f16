#pragma once
// A JSON asset: the parsed document. Animation clips and state machines are such files; the
// subsystem that plays them reads the document.

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"

namespace engine {

struct JsonDocument {
  nlohmann::json document;
};

}  // namespace engine
