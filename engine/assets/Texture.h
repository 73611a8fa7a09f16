#pragma once
// A picture for surfaces (terrain layers): decoded once when loaded, kept in memory, uploaded
// by the renderer when it first draws it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Texture {
  std::string name;  // the asset path, or the name it was made with
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA, 8 bits per channel, top row first
};

// Decodes a PNG (or another format stb_image reads) into RGBA. ArgumentError naming the
// texture when the bytes are not such a picture.
std::shared_ptr<const Texture> decodeTexture(std::string_view bytes, std::string name);

}  // namespace engine
