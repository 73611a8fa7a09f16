#pragma once
// A scratch folder of this test process. The test runner starts tests as parallel processes,
// so a fixed path would let one test read files another is still writing.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

inline std::filesystem::path tempDir(std::string_view name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test
