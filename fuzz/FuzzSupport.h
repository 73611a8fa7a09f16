#pragma once
// What the fuzz targets share: a log that drops everything, and the project's asset folder.

#include <memory>
#include <string_view>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"

namespace fuzz {

class Silent final : public engine::LogSink {
 public:
  void write(engine::LogLevel, std::string_view) override {}
};

inline std::shared_ptr<engine::AssetDatabase> projectAssets() {
  return std::make_shared<engine::AssetDatabase>(UMBRAL_ASSET_DIR);
}

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
